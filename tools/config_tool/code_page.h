// The one way reader-config turns UTF-8 into code page 437 bytes, for titles
// and texts alike: a strict UTF-8 decoder and the glyph table the terminal
// shows code page 437 with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace config_tool {

// One step of decoding: a character, or the bytes of a malformed sequence
// (`valid` false, `point` 0). `length` is at least 1, so decoding always moves on.
struct Utf8Step {
    char32_t point = 0;
    std::size_t length = 1;
    bool valid = false;
    bool cut = false; // malformed only because the bytes end inside the sequence
};

// Decodes the character at `at`. Overlong forms, surrogates, code points past
// U+10FFFF and cut sequences are malformed; a malformed sequence covers its
// lead byte and the continuation bytes that could still have belonged to it,
// so one bad character is reported once.
Utf8Step decodeUtf8(std::span<const uint8_t> bytes, std::size_t at);

// The code page 437 byte that shows `point` on the PC screen; empty when the
// code page has no glyph for it. Control characters (below U+0020) have none.
std::optional<uint8_t> glyphByte(char32_t point);

// "U+4E2D": how messages name a character (never the character itself, which
// could be a control or a direction override that garbles a terminal).
std::string codePointName(char32_t point);

// "E9h": how messages name a byte.
std::string byteName(uint8_t byte);

} // namespace config_tool
