// The commands of reader-config: show and set a program file's configuration
// block; prepare, scramble, descramble and check a text file; and the help and
// version texts.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace config_tool {

struct ParsedArguments;

inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Runs the tool with the arguments that follow the program's name. Results go
// to `out`; warnings and the one-line reason of a failure or usage error go to
// `err`. Returns the exit status.
int runTool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

// For the commands: a usage error unless exactly `count` operands were given.
void requireOperands(const ParsedArguments& arguments, std::size_t count, const char* names);

// "reader-config: warning: WHAT: ..." for each warning.
void printWarnings(std::ostream& err, const std::string& what,
                   const std::vector<std::string>& warnings);

} // namespace config_tool
