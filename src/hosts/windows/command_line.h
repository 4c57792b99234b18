// READER.EXE's command line, `READER.EXE [OPTION]... [FILE]`, as the C
// run-time splits the console's UTF-16 command line: -h, --help or /? for
// the usage, --version, `--` to end the options, and at most one FILE, a
// Windows path shown in place of the configured file.
#pragma once

#include <cstdint>

namespace windows {

struct CommandLine {
    enum class Action : uint8_t { Run, Help, Version, UsageError };
    Action action = Action::Run;
    const wchar_t* file = nullptr;    // as given; none without a FILE
    const wchar_t* problem = nullptr; // the argument that makes a usage error
};

CommandLine parseCommandLine(int argc, const wchar_t* const* argv);

// Exit status of a usage error.
inline constexpr int usageErrorStatus = 2;

} // namespace windows
