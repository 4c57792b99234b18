// Options end at `--`; GNU getopt_long's reordering lets an option follow the
// FILE. getopt's own messages are off, so each problem is told in one line
// of our own with a pointer to --help.
#include "hosts/terminal/command_line.h"

#include <getopt.h>
#include <string_view>

#include "hosts/terminal/support/file_names.h"

namespace terminal {
namespace {

// The value lies above every character code, so it cannot be mistaken for an option letter or for
// the '?' that getopt_long returns on an error.
constexpr int versionOption = 0x100; // a long option without a short form

// With a null flag pointer getopt_long returns the entry's last field, so --help comes back as
// 'h', just like -h. The all-zero entry ends the table.
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

CommandLine only(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

// The names are kept as views and not copied, so they must point into the arguments or other text
// that outlives the result.
CommandLine usageError(CommandLine::Problem problem, std::string_view name,
                       std::string_view otherName = {}) {
    CommandLine line = only(CommandLine::Action::UsageError);
    line.problem = problem;
    line.name = name;
    line.otherName = otherName;
    return line;
}

// What getopt_long refused: an option it does not know, or a value given to
// an option that takes none.
CommandLine refused(const char* argument, int option) {
    const std::string_view given = argument != nullptr ? argument : "";
    if (given.rfind("--", 0) == 0) {
        const std::size_t equals = given.find('=');
        // getopt_long leaves optopt at 0 for a long option it does not know, and at the option's
        // own value when one that takes none was given one. So "--help=x" is reported as --help
        // taking no value, while "--bogus=x" falls through to the unknown options.
        if (option != 0 && equals != std::string_view::npos) {
            return usageError(CommandLine::Problem::OptionTakesNoValue, given.substr(0, equals));
        }
        // "--=x" has no name before its value; cut there it would read as the
        // end of the options, so it is named whole.
        const bool named = equals != 2;
        // Without a '=' `equals` is npos, and substr() then keeps the whole argument.
        return usageError(CommandLine::Problem::UnknownOption,
                          named ? given.substr(0, equals) : given);
    }
    // The letter comes from optopt and not from the argument: within a cluster such as "-xy"
    // getopt has not yet moved past the argument, so argv[optind - 1] may be the one before it.
    CommandLine line = usageError(CommandLine::Problem::UnknownShortOption, {});
    line.optionLetter = static_cast<char>(option);
    return line;
}

void addQuoted(Message& message, std::string_view name) {
    message.add('\'');
    addPrintableName(message, name);
    message.add('\'');
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    optind = 0; // a full restart of getopt's scan
    opterr = 0;
    for (;;) {
        // Operands are moved behind the options as the scan goes on, so after -1 everything from
        // argv[optind] on is a FILE.
        const int option = getopt_long(argc, argv, "h", longOptions, nullptr);
        if (option == -1) {
            break;
        }
        if (option == 'h') {
            // The first option that counts decides, and the rest is not looked at: "-h --bogus"
            // shows the help, and so does "-h a b" in spite of its two FILEs.
            return only(CommandLine::Action::Help);
        }
        if (option == versionOption) {
            return only(CommandLine::Action::Version);
        }
        // What is left is getopt's '?'. For a long option optind is already past it, so the
        // argument before optind is the refused one; the range check keeps the index inside argv.
        return refused(optind > 0 && optind <= argc ? argv[optind - 1] : nullptr, optopt);
    }
    CommandLine line;
    if (optind < argc) {
        line.file = argv[optind];
    }
    // Only the first two are named, however many follow: "a b c" reports a and b.
    if (optind + 1 < argc) {
        return usageError(CommandLine::Problem::TwoFiles, argv[optind], argv[optind + 1]);
    }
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
        // The array has no terminating zero, so the view is given its length of 2 explicitly.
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
    // The loop goes by the configured name's length and shows each byte outside printable ASCII as
    // '?', so a byte such as 84h from a DOS name cannot upset the terminal or its encoding.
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
    // READER_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    message.add("reader " READER_VERSION "\n");
}

} // namespace terminal
