// The Linux build's command line, `reader [OPTION]... [FILE]`, parsed the
// getopt_long way: -h/--help, --version, `--` to end the options, and at most
// one FILE, a Linux path shown in place of the configured file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/config/reader_config.h"
#include "hosts/terminal/support/message.h"

namespace terminal {

struct CommandLine {
    enum class Action : uint8_t { Run, Help, Version, UsageError };
    // What is wrong with a command line that is a usage error.
    enum class Problem : uint8_t {
        None,
        UnknownOption,
        UnknownShortOption,
        OptionTakesNoValue,
        TwoFiles
    };
    Action action = Action::Run;
    const char* file = nullptr; // as given; none without a FILE
    Problem problem = Problem::None;
    // The option as given, or the two FILEs: views of the arguments, which
    // last as long as the program; a short option by its letter.
    std::string_view name;
    std::string_view otherName;
    char optionLetter = 0;
};

CommandLine parseCommandLine(int argc, char** argv);

// Adds the one line for standard error that tells a usage error, without its
// line end.
void addUsageError(Message& message, const CommandLine& line);

// Adds what --help prints; names the file that `config` opens without a FILE.
void addUsageText(Message& message, const config::ReaderConfig& config);

// Adds what --version prints.
void addVersionText(Message& message);

// Exit status of a usage error.
inline constexpr int usageErrorStatus = 2;

} // namespace terminal
