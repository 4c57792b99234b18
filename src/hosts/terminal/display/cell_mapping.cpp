// The attribute byte: bits 0-3 foreground (bit 3 intensity), bits 4-6
// background, bit 7 blink. PC colours are kept in the PC's order here; the
// capability tables turn them into the terminal's.
#include "hosts/terminal/display/cell_mapping.h"

#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"

namespace terminal {
namespace {

// A monochrome display: 70h-like attributes (background set, foreground 0) in
// reverse video, 00h hidden, foreground 1 on background 0 underlined, the
// intensity bit bright, bit 7 blinking.
Look monochromeLook(uint8_t attribute, bool& hidden) {
    Look look;
    const int foreground = attribute & 0x07;
    const int background = (attribute >> 4) & 0x07;
    hidden = background == 0 && foreground == 0;
    if (background != 0 && foreground == 0) {
        look.flags |= Look::reverse;
    } else if (background == 0 && foreground == 1) {
        look.flags |= Look::underline;
    }
    if ((attribute & 0x08) != 0 && !hidden) {
        look.flags |= Look::bold;
    }
    if ((attribute & 0x80) != 0) {
        look.flags |= Look::blink;
    }
    return look;
}

Look colourLook(uint8_t attribute, ColourMode colours) {
    Look look;
    if ((attribute & 0x7F) != 0x07) {
        look.foreground = attribute & 0x0F;
        look.background = (attribute >> 4) & 0x07;
        if (colours == ColourMode::Eight && (look.foreground & 0x08) != 0) {
            look.foreground &= 0x07;
            look.flags |= Look::bold;
        }
    }
    if ((attribute & 0x80) != 0) {
        look.flags |= Look::blink;
    }
    return look;
}

Glyph utf8Glyph(uint8_t code) {
    const char32_t point = pc::cp437ToUnicode(code);
    Glyph glyph;
    if (point < 0x80) {
        glyph.bytes[0] = static_cast<char>(point);
        glyph.length = 1;
    } else if (point < 0x800) {
        glyph.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
        glyph.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
        glyph.length = 2;
    } else {
        glyph.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
        glyph.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        glyph.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
        glyph.length = 3;
    }
    return glyph;
}

Glyph plainGlyph(uint8_t code, bool lineSetUsable, const Capabilities& capabilities) {
    Glyph glyph;
    if (lineSetUsable) {
        if (const char vt100 = pc::cp437LineDrawing(code)) {
            if (const char own = capabilities.lineSetCharacter(vt100)) {
                glyph.bytes[0] = own;
                glyph.lineSet = true;
                return glyph;
            }
        }
    }
    const char ascii = pc::cp437ToAscii(code);
    glyph.bytes[0] = ascii != '\0' ? ascii : ' ';
    return glyph;
}

} // namespace

// Sixteen foregrounds take 8x16 colour pairs besides the terminal's own; with
// fewer, bright foregrounds are shown as bold.
ColourMode chooseColourMode(const Capabilities& c, bool monochromeRequested) {
    if (monochromeRequested || c.colours < 8 || c.pairs < 64 || !c.foreground[0].present() ||
        !c.background[0].present()) {
        return ColourMode::Monochrome;
    }
    if (c.colours >= 16 && c.pairs >= 129 && c.foreground[15].present()) {
        return ColourMode::Sixteen;
    }
    return ColourMode::Eight;
}

// The character set of the locale the environment names (LC_ALL, else
// LC_CTYPE, else LANG, the first one set): UTF-8 when the name's codeset,
// between '.' and '@', is UTF-8 in any spelling ("C.UTF-8", "en_US.utf8").
Charset localeCharset() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') {
            break;
        }
    }
    const char* codeset = name != nullptr ? std::strchr(name, '.') : nullptr;
    if (codeset == nullptr) {
        return Charset::LineSet;
    }
    char spelled[8];
    std::size_t length = 0;
    for (const char* at = codeset + 1; *at != '\0' && *at != '@'; ++at) {
        if (*at == '-' || *at == '_') {
            continue;
        }
        if (length == sizeof spelled) {
            return Charset::LineSet;
        }
        spelled[length++] = *at >= 'A' && *at <= 'Z' ? static_cast<char>(*at - 'A' + 'a') : *at;
    }
    return length == 4 && std::memcmp(spelled, "utf8", 4) == 0 ? Charset::Utf8 : Charset::LineSet;
}

CellMapping::CellMapping(ColourMode colours, Charset charset, const Capabilities& capabilities)
    : colours_(colours), charset_(charset) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        const auto byte = static_cast<uint8_t>(attribute);
        bool hidden = false;
        looks_[attribute] = colours == ColourMode::Monochrome ? monochromeLook(byte, hidden)
                                                              : colourLook(byte, colours);
        hidden_[attribute] = hidden;
        blanks_[attribute] = TerminalCell{' ', blankLook(looks_[attribute])};
        lookWords_[attribute] = std::bit_cast<uint32_t>(
            hidden ? blanks_[attribute] : TerminalCell{0, looks_[attribute]});
        addedWords_[attribute] =
            std::bit_cast<uint32_t>(hidden ? TerminalCell{0, Look{0xFF, 0, 0}}
                                           : TerminalCell{0xFF, Look{0xFF, 0xFF, 0xFF}});
    }
    const bool lineSetUsable = charset == Charset::LineSet && capabilities.enterLineSet.present() &&
                               capabilities.exitLineSet.present();
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        glyphs_[code] = charset == Charset::Utf8 ? utf8Glyph(byte)
                                                 : plainGlyph(byte, lineSetUsable, capabilities);
        const Glyph& glyph = glyphs_[code];
        blank_[code] = glyph.length == 1 && glyph.bytes[0] == ' ' && !glyph.lineSet;
        // A blank keeps a look's background, reverse and underline, and
        // brings its space and the any-colour foreground (all bits set);
        // every glyph keeps the glyph byte of a look's word, a hidden
        // attribute's space.
        const TerminalCell kept = blank_[code] ? TerminalCell{0xFF, blankLook(Look{0, 0xFF, 0xFF})}
                                               : TerminalCell{0xFF, Look{0xFF, 0xFF, 0xFF}};
        const TerminalCell added = blank_[code] ? TerminalCell{' ', Look{Look::anyColour, 0, 0}}
                                                : TerminalCell{byte, Look{0, 0, 0}};
        keptWords_[code] = std::bit_cast<uint32_t>(kept);
        glyphWords_[code] = std::bit_cast<uint32_t>(added);
    }
}

} // namespace terminal
