// The option parser of reader-config's commands. An option that takes a value
// takes the next argument whatever it is, as getopt_long does, so a title such
// as "-h" or "-- Help --" is a value, never an option.
#include "config_tool/command_line.h"

#include <algorithm>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

bool isHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

bool isOption(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-';
}

const OptionSpec* findSpec(std::span<const OptionSpec> specs, std::string_view name) {
    const auto found = std::find_if(specs.begin(), specs.end(),
                                    [name](const OptionSpec& spec) { return spec.name == name; });
    return found == specs.end() ? nullptr : &*found;
}

// Looks for a help option where options stand, stepping over the values of the
// options that take one; unknown options are passed over, so that help still
// wins over them.
bool asksForHelp(std::span<const std::string_view> arguments, std::span<const OptionSpec> specs) {
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--") {
            return false;
        }
        if (isHelp(argument)) {
            return true;
        }
        if (!isOption(argument) || argument.find('=') != std::string_view::npos) {
            continue;
        }
        const OptionSpec* spec = findSpec(specs, argument);
        if (spec != nullptr && spec->takesValue) {
            ++at;
        }
    }
    return false;
}

} // namespace

const std::string* ParsedArguments::find(std::string_view name) const {
    for (const auto& [option, value] : options) {
        if (option == name) {
            return &value;
        }
    }
    return nullptr;
}

ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const OptionSpec> specs) {
    ParsedArguments parsed;
    if (asksForHelp(arguments, specs)) {
        parsed.help = true;
        return parsed;
    }
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument == "--") {
            parsed.operands.insert(parsed.operands.end(),
                                   arguments.begin() + static_cast<long>(at) + 1, arguments.end());
            break;
        }
        if (!isOption(argument)) {
            parsed.operands.emplace_back(argument);
            continue;
        }
        const auto equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionSpec* spec = findSpec(specs, name);
        if (spec == nullptr) {
            throw UsageError("unknown option '" + shownText(name) + "'");
        }
        if (parsed.has(spec->name)) {
            throw UsageError("option '" + shownText(name) + "' given twice");
        }
        if (!spec->takesValue) {
            if (equals != std::string_view::npos) {
                throw UsageError("option '" + shownText(name) + "' takes no value");
            }
            parsed.options.emplace_back(spec->name, std::string());
        } else if (equals != std::string_view::npos) {
            parsed.options.emplace_back(spec->name, argument.substr(equals + 1));
        } else if (at + 1 < arguments.size()) {
            parsed.options.emplace_back(spec->name, arguments[++at]);
        } else {
            throw UsageError("option '" + shownText(name) + "' needs a value");
        }
    }
    return parsed;
}

} // namespace config_tool
