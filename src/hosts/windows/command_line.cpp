// Options first or after FILE alike; after `--` every argument is a FILE.
#include "hosts/windows/command_line.h"

namespace windows {
namespace {

// Reads the arguments left to right into one CommandLine, matching them against the known options
// through same(). Help, version and usage errors leave at once through only(), which starts a
// fresh result and so drops a FILE already seen. The first such argument therefore decides: `-x
// --help` is a usage error about `-x`.
bool same(const wchar_t* argument, const wchar_t* option) {
    while (*argument != L'\0' && *argument == *option) {
        ++argument;
        ++option;
    }
    // Equal here only when both strings have ended, so the prefix `--` does not match `--help`.
    return *argument == *option;
}

CommandLine only(CommandLine::Action action, const wchar_t* problem = nullptr) {
    CommandLine line;
    line.action = action;
    line.problem = problem;
    return line;
}

} // namespace

CommandLine parseCommandLine(int argc, const wchar_t* const* argv) {
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* argument = argv[i];
        if (options && same(argument, L"--")) {
            options = false;
        } else if (options &&
                   (same(argument, L"--help") || same(argument, L"-h") || same(argument, L"/?"))) {
            return only(CommandLine::Action::Help);
        } else if (options && same(argument, L"--version")) {
            // A lone `-` fails this test and is taken as FILE.
            return only(CommandLine::Action::Version);
        } else if (options && argument[0] == L'-' && argument[1] != L'\0') {
            return only(CommandLine::Action::UsageError, argument);
        } else if (line.file != nullptr) {
            return only(CommandLine::Action::UsageError, argument);
        } else {
            line.file = argument;
        }
    }
    return line;
}

} // namespace windows
