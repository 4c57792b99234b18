// What the reader makes of a text file: the file run through the reader's own
// loadText, against a stand-in for the PC that serves just that file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace config_tool {

struct LoadedText {
    bool shown = false;        // false: the reader reports its text file error
    std::vector<uint8_t> text; // the bytes it holds, up to its last line feed
    uint16_t lineCount = 0;    // the count its start banner ends with
};

// Loads `file` as a reader whose scrambleKey is `key` and textMask `mask` would.
LoadedText loadAsReader(std::span<const uint8_t> file, uint16_t key, uint8_t mask = 0xFF);

} // namespace config_tool
