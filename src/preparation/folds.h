// What a character code page 437 has no glyph for (or only one below 20h,
// which the reader's window drops) is shown as: the fold table generated from
// ICU's data, and the small table of visible look-alikes for the glyphs below
// 20h, which no data source gives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace preparation {

// Bytes of code page 437 from 20h, `length` of them (0: the character is left
// out, as a combining mark or a zero-width space is). `found` false when
// nothing folds the character.
struct Fold {
    const uint8_t* bytes = nullptr;
    uint8_t length = 0;
    bool found = false;
};

// The fold of a character without a glyph of its own from 20h.
Fold foldOf(char32_t point);

// A Greek letter as it is read inside a Greek word, in Latin letters (beta
// is v, theta th); `found` false for what is no Greek letter.
Fold greekInWordFold(char32_t point);

// The visible look-alike of the glyph of code page 437 byte `code`, 01h-1Fh:
// 10h (a pointer to the right) is ">", 1Ah (an arrow to the right) is "->".
Fold controlGlyphFold(uint8_t code);

// The glyph of a letter and a combining mark after it, composed (e and U+0301
// are 82h); 0 when code page 437 has no glyph for the two.
uint8_t composedGlyph(char32_t base, char32_t mark);

} // namespace preparation
