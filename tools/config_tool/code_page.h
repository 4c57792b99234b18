// The one way reader-config turns UTF-8 into code page 437 bytes, for titles
// and texts alike: the strict UTF-8 decoder of text preparation and the glyph
// table the terminal shows code page 437 with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "preparation/utf8.h"

namespace config_tool {

using preparation::Utf8Step;

// Decodes the character at `at` (see preparation::decodeUtf8).
inline Utf8Step decodeUtf8(std::span<const uint8_t> bytes, std::size_t at) {
    return preparation::decodeUtf8(bytes.data(), bytes.size(), at);
}

// The code page 437 byte that shows `point` on the PC screen; empty when the
// code page has no glyph for it. Control characters (below U+0020) have none.
std::optional<uint8_t> glyphByte(char32_t point);

// "U+4E2D": how messages name a character (never the character itself, which
// could be a control or a direction override that garbles a terminal).
std::string codePointName(char32_t point);

// "E9h": how messages name a byte.
std::string byteName(uint8_t byte);

} // namespace config_tool
