// The command table of reader-config and the four commands. Every check that
// can refuse a request runs before a file is written, and files are only ever
// replaced whole, so a refused or failed command leaves them as they were.
#include "config_tool/commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/command_line.h"
#include "config_tool/field_values.h"
#include "config_tool/file_access.h"
#include "config_tool/help_texts.h"
#include "config_tool/scrambling.h"
#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"

namespace config_tool {
namespace {

constexpr std::string_view toolName = "reader-config";

// set's options and the fields they change.
struct FieldOption {
    std::string_view option;
    std::string_view field;
};

constexpr std::array<FieldOption, 7> fieldOptions{{
    {"--file-name", "fileName"},
    {"--title", "titleText"},
    {"--title-length", "titleLength"},
    {"--window-attribute", "windowAttribute"},
    {"--title-attribute", "titleAttribute"},
    {"--text-mask", "textMask"},
    {"--scramble-key", "scrambleKey"},
}};

constexpr auto setOptions = [] {
    std::array<OptionSpec, fieldOptions.size()> specs{};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        specs[i].name = fieldOptions[i].option;
    }
    return specs;
}();
constexpr std::array<OptionSpec, 1> keyOptions{{{"--key"}}};

const config::ConfigField& fieldOf(std::string_view option) {
    for (const FieldOption& entry : fieldOptions) {
        if (entry.option == option) {
            return *findField(entry.field);
        }
    }
    throw std::logic_error("every field option names a field");
}

// Runs `action`, naming `what` (a file or an option) in any failure or usage
// error it raises.
template <typename Action> auto about(const std::string& what, Action action) {
    try {
        return action();
    } catch (const UsageError& error) {
        throw UsageError(what + ": " + error.what());
    } catch (const Failure& failure) {
        throw Failure(what + ": " + failure.what());
    }
}

struct ProgramFile {
    std::vector<uint8_t> bytes;
    std::size_t blockOffset;

    std::span<uint8_t> block() {
        return std::span(bytes).subspan(blockOffset, config::configBlockSize);
    }
};

ProgramFile readProgramFile(const std::string& path) {
    return about(path, [&] {
        ProgramFile file{readWholeFile(path), 0};
        file.blockOffset = locateBlock(file.bytes).offset;
        return file;
    });
}

uint16_t parseKey(const ParsedArguments& arguments) {
    const std::string* value = arguments.find("--key");
    if (value == nullptr) {
        throw UsageError("--key is required");
    }
    const auto bytes =
        about("--key", [&] { return encodeField(*findField("scrambleKey"), *value); });
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void requireOperands(const ParsedArguments& arguments, std::size_t count, const char* names) {
    if (arguments.operands.size() != count) {
        throw UsageError(std::string(arguments.operands.size() < count ? "missing " : "too many ") +
                         "operands: expected " + names);
    }
}

void runShow(const ParsedArguments& arguments, std::ostream& out, std::ostream&) {
    requireOperands(arguments, 1, "FILE");
    ProgramFile file = readProgramFile(arguments.operands[0]);
    for (const config::ConfigField& field : config::configFields) {
        if (field.kind != config::FieldKind::Reserved) {
            out << field.name << ": " << formatField(file.block(), field) << '\n';
        }
    }
}

void runSet(const ParsedArguments& arguments, std::ostream&, std::ostream&) {
    requireOperands(arguments, 1, "FILE");
    if (arguments.options.empty()) {
        throw UsageError("nothing to set: give at least one field option");
    }
    struct Change {
        const config::ConfigField* field;
        std::vector<uint8_t> bytes;
    };
    std::vector<Change> changes;
    for (const auto& entry : arguments.options) {
        const config::ConfigField& field = fieldOf(entry.first);
        const auto& value = entry.second;
        changes.push_back(
            {&field, about(std::string(entry.first), [&] { return encodeField(field, value); })});
    }
    const std::string& path = arguments.operands[0];
    ProgramFile file = readProgramFile(path);
    const std::vector<uint8_t> before = file.bytes;
    for (const Change& change : changes) {
        storeField(file.block(), *change.field, change.bytes);
    }
    if (file.bytes != before) {
        about(path, [&] { replaceFile(path, file.bytes); });
    }
}

void transformText(const ParsedArguments& arguments, std::ostream& err, bool scramble) {
    const uint16_t key = parseKey(arguments);
    requireOperands(arguments, 2, "IN OUT");
    const std::string& in = arguments.operands[0];
    const std::string& out = arguments.operands[1];
    const std::vector<uint8_t> input = about(in, [&] { return readWholeFile(in); });
    if (scramble) {
        for (const std::string& warning : textWarnings(input)) {
            err << toolName << ": warning: " << in << ": " << warning << '\n';
        }
    }
    const std::vector<uint8_t> output =
        scramble ? scrambleText(input, key) : descrambleText(input, key);
    about(out, [&] { replaceFile(out, output); });
}

void runScramble(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    transformText(arguments, err, true);
}

void runDescramble(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    transformText(arguments, err, false);
}

struct Command {
    std::string_view name;
    std::span<const OptionSpec> options;
    const std::string_view* help;
    void (*run)(const ParsedArguments&, std::ostream& out, std::ostream& err);
};

const std::array<Command, 4> commands{{
    {"show", {}, &showHelp, runShow},
    {"set", setOptions, &setHelp, runSet},
    {"scramble", keyOptions, &scrambleHelp, runScramble},
    {"descramble", keyOptions, &descrambleHelp, runDescramble},
}};

const Command* findCommand(std::string_view name) {
    const auto found =
        std::find_if(commands.begin(), commands.end(),
                     [name](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

int usageError(std::ostream& err, std::string_view where, const std::string& message) {
    err << toolName << ": " << where << message << "; see '" << toolName << " "
        << (where.empty() ? "" : where.substr(0, where.size() - 2)) << (where.empty() ? "" : " ")
        << "--help'\n";
    return exitUsage;
}

int runCommand(const Command& command, std::span<const std::string_view> arguments,
               std::ostream& out, std::ostream& err) {
    const std::string where = std::string(command.name) + ": ";
    try {
        const ParsedArguments parsed = parseArguments(arguments, command.options);
        if (parsed.help) {
            out << *command.help;
            return exitSuccess;
        }
        command.run(parsed, out, err);
        return exitSuccess;
    } catch (const UsageError& error) {
        return usageError(err, where, error.what());
    } catch (const Failure& failure) {
        err << toolName << ": " << failure.what() << '\n';
        return exitFailure;
    }
}

} // namespace

int runTool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) {
        return usageError(err, "", "no command given");
    }
    const std::string_view first = arguments[0];
    if (first == "--help" || first == "-h") {
        out << toolHelp;
        return exitSuccess;
    }
    if (first == "--version") {
        out << toolName << " " << READER_VERSION << '\n';
        return exitSuccess;
    }
    const Command* command = findCommand(first);
    if (command == nullptr) {
        return usageError(
            err, "",
            std::string(first.starts_with("-") ? "unknown option '" : "unknown command '") +
                std::string(first) + "'");
    }
    return runCommand(*command, arguments.subspan(1), out, err);
}

} // namespace config_tool
