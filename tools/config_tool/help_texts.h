// The --help texts of reader-config and of each of its commands.
#pragma once

#include <string_view>

namespace config_tool {

extern const std::string_view toolHelp;
extern const std::string_view showHelp;
extern const std::string_view setHelp;
extern const std::string_view prepareHelp;
extern const std::string_view scrambleHelp;
extern const std::string_view descrambleHelp;
extern const std::string_view checkHelp;

} // namespace config_tool
