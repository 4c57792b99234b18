// Lookups in sorted tables by halving, with no run-time library.
#include "preparation/folds.h"

#include "preparation/fold_table.h"

namespace preparation {
namespace {

// The look-alikes of the glyphs 01h-1Fh, each of code page 437 bytes from
// 20h: shapes as the nearest letter or sign, arrows as ASCII arrows, the
// bullet as F9h. 09h, 0Ah, 0Ch and 0Dh in a code page 437 text are the tab,
// the line ends and the page break, so their glyphs come here only from
// UTF-8 (a white circle, an inverse circle, a female sign, a note).
struct ControlGlyph {
    uint8_t length;
    uint8_t bytes[3];
};
constexpr ControlGlyph controlGlyphs[0x20] = {
    {0, {}},              // 00h: a blank cell, never folded
    {1, {'o'}},           // 01h smiling face
    {1, {'o'}},           // 02h inverse smiling face
    {1, {'*'}},           // 03h heart
    {1, {'*'}},           // 04h diamond
    {1, {'*'}},           // 05h club
    {1, {'*'}},           // 06h spade
    {1, {0xF9}},          // 07h bullet: the bullet operator
    {1, {0xDB}},          // 08h inverse bullet: a full block
    {1, {'o'}},           // 09h white circle
    {1, {0xDB}},          // 0Ah inverse white circle: a full block
    {1, {'o'}},           // 0Bh male sign
    {1, {'+'}},           // 0Ch female sign
    {1, {'*'}},           // 0Dh note
    {1, {'*'}},           // 0Eh two notes
    {1, {'*'}},           // 0Fh sun
    {1, {'>'}},           // 10h pointer to the right
    {1, {'<'}},           // 11h pointer to the left
    {1, {'|'}},           // 12h arrow up and down
    {2, {'!', '!'}},      // 13h double exclamation mark
    {1, {'P'}},           // 14h pilcrow
    {1, {'S'}},           // 15h section sign
    {1, {0xDC}},          // 16h black rectangle: the lower half block
    {1, {'|'}},           // 17h arrow up and down with a base
    {1, {'^'}},           // 18h arrow up
    {1, {'v'}},           // 19h arrow down
    {2, {'-', '>'}},      // 1Ah arrow to the right
    {2, {'<', '-'}},      // 1Bh arrow to the left
    {1, {0xC0}},          // 1Ch right angle: the box corner
    {3, {'<', '-', '>'}}, // 1Dh arrow left and right
    {1, {'^'}},           // 1Eh pointer up
    {1, {'v'}},           // 1Fh pointer down
};

// The fold of `point` in one of the generated tables.
Fold lookUp(const char32_t* points, const uint16_t* starts, const uint8_t* bytes, std::size_t count,
            char32_t point) {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (points[middle] < point) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == count || points[low] != point) {
        return {};
    }
    const auto length = static_cast<uint8_t>(starts[low + 1] - starts[low]);
    return {bytes + starts[low], length, true};
}

} // namespace

Fold foldOf(char32_t point) {
    return lookUp(foldPoints, foldStarts, foldBytes, foldCount, point);
}

Fold greekInWordFold(char32_t point) {
    return lookUp(greekPoints, greekStarts, greekBytes, greekCount, point);
}

Fold controlGlyphFold(uint8_t code) {
    if (code == 0 || code >= 0x20) {
        return {};
    }
    const ControlGlyph& glyph = controlGlyphs[code];
    return {glyph.bytes, glyph.length, true};
}

uint8_t composedGlyph(char32_t base, char32_t mark) {
    for (std::size_t at = 0; at < compositionCount; ++at) {
        if (compositions[at].base == base && compositions[at].mark == mark) {
            return compositions[at].code;
        }
    }
    return 0;
}

} // namespace preparation
