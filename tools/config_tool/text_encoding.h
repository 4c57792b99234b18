// Texts in other encodings than UTF-8 and code page 437, converted through
// the system's iconv (encoding_detection.h tells which one a text is in).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace config_tool {

// Whether the system's iconv converts from `name` (latin1, cp1252, cp850...).
bool iconvKnows(const std::string& name);

// `source` in the encoding `name`, as UTF-8. Throws Failure naming the line
// and column (in `file`) of the first bytes that are not of that encoding.
std::vector<uint8_t> convertToUtf8(std::span<const uint8_t> source, const std::string& name,
                                   const std::string& file);

} // namespace config_tool
