// Scrambling of a text file so that the reader's loader, set to the same key,
// gives back the plain bytes; descrambling as the loader does it; and what the
// reader will leave out of a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace config_tool {

// The reader descrambles what it reads, at most 65,535 bytes, word by word
// with an odd last byte left alone. A longer file is treated as pieces of that
// size, each like a whole file, so that descramble gives all of it back and
// the reader's first piece comes out exactly.
std::vector<uint8_t> scrambleText(std::span<const uint8_t> plain, uint16_t key);
// The same, in the caller's bytes (a text too large to hold twice).
void scrambleInPlace(std::span<uint8_t> bytes, uint16_t key);
std::vector<uint8_t> descrambleText(std::span<const uint8_t> scrambled, uint16_t key);

// Warnings about the bytes of a plain text that the reader will not show:
// those past the 65,535 it reads, and those after the last line feed.
std::vector<std::string> textWarnings(std::span<const uint8_t> plain);

} // namespace config_tool
