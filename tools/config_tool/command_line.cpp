// The option parser of reader-config's commands. Every option takes a value,
// so a value that starts with "-" (a title such as "-- Help --") is taken as
// the value, as getopt does.
#include "config_tool/command_line.h"

#include <algorithm>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

bool isHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

const OptionSpec* findSpec(std::span<const OptionSpec> specs, std::string_view name) {
    const auto found = std::find_if(specs.begin(), specs.end(),
                                    [name](const OptionSpec& spec) { return spec.name == name; });
    return found == specs.end() ? nullptr : &*found;
}

bool asksForHelp(std::span<const std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--") {
            return false;
        }
        if (isHelp(argument)) {
            return true;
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
    if (asksForHelp(arguments)) {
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
        if (argument.size() < 2 || argument[0] != '-') {
            parsed.operands.emplace_back(argument);
            continue;
        }
        const auto equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const OptionSpec* spec = findSpec(specs, name);
        if (spec == nullptr) {
            throw UsageError("unknown option '" + std::string(name) + "'");
        }
        if (parsed.find(spec->name) != nullptr) {
            throw UsageError("option '" + std::string(name) + "' given twice");
        }
        if (equals != std::string_view::npos) {
            parsed.options.emplace_back(spec->name, argument.substr(equals + 1));
        } else if (at + 1 < arguments.size()) {
            parsed.options.emplace_back(spec->name, arguments[++at]);
        } else {
            throw UsageError("option '" + std::string(name) + "' needs a value");
        }
    }
    return parsed;
}

} // namespace config_tool
