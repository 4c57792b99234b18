// Checks the code page 437 table against glyphs of the PC character generator,
// the reverse lookup used to turn UTF-8 arguments into bytes, and the ASCII and
// VT100 line-set fallbacks used by plainer terminals.
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace pc {
namespace {

struct GlyphCase {
    uint8_t code;
    char32_t unicode;
};

// Glyphs the reader's screens draw (frames, blocks) and symbols easily confused
// with neighbours in the upper half.
TEST(Cp437, WellKnownGlyphs) {
    const GlyphCase cases[] = {
        {0xB3, 0x2502}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xD5, 0x2552}, {0xB8, 0x2555},
        {0xD4, 0x2558}, {0xBE, 0x255B}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE3, 0x03C0},
        {0xF8, 0x00B0}, {0xFB, 0x221A}, {0xFE, 0x25A0}, {0xC9, 0x2554}, {0xBB, 0x2557},
        {0xC8, 0x255A}, {0xBC, 0x255D}, {0xDA, 0x250C}, {0xBF, 0x2510}, {0xC0, 0x2514},
        {0xD9, 0x2518}, {0xB0, 0x2591}, {0xB1, 0x2592}, {0xB2, 0x2593}, {0xF9, 0x2219},
        {0xFA, 0x00B7}, {0x9E, 0x20A7}, {0xFF, 0x00A0}, {0x20, 0x0020}, {0x41, 0x0041},
        {0x7E, 0x007E},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << "code " << std::hex << int{c.code};
    }
}

// The ROM glyphs below 20h and at 7Fh, which general converters leave as
// control codes; 00h is a blank cell.
TEST(Cp437, GlyphsOfControlCodes) {
    const char32_t expected[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    for (unsigned code = 0; code < 0x20; ++code) {
        EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(code)), expected[code])
            << "code " << std::hex << code;
    }
    EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
}

TEST(Cp437, AsciiRangeIsIdentity) {
    for (unsigned code = 0x20; code < 0x7F; ++code) {
        EXPECT_EQ(cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
        EXPECT_EQ(cp437ToUtf8(static_cast<uint8_t>(code)), std::string(1, static_cast<char>(code)));
    }
}

// The upper half as a standard cp437 decoder renders it, typed in here as UTF-8,
// independently of the table's hexadecimal code points.
TEST(Cp437, UpperHalfMatchesStandardDecoding) {
    const std::string rows[8] = {
        "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
        "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
    };
    for (unsigned row = 0; row < 8; ++row) {
        std::string decoded;
        for (unsigned column = 0; column < 16; ++column) {
            decoded += cp437ToUtf8(static_cast<uint8_t>(0x80 + row * 16 + column));
        }
        EXPECT_EQ(decoded, rows[row]) << "row " << std::hex << 0x80 + row * 16;
    }
}

TEST(Cp437, Utf8EncodingLengths) {
    EXPECT_EQ(cp437ToUtf8(0x41), "A");
    EXPECT_EQ(cp437ToUtf8(0x00), " ");
    EXPECT_EQ(cp437ToUtf8(0xE1), "\xC3\x9F");     // U+00DF, two bytes
    EXPECT_EQ(cp437ToUtf8(0xC4), "\xE2\x94\x80"); // U+2500, three bytes
    EXPECT_EQ(cp437ToUtf8(0xFF), "\xC2\xA0");     // U+00A0
}

TEST(Cp437, ReverseLookupRoundTrips) {
    for (unsigned code = 0x20; code <= 0xFF; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), static_cast<int>(code))
            << "code " << std::hex << code;
    }
    // The glyphs below 20h are reachable from their code points too.
    for (unsigned code = 0x01; code < 0x20; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), static_cast<int>(code))
            << "code " << std::hex << code;
    }
}

TEST(Cp437, ReverseLookupRejectsControlsAndUnmapped) {
    for (char32_t point = 0; point < 0x20; ++point) {
        EXPECT_EQ(unicodeToCp437(point), -1) << "U+" << std::hex << uint32_t{point};
    }
    EXPECT_EQ(unicodeToCp437(U' '), 0x20);
    EXPECT_EQ(unicodeToCp437(U'\u00A0'), 0xFF);
    EXPECT_EQ(unicodeToCp437(U'\u007F'), -1);     // DEL; the house is U+2302
    EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);     // euro sign, not in the code page
    EXPECT_EQ(unicodeToCp437(U'\u00C0'), -1);     // A grave, not in the code page
    EXPECT_EQ(unicodeToCp437(U'\U0001F600'), -1); // outside the Basic Multilingual Plane
    EXPECT_EQ(unicodeToCp437(U'\uFFFF'), -1);
}

TEST(Cp437, AsciiFallbackIsAlwaysPrintable) {
    for (unsigned code = 0; code <= 0xFF; ++code) {
        const char ascii = cp437ToAscii(static_cast<uint8_t>(code));
        EXPECT_GE(ascii, ' ') << "code " << std::hex << code;
        EXPECT_LE(ascii, '~') << "code " << std::hex << code;
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(ascii, static_cast<char>(code));
        }
    }
}

TEST(Cp437, AsciiFallbackChoices) {
    const std::pair<uint8_t, char> cases[] = {
        {0x00, ' '}, {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x8E, 'A'}, {0x99, 'O'}, {0x9A, 'U'},
        {0xA4, 'n'}, {0xA5, 'N'}, {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xDA, '+'},
        {0xC9, '+'}, {0xC5, '+'}, {0xCE, '+'}, {0xB5, '+'}, {0xB0, '#'}, {0xB2, '#'}, {0xDB, '#'},
        {0xDF, '#'}, {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'}, {0x1E, '^'}, {0x1F, 'v'},
        {0x10, '>'}, {0x11, '<'}, {0xF8, 'o'}, {0xFF, ' '}, {0x01, '?'}, {0x7F, '?'}, {0xAB, '?'},
    };
    for (const auto& [code, ascii] : cases) {
        EXPECT_EQ(cp437ToAscii(code), ascii) << "code " << std::hex << int{code};
    }
}

TEST(Cp437, LineDrawingLetters) {
    const std::pair<uint8_t, char> cases[] = {
        {0xC4, 'q'}, {0xCD, 'q'}, {0xB3, 'x'}, {0xBA, 'x'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'},
        {0xD6, 'l'}, {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'}, {0xC0, 'm'}, {0xC8, 'm'},
        {0xD4, 'm'}, {0xD3, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'}, {0xC3, 't'},
        {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},
        {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'},
        {0xD2, 'w'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xB0, 'a'}, {0xB1, 'a'},
        {0xB2, 'a'}, {0xDB, '0'}, {0xDC, 0},   {0xDD, 0},   {0xDE, 0},   {0xDF, 0},
    };
    for (const auto& [code, letter] : cases) {
        EXPECT_EQ(cp437LineDrawing(code), letter) << "code " << std::hex << int{code};
    }
}

// Outside B0h-DFh nothing has a line glyph; inside, the line set agrees with
// the ASCII fallback's idea of what is a line.
TEST(Cp437, LineDrawingAgreesWithAsciiFallback) {
    for (unsigned code = 0; code <= 0xFF; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        const char letter = cp437LineDrawing(byte);
        if (code < 0xB0 || code > 0xDF) {
            EXPECT_EQ(letter, 0) << "code " << std::hex << code;
            continue;
        }
        const char ascii = cp437ToAscii(byte);
        switch (letter) {
        case 'q':
            EXPECT_TRUE(ascii == '-' || ascii == '=') << "code " << std::hex << code;
            break;
        case 'x':
            EXPECT_EQ(ascii, '|') << "code " << std::hex << code;
            break;
        case 'a':
        case '0':
        case 0:
            EXPECT_EQ(ascii, '#') << "code " << std::hex << code;
            break;
        default:
            EXPECT_EQ(ascii, '+') << "code " << std::hex << code;
            break;
        }
    }
}

} // namespace
} // namespace pc
