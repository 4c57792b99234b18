// Line moves by scanning for line feeds; all offsets are 16-bit.
#include "core/text/line_navigation.h"

namespace text {

uint16_t nextLine(const TextBuffer& text, uint16_t p) {
    const uint16_t end = text.textEnd();
    if (p >= end) {
        return p;
    }
    const uint16_t feed = text.find(lineFeed, p, end);
    return feed < end ? static_cast<uint16_t>(feed + 1) : end;
}

// The byte at p - 1 is the line feed that ends the previous line, so the
// search for that line's own start begins at p - 2.
uint16_t previousLine(const TextBuffer& text, uint16_t p) {
    if (p <= 1) {
        return 0;
    }
    for (auto offset = static_cast<uint16_t>(p - 1); offset > 0; --offset) {
        if (text.at(static_cast<uint16_t>(offset - 1)) == lineFeed) {
            return offset;
        }
    }
    return 0;
}

uint16_t advancePage(const TextBuffer& text, uint16_t p) {
    for (uint8_t i = 0; i < pageLines && p < text.textEnd(); ++i) {
        p = nextLine(text, p);
    }
    return p;
}

uint16_t retreatPage(const TextBuffer& text, uint16_t p) {
    for (uint8_t i = 0; i < pageLines && p != 0; ++i) {
        p = previousLine(text, p);
    }
    return p;
}

} // namespace text
