// Code page 437, the character set of the PC's text-mode character generator,
// as Unicode (every byte has a glyph on screen), as UTF-8, back from Unicode,
// and as the nearest ASCII or VT100 line-set character for plainer terminals.
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pc {

namespace {

// The glyphs of the character generator ROM. 00h is shown as a blank cell.
constexpr std::array<char32_t, 256> unicodeOf = {
    // 00h: faces, card suits, bullets, sexes, notes, sun
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, //
    // 10h: pointers, arrows, pilcrow, section sign
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, //
    // 20h-7Eh: ASCII
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, //
    // 7Fh: a house
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, //
    // 80h: accented Latin letters
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, //
    // 90h: more letters and currency signs
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, //
    // A0h: letters, ordinals, fractions, guillemets
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, //
    // B0h-DFh: shades, single and double box lines, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, //
    // E0h: Greek letters and mathematical signs
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, //
    // F8h: degree sign ... FFh: no-break space
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0, //
};

// Sorted by code point for the reverse lookup. 00h is left out: its blank cell
// is the space at 20h.
using ReverseEntry = std::pair<char32_t, uint8_t>;
constexpr std::array<ReverseEntry, 255> reverseTable = [] {
    std::array<ReverseEntry, 255> table{};
    for (size_t code = 1; code < unicodeOf.size(); ++code) {
        table[code - 1] = {unicodeOf[code], static_cast<uint8_t>(code)};
    }
    std::sort(table.begin(), table.end());
    return table;
}();

// The nearest ASCII character of each byte, sixteen a line: accents dropped,
// box lines as - | + =, shades and blocks as #, arrows as ^ v > <. ("\?"
// keeps "?" pairs from reading as trigraphs.)
constexpr char asciiOf[] = " ??????*#o#????*"  // 00h
                           "><|!??#|^v><+-^v"  // 10h
                           " !\"#$%&'()*+,-./" // 20h
                           "0123456789:;<=>?"  // 30h
                           "@ABCDEFGHIJKLMNO"  // 40h
                           "PQRSTUVWXYZ[\\]^_" // 50h
                           "`abcdefghijklmno"  // 60h
                           "pqrstuvwxyz{|}~?"  // 70h
                           "CueaaaaceeeiiiAA"  // 80h
                           "EaAooouuyOUcLYPf"  // 90h
                           "aiounNao?--?\?!<>" // A0h
                           "###|++++++|+++++"  // B0h
                           "++++-++++++++=++"  // C0h
                           "+++++++++++#####"  // D0h
                           "asGpSsutFOOd?fen"  // E0h
                           "=?><||/~o..vn2# "; // F0h
static_assert(sizeof(asciiOf) == 257);

// The VT100 line-set letter of each byte from B0h to DFh (0: no line glyph).
constexpr char lineDrawingOf[] =
    "aaaxuuukkuxkjjjk"      // B0h: shades, vertical lines, right tees and corners
    "mvwtqnttmlvwtqnv"      // C0h: bottom-left corners, tees, horizontals, crosses
    "vwwmmllnnjl0\0\0\0\0"; // D0h: tees, corners, crosses, full block; no half blocks
static_assert(sizeof(lineDrawingOf) == 49);
constexpr uint8_t lineDrawingFirst = 0xB0;
constexpr uint8_t lineDrawingLast = 0xDF;

} // namespace

char32_t cp437ToUnicode(uint8_t code) {
    return unicodeOf[code];
}

std::string cp437ToUtf8(uint8_t code) {
    const auto point = static_cast<uint32_t>(cp437ToUnicode(code));
    const auto byte = [](uint32_t value) { return static_cast<char>(static_cast<uint8_t>(value)); };
    std::string text;
    if (point < 0x80u) {
        text += byte(point);
    } else if (point < 0x800u) {
        text += byte(0xC0u | (point >> 6));
        text += byte(0x80u | (point & 0x3Fu));
    } else {
        // Every glyph of the code page lies in the Basic Multilingual Plane.
        text += byte(0xE0u | (point >> 12));
        text += byte(0x80u | ((point >> 6) & 0x3Fu));
        text += byte(0x80u | (point & 0x3Fu));
    }
    return text;
}

int unicodeToCp437(char32_t codePoint) {
    // Control characters are not glyphs, even though the ROM draws 00h-1Fh.
    if (codePoint < 0x20) {
        return -1;
    }
    const auto found = std::lower_bound(
        reverseTable.begin(), reverseTable.end(), codePoint,
        [](const ReverseEntry& entry, char32_t point) { return entry.first < point; });
    if (found == reverseTable.end() || found->first != codePoint) {
        return -1;
    }
    return found->second;
}

char cp437ToAscii(uint8_t code) {
    return asciiOf[code];
}

char cp437LineDrawing(uint8_t code) {
    if (code < lineDrawingFirst || code > lineDrawingLast) {
        return 0;
    }
    return lineDrawingOf[static_cast<size_t>(code - lineDrawingFirst)];
}

} // namespace pc
