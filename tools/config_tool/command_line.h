// Splits a command's arguments into options and operands, GNU style: options
// anywhere, "--name value" or "--name=value", "--" ends the options.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace config_tool {

struct OptionSpec {
    std::string_view name; // with its leading "--"
};

struct ParsedArguments {
    bool help = false;
    std::vector<std::pair<std::string_view, std::string>> options; // in the order given
    std::vector<std::string> operands;

    // The value of an option given once; nullptr when it was not given.
    const std::string* find(std::string_view name) const;
};

// Every option of `specs` takes a value. "-h" and "--help" ask for help, which
// wins over every other problem. Throws UsageError for an unknown option, one
// given twice, or one without its value.
ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const OptionSpec> specs);

} // namespace config_tool
