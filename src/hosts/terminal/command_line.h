// The Linux build's command line, `reader [OPTION]... [FILE]`, parsed the
// getopt_long way: -h/--help, --version, `--` to end the options, and at most
// one FILE, a Linux path shown in place of the configured file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/config/reader_config.h"

namespace terminal {

struct CommandLine {
    enum class Action : uint8_t { Run, Help, Version, UsageError };
    Action action = Action::Run;
    std::optional<std::string> file; // as given
    std::string problem;             // UsageError: the one line for standard error
};

CommandLine parseCommandLine(int argc, char** argv);

// What --help prints; names the file that `config` opens without a FILE.
std::string usageText(const config::ReaderConfig& config);

// What --version prints.
std::string versionText();

// Exit status of a usage error.
inline constexpr int usageErrorStatus = 2;

} // namespace terminal
