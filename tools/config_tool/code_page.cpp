// The glyph lookup through the emulated PC's code page 437 table, and the
// names messages give characters and bytes.
#include "config_tool/code_page.h"

#include <cstdio>

#include "pc/cp437.h"

namespace config_tool {

std::optional<uint8_t> glyphByte(char32_t point) {
    const int code = pc::unicodeToCp437(point);
    if (code < 0) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(code);
}

std::string codePointName(char32_t point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
    return text;
}

std::string byteName(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

} // namespace config_tool
