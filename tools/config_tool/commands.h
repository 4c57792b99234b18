// The commands of reader-config: show and set a program file's configuration
// block, scramble and descramble a text file, and the help and version texts.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace config_tool {

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Runs the tool with the arguments that follow the program's name. Results go
// to `out`; warnings and the one-line reason of a failure or usage error go to
// `err`. Returns the exit status.
int runTool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

} // namespace config_tool
