// Reading a whole file, and replacing a file so that it is never left half
// written: the new bytes go to a temporary file beside it, which then takes
// its place in one rename, with the old file's permissions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace config_tool {

// The bytes of a regular file. Throws Failure when it can't be read.
std::vector<uint8_t> readWholeFile(const std::string& path);

// Makes `path` hold exactly `bytes`. An existing file keeps its permission
// bits (so a patched program still runs) and, where allowed, its owner; a new
// file gets the usual permissions for the umask. A symbolic link is followed.
// Throws Failure when any step fails, with `path` as it was and no temporary
// file left behind.
void replaceFile(const std::string& path, std::span<const uint8_t> bytes);

} // namespace config_tool
