// The commands on a text file: prepare (UTF-8 or code page 437 to the reader's
// bytes), scramble (prepare, then scramble), descramble (back to the prepared
// bytes or to UTF-8) and check (what the reader will show of a file).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "config_tool/command_line.h"

namespace config_tool {

inline constexpr std::array<OptionSpec, 10> prepareOptions{{
    {"--force", false},
    {"--markdown", false},
    {"--plain", false},
    {"--no-wrap", false},
    {"--width"},
    {"--from"},
    {"--raw", false},
    {"--tab-size"},
    {"--replace"},
    {"--strict", false},
}};
inline constexpr std::array<OptionSpec, 11> scrambleOptions{{
    {"--force", false},
    {"--markdown", false},
    {"--plain", false},
    {"--no-wrap", false},
    {"--width"},
    {"--key"},
    {"--from"},
    {"--raw", false},
    {"--tab-size"},
    {"--replace"},
    {"--strict", false},
}};
inline constexpr std::array<OptionSpec, 3> descrambleOptions{
    {{"--force", false}, {"--key"}, {"--to"}}};
inline constexpr std::array<OptionSpec, 1> checkOptions{{{"--key"}}};

// Each returns the exit status: check's is 1 when the reader would hide or
// garble part of the text.
int runPrepare(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);
int runScramble(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);
int runDescramble(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);
int runCheck(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);

// The value of --key, 0 when it is not given; a usage error when `required`.
uint16_t parseKey(const ParsedArguments& arguments, bool required);

// What a text over the tool's limit is told.
extern const std::string textTooLarge;

} // namespace config_tool
