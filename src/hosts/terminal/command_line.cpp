// Options end at `--`; GNU getopt_long's reordering lets an option follow the
// FILE. getopt's own messages are off, so each problem is told in one line
// of our own with a pointer to --help.
#include "hosts/terminal/command_line.h"

#include <getopt.h>
#include <string_view>

#include "hosts/terminal/file_names.h"

namespace terminal {
namespace {

constexpr int versionOption = 0x100; // a long option without a short form

constexpr option longOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

CommandLine usageError(const std::string& problem) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.problem = "reader: " + problem + " (try 'reader --help')";
    return line;
}

std::string quoted(std::string_view text) {
    return "'" + printableName(text) + "'";
}

// What getopt_long refused: an option it does not know, or a value given to
// an option that takes none.
CommandLine refused(const char* argument, int option) {
    const std::string_view given = argument != nullptr ? argument : "";
    if (given.rfind("--", 0) == 0) {
        const std::size_t equals = given.find('=');
        if (option != 0 && equals != std::string_view::npos) {
            return usageError("option " + quoted(given.substr(0, equals)) + " takes no value");
        }
        return usageError("unknown option " + quoted(given.substr(0, equals)));
    }
    return usageError("unknown option " + quoted(std::string("-") + static_cast<char>(option)));
}

} // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    optind = 0; // a full restart of getopt's scan
    opterr = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, "h", longOptions, nullptr);
        if (option == -1) {
            break;
        }
        if (option == 'h') {
            return {CommandLine::Action::Help, std::nullopt, ""};
        }
        if (option == versionOption) {
            return {CommandLine::Action::Version, std::nullopt, ""};
        }
        return refused(optind > 0 && optind <= argc ? argv[optind - 1] : nullptr, optopt);
    }
    CommandLine line;
    if (optind < argc) {
        line.file = argv[optind];
    }
    if (optind + 1 < argc) {
        return usageError("one FILE at most, but " + quoted(argv[optind]) + " and " +
                          quoted(argv[optind + 1]) + " were given");
    }
    return line;
}

std::string usageText(const config::ReaderConfig& config) {
    std::string configured;
    for (uint8_t i = 0; i < config::fileNameLength(config); ++i) {
        const uint8_t byte = config.fileName[i];
        configured += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    }
    return "Usage: reader [OPTION]... [FILE]\n"
           "Show a text file full-screen: FILE, or else " +
           configured +
           " in the current folder.\n"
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
           "a usable terminal; 2 for a bad command line. More in reader(1).\n";
}

std::string versionText() {
    return "reader " READER_VERSION "\n";
}

} // namespace terminal
