// The command table of reader-config, its dispatch, and the two commands on a
// program file. Every check that can refuse a request runs before a file is
// written, and files are only ever replaced whole, so a refused or failed
// command leaves them as they were.
#include "config_tool/commands.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/command_line.h"
#include "config_tool/field_values.h"
#include "config_tool/file_access.h"
#include "config_tool/help_texts.h"
#include "config_tool/text_commands.h"
#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"

namespace config_tool {
namespace {

// Carries a command line from its first argument to an exit code: runTool answers the options that
// stand alone, findCommand picks a row of the command table, and runCommand parses the remaining
// arguments against that row's options and calls its function. Usage errors and failures travel up
// as exceptions, which runCommand turns into a message and an exit code. show and set share
// programFile, which pairs a file's bytes with the position of its block; set changes that block
// in memory, then replaces the file.
constexpr std::string_view toolName = "reader-config";

const std::string programTooLarge =
    "far larger than any reader program (they are under 64 MiB): not a reader program file";

// set's options and the fields they change.
struct FieldOption {
    std::string_view option;
    std::string_view field;
};

// One row serves both sides of set: setOptions copies the first column for the parser, and fieldOf
// looks up the second. The field names must exist in the configuration's field table, because
// fieldOf dereferences what findField returns.
constexpr std::array<FieldOption, 7> fieldOptions{{
    {"--file-name", "fileName"},
    {"--title", "titleText"},
    {"--title-length", "titleLength"},
    {"--window-attribute", "windowAttribute"},
    {"--title-attribute", "titleAttribute"},
    {"--text-mask", "textMask"},
    {"--scramble-key", "scrambleKey"},
}};

// takesValue keeps its default of true, so each of these options consumes a value.
constexpr auto setOptions = [] {
    std::array<OptionSpec, fieldOptions.size()> specs{};
    for (std::size_t i = 0; i < specs.size(); ++i) {
        specs[i].name = fieldOptions[i].option;
    }
    return specs;
}();

const config::ConfigField& fieldOf(std::string_view option) {
    for (const FieldOption& entry : fieldOptions) {
        if (entry.option == option) {
            return *findField(entry.field);
        }
    }
    throw std::logic_error("every field option names a field");
}

struct ProgramFile {
    std::vector<uint8_t> bytes;
    std::size_t blockOffset;
    ProgramKind kind;

    std::span<uint8_t> block() {
        return std::span(bytes).subspan(blockOffset, config::configBlockSize);
    }
};

ProgramFile programFile(std::vector<uint8_t> bytes) {
    ProgramFile file{std::move(bytes), 0, ProgramKind::LinuxElf};
    const BlockLocation location = locateBlock(file.bytes);
    file.blockOffset = location.offset;
    file.kind = location.kind;
    return file;
}

int runShow(const ParsedArguments& arguments, std::ostream& out, std::ostream&) {
    requireOperands(arguments, 1, "FILE");
    const std::string& path = arguments.operands[0];
    ProgramFile file =
        about(path, [&] { return programFile(readWholeFile(path, largestFile, programTooLarge)); });
    // Reading and checking are finished by now, so a refused file prints no fields.
    for (const config::ConfigField& field : config::configFields) {
        if (field.kind != config::FieldKind::Reserved) {
            out << field.name << ": " << formatField(file.block(), field) << '\n';
        }
    }
    return exitSuccess;
}

struct Change {
    const config::ConfigField* field;
    std::vector<uint8_t> bytes;
};

// The fields the options ask for. A title given without --title-length also
// sets titleLength to the characters it shows, so that it is centred.
std::vector<Change> requestedChanges(const ParsedArguments& arguments) {
    std::vector<Change> changes;
    for (const auto& given : arguments.options) {
        const auto& option = given.first;
        const auto& value = given.second; // named, not bound: a lambda below takes it
        const config::ConfigField& field = fieldOf(option);
        changes.push_back(
            {&field, about(std::string(option), [&] { return encodeField(field, value); })});
    }
    if (arguments.has("--title") && !arguments.has("--title-length")) {
        const auto title = std::find_if(changes.begin(), changes.end(), [](const Change& change) {
            return change.field->kind == config::FieldKind::Title;
        });
        const std::size_t shown = titleShownLength(title->bytes);
        if (shown > maxTitleLength) {
            throw Failure("--title: the title shows " + std::to_string(shown) +
                          " characters, and the title bar, its length + 2 cells, fits on the "
                          "80-column row only up to " +
                          std::to_string(maxTitleLength) +
                          "; shorten it, or give --title-length to place it anyway");
        }
        const config::ConfigField& length = *findField("titleLength");
        changes.push_back({&length, encodeField(length, std::to_string(shown))});
    }
    return changes;
}

int runSet(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    requireOperands(arguments, 1, "FILE");
    if (arguments.options.empty()) {
        throw UsageError("nothing to set: give at least one field option");
    }
    const std::vector<Change> changes = requestedChanges(arguments);
    const std::string& path = arguments.operands[0];
    about(path, [&] {
        // Locked from the read to the rename: a set running at the same time
        // waits, then reads what this one wrote.
        TargetFile target(path, false);
        ProgramFile file = programFile(target.read(largestFile, programTooLarge));
        const std::vector<uint8_t> before = file.bytes;
        for (const Change& change : changes) {
            storeField(file.block(), *change.field, change.bytes);
        }
        sealProgram(file.kind, file.bytes);
        if (file.bytes != before) {
            printWarnings(err, path, target.replace(file.bytes));
        }
    });
    return exitSuccess;
}

struct Command {
    std::string_view name;
    std::span<const OptionSpec> options;
    const std::string_view* help;
    int (*run)(const ParsedArguments&, std::ostream& out, std::ostream& err);
};

// The option spans do not own their arrays, which must outlive this table. show has no options, so
// anything but help is refused there as unknown.
const std::array<Command, 6> commands{{
    {"show", {}, &showHelp, runShow},
    {"set", setOptions, &setHelp, runSet},
    {"prepare", prepareOptions, &prepareHelp, runPrepare},
    {"scramble", scrambleOptions, &scrambleHelp, runScramble},
    {"descramble", descrambleOptions, &descrambleHelp, runDescramble},
    {"check", checkOptions, &checkHelp, runCheck},
}};

const Command* findCommand(std::string_view name) {
    const auto found =
        std::find_if(commands.begin(), commands.end(),
                     [name](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// `where` must be empty or end in the two characters ": ", which substr cuts off to build the
// hint: "set: " yields 'reader-config set --help', and an empty one yields 'reader-config --help'.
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
        // Tested before run, so help works without the operands the command needs.
        if (parsed.help) {
            out << *command.help;
            return exitSuccess;
        }
        return command.run(parsed, out, err);
    } catch (const UsageError& error) {
        return usageError(err, where, error.what());
    } catch (const Failure& failure) {
        err << toolName << ": " << failure.what() << '\n';
        return exitFailure;
    } catch (const std::bad_alloc&) {
        err << toolName << ": " << where << "out of memory; no file was changed\n";
        return exitFailure;
    }
}

} // namespace

// runShow and runSet call this before they index the operands. With one expected, none gives
// "missing operands: expected FILE" and two give "too many operands: expected FILE"; runCommand
// turns either into the usage exit code.
void requireOperands(const ParsedArguments& arguments, std::size_t count, const char* names) {
    if (arguments.operands.size() != count) {
        throw UsageError(std::string(arguments.operands.size() < count ? "missing " : "too many ") +
                         "operands: expected " + names);
    }
}

void printWarnings(std::ostream& err, const std::string& what,
                   const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        err << toolName << ": warning: " << shownText(what) << ": " << warning << '\n';
    }
}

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
                shownText(first) + "'");
    }
    return runCommand(*command, arguments.subspan(1), out, err);
}

} // namespace config_tool
