// The fold table: the code page 437 bytes that stand for a character the code
// page has no glyph for, generated from ICU's data by tools/fold_table (see
// there for the order in which its sources are tried). Sorted by code point,
// for a binary search.
#pragma once

#include <cstddef>
#include <cstdint>

namespace preparation {

// The folded characters, and where each one's bytes start in foldBytes
// (foldStarts holds one more: the end of the last).
extern const char32_t foldPoints[];
extern const uint16_t foldStarts[];
extern const uint8_t foldBytes[];
extern const std::size_t foldCount;

// The Greek letters as read inside a Greek word, in the same form.
extern const char32_t greekPoints[];
extern const uint16_t greekStarts[];
extern const uint8_t greekBytes[];
extern const std::size_t greekCount;

// A letter and a combining mark after it that compose to a glyph code page 437
// has: a decomposed e-acute is 82h. Sorted by letter, then mark.
struct Composition {
    uint16_t base;
    uint16_t mark;
    uint8_t code;
};
extern const Composition compositions[];
extern const std::size_t compositionCount;

} // namespace preparation
