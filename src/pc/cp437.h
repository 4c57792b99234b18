// Code page 437 as Unicode, for all 256 codes including the glyphs below 20h
// (01h a smiling face, 18h-1Bh arrows) and 7Fh (a house), which general
// converters leave as control codes; and a 7-bit fallback for terminals
// without UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The Unicode code point that shows code page 437 byte `code`.
char32_t cp437ToUnicode(uint8_t code);

// The UTF-8 bytes of that code point.
std::string cp437ToUtf8(uint8_t code);

// The code page 437 byte for a code point, or -1 when code page 437 has none.
// Where two bytes share a glyph the one above 20h wins.
int unicodeToCp437(char32_t codePoint);

// The nearest printable ASCII character, for a terminal without UTF-8. Line
// drawing bytes give the characters '-', '|', '+' and '='; use
// cp437LineDrawing() first where the terminal has its own line set.
char cp437ToAscii(uint8_t code);

// For box-drawing bytes, which of the terminal's alternate-character-set glyphs
// (the VT100 line set: 'q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j' corners,
// 't' 'u' 'v' 'w' tees, 'n' cross, 'a' checker, '0' block) is nearest; 0 when
// none fits.
char cp437LineDrawing(uint8_t code);

} // namespace pc
