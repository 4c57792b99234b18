// How each cell of the emulated PC video shows on this terminal: its glyph
// (UTF-8 in a UTF-8 locale, else the terminal's line-drawing set or the
// nearest ASCII) and its look (the attribute's colours, or the attributes a
// monochrome display gives it).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "hosts/terminal/display/capabilities.h"
#include "pc/pc_video.h"

namespace terminal {

enum class ColourMode : uint8_t {
    Monochrome, // NO_COLOR, or fewer than eight colours
    Eight,      // bright foregrounds shown as bold
    Sixteen,
};

enum class Charset : uint8_t { Utf8, LineSet, Ascii };

// How this terminal shows colours: monochrome when `monochromeRequested`
// (NO_COLOR) or the terminal has fewer than eight colours.
ColourMode chooseColourMode(const Capabilities& capabilities, bool monochromeRequested);
// UTF-8 where the environment names a UTF-8 locale, else the line-drawing set.
Charset localeCharset();

// A look on the terminal. Colours are PC colours (foreground 0-15,
// background 0-7), or the terminal's own, which stand for 07h (light grey on
// black, the PC's normal look).
struct Look {
    static constexpr uint8_t defaultColour = 16;
    // A blank's foreground: a space shows nothing of it.
    static constexpr uint8_t anyColour = 0xFF;
    static constexpr uint8_t bold = 1, blink = 2, reverse = 4, underline = 8;
    // Marks a cell whose contents the renderer does not know.
    static constexpr uint8_t unknown = 0x80;

    uint8_t foreground = defaultColour;
    uint8_t background = defaultColour;
    uint8_t flags = 0;
    bool operator==(const Look&) const = default;
};

// What a space shows of a look: the background, reverse and underline.
constexpr Look blankLook(Look look) {
    return {Look::anyColour, look.background,
            static_cast<uint8_t>(look.flags & (Look::reverse | Look::underline))};
}

// One cell as the terminal shows it. Two cells that look the same compare
// equal: every blank is a space, with only what shows of its look.
struct TerminalCell {
    uint8_t glyph = ' '; // code page 437
    Look look = blankLook(Look{});
    // Compared as one word: the renderer compares cells more than anything.
    bool operator==(const TerminalCell& other) const {
        return std::bit_cast<uint32_t>(*this) == std::bit_cast<uint32_t>(other);
    }
    bool blank() const { return glyph == ' '; }
};
static_assert(sizeof(TerminalCell) == 4);

inline constexpr TerminalCell unknownCell{0, Look{0, 0, Look::unknown}};
inline constexpr TerminalCell defaultBlank{};

// The bytes that show a code page 437 code.
struct Glyph {
    char bytes[3] = {' ', 0, 0};
    uint8_t length = 1;
    bool lineSet = false; // sent in the alternate character set
};

class CellMapping {
  public:
    CellMapping(ColourMode colours, Charset charset, const Capabilities& capabilities);

    ColourMode colourMode() const { return colours_; }
    Charset charset() const { return charset_; }
    const Glyph& glyph(uint8_t code) const { return glyphs_[code]; }
    Look lookOf(uint8_t attribute) const { return looks_[attribute]; }

    TerminalCell cellOf(pc::Cell cell) const {
        if (hidden_[cell.attribute] || blank_[cell.character]) {
            return blanks_[cell.attribute];
        }
        return {cell.character, looks_[cell.attribute]};
    }
    // `count` cells of a video row, each as cellOf gives it, without a
    // branch: a cell is a word whose glyph byte and look bytes lie apart.
    // The attribute's look word masked by what the glyph keeps of a look
    // (all of it, or what a blank shows), or-ed with what the glyph adds as
    // far as the attribute lets it, is the cell. A hidden attribute's look
    // word is its blank, and it lets a glyph add only a blank's foreground.
    void mapRow(const pc::Cell* cells, TerminalCell* into, int count) const {
        for (int column = 0; column < count; ++column) {
            const pc::Cell cell = cells[column];
            const uint32_t word = (lookWords_[cell.attribute] & keptWords_[cell.character]) |
                                  (glyphWords_[cell.character] & addedWords_[cell.attribute]);
            std::memcpy(static_cast<void*>(&into[column]), &word, sizeof word);
        }
    }

  private:
    ColourMode colours_;
    Charset charset_;
    Look looks_[256];
    TerminalCell blanks_[256]; // what a blank or hidden cell of each attribute shows
    uint32_t lookWords_[256];  // each attribute's look, glyph byte 0; a hidden one's blank
    uint32_t addedWords_[256]; // what of a glyph's word each attribute lets show
    uint32_t keptWords_[256];  // what a cell of each glyph keeps of a look's word
    uint32_t glyphWords_[256]; // what each glyph adds to the kept look's word
    bool hidden_[256] = {};
    bool blank_[256] = {};
    Glyph glyphs_[256];
};

// A text cell in the terminal's normal look, for notices drawn in ASCII.
inline TerminalCell plainCell(char character) {
    return character == ' ' ? defaultBlank : TerminalCell{static_cast<uint8_t>(character), Look{}};
}

} // namespace terminal
