// Splits a command's arguments into options and operands the getopt_long way:
// options anywhere, "--name value" or "--name=value", a value taken as it is
// even when it starts with "-", and "--" ending the options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace config_tool {

struct OptionSpec {
    std::string_view name;  // with its leading "--"
    bool takesValue = true; // false: a flag, given alone
};

struct ParsedArguments {
    bool help = false;
    std::vector<std::pair<std::string_view, std::string>> options; // in the order given
    std::vector<std::string> operands;

    // The value of an option given once (empty for a flag); nullptr when it
    // was not given.
    const std::string* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
};

// "-h" and "--help" where an option may stand (not as an option's value, not
// after "--") ask for help, which wins over every other problem. Throws
// UsageError for an unknown option, one given twice, an option without its
// value, or a flag given one.
ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const OptionSpec> specs);

} // namespace config_tool
