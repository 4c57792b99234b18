// Texts in other encodings than UTF-8 and code page 437: converted through the
// system's iconv, and told apart by their bytes when nobody said which.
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

// What a text that is not UTF-8 most likely is, from where its bytes from 80h
// that are no UTF-8 lie: Latin-1 letters are C0h-FFh, Windows' CP1252 adds
// punctuation at 80h-9Fh, and code page 437 has its letters at 80h-A5h and
// its lines and blocks at B0h-DFh.
enum class LikelyEncoding : uint8_t { Latin1, Cp1252, Cp437 };
LikelyEncoding guessEncoding(std::span<const uint8_t> text);

// "Latin-1", "CP1252 (Windows Latin-1)", "code page 437"
std::string encodingName(LikelyEncoding encoding);

// The --from value for it: latin1, cp1252, cp437.
std::string fromOption(LikelyEncoding encoding);

} // namespace config_tool
