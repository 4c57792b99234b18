// The options are read the way GNU getopt_long reads them, for this one
// short and two long options: an option may follow the FILE (unless
// POSIXLY_CORRECT is set, when the options end at the first FILE), a long
// option may be shortened while it names one option alone, and `--` ends the
// options. The first option decides; each problem is told in one line of our
// own with a pointer to --help.
//
// The reader parses its line itself rather than with getopt_long: the C
// library's option parser is the only code the reader runs from its part of
// the library, and mapping that part in added about 60 KB to the reader's
// peak memory, more than its screen and its renderer take together.
#include "hosts/terminal/command_line.h"

#include <cstdlib>
#include <string_view>

#include "hosts/terminal/support/file_names.h"

namespace terminal {
namespace {

struct LongOption {
    std::string_view name;
    CommandLine::Action action;
};

constexpr LongOption longOptions[] = {
    {"help", CommandLine::Action::Help},
    {"version", CommandLine::Action::Version},
};

CommandLine only(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

CommandLine usageError(CommandLine::Problem problem, std::string_view name,
                       std::string_view otherName = {}) {
    CommandLine line = only(CommandLine::Action::UsageError);
    line.problem = problem;
    line.name = name;
    line.otherName = otherName;
    return line;
}

// The long option that `name` names in full, or else the one it begins
// alone; none when it begins both (only an empty name does) or neither.
const LongOption* findLongOption(std::string_view name) {
    const LongOption* begun = nullptr;
    int begunCount = 0;
    for (const LongOption& option : longOptions) {
        if (option.name == name) {
            return &option;
        }
        if (option.name.substr(0, name.size()) == name) {
            begun = &option;
            ++begunCount;
        }
    }
    return begunCount == 1 ? begun : nullptr;
}

// `argument` is "--" and a name, with "=value" or without.
CommandLine longOption(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(2, equals - 2);
    const LongOption* option = findLongOption(name);
    if (option == nullptr) {
        // "--=x" has no name before its value; cut there it would read as the
        // end of the options, so it is named whole.
        return usageError(CommandLine::Problem::UnknownOption,
                          name.empty() ? argument : argument.substr(0, equals));
    }
    if (equals != std::string_view::npos) {
        return usageError(CommandLine::Problem::OptionTakesNoValue, argument.substr(0, equals));
    }
    return only(option->action);
}

// `argument` is "-" and one or more letters, of which the first is read:
// -h asks for the help (whatever follows it), any other letter is unknown.
CommandLine shortOption(std::string_view argument) {
    if (argument[1] == 'h') {
        return only(CommandLine::Action::Help);
    }
    CommandLine line = usageError(CommandLine::Problem::UnknownShortOption, {});
    line.optionLetter = argument[1];
    return line;
}

void addQuoted(Message& message, std::string_view name) {
    message.add('\'');
    addPrintableName(message, name);
    message.add('\'');
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    const bool firstFileEndsOptions = std::getenv("POSIXLY_CORRECT") != nullptr;
    bool optionsEnded = false;
    char* files[2] = {};
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            return argument[1] == '-' ? longOption(argument) : shortOption(argument);
        } else {
            if (fileCount < 2) {
                files[fileCount] = argv[i];
            }
            ++fileCount;
            optionsEnded = optionsEnded || firstFileEndsOptions;
        }
    }
    if (fileCount > 1) {
        return usageError(CommandLine::Problem::TwoFiles, files[0], files[1]);
    }
    CommandLine line;
    line.file = files[0];
    return line;
}

void addUsageError(Message& message, const CommandLine& line) {
    message.add("reader: ");
    switch (line.problem) {
    case CommandLine::Problem::None:
        break;
    case CommandLine::Problem::UnknownOption:
        message.add("unknown option ");
        addQuoted(message, line.name);
        break;
    case CommandLine::Problem::UnknownShortOption: {
        message.add("unknown option ");
        const char shortOption[] = {'-', line.optionLetter};
        addQuoted(message, std::string_view(shortOption, sizeof shortOption));
        break;
    }
    case CommandLine::Problem::OptionTakesNoValue:
        message.add("option ");
        addQuoted(message, line.name);
        message.add(" takes no value");
        break;
    case CommandLine::Problem::TwoFiles:
        message.add("one FILE at most, but ");
        addQuoted(message, line.name);
        message.add(" and ");
        addQuoted(message, line.otherName);
        message.add(" were given");
        break;
    }
    message.add(" (try 'reader --help')");
}

void addUsageText(Message& message, const config::ReaderConfig& config) {
    message.add("Usage: reader [OPTION]... [FILE]\n"
                "Show a text file full-screen: FILE, or else ");
    for (uint8_t i = 0; i < config::fileNameLength(config); ++i) {
        const uint8_t byte = config.fileName[i];
        message.add(byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?');
    }
    message.add(" in the current folder.\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "      --version  show the version and exit\n"
                "  --             end of the options: what follows is the FILE\n"
                "\n"
                "Keys: PgDn, PgUp, Down, Up, Home and End move, Right and Left shift the text,\n"
                "F9 prints the page, F10 the whole text, Esc leaves.\n"
                "\n"
                "Environment:\n"
                "  READER_PRINTER  the printer: a device, a file to append to, or '|command'\n"
                "                  to hand each print job to a command (e.g. '|lp');\n"
                "                  /dev/lp0 when unset\n"
                "  NO_COLOR        not empty: the screen as on a monochrome display\n"
                "  ESCDELAY        milliseconds a lone Esc waits for the rest of a key (50)\n"
                "\n"
                "Exit status: 0 when the reader ends, after Esc or a text file error; 1 without\n"
                "a usable terminal; 2 for a bad command line. More in reader(1).\n");
}

void addVersionText(Message& message) {
    message.add("reader " READER_VERSION "\n");
}

} // namespace terminal
