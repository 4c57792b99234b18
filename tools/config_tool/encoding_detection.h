// Which encoding a text that is not UTF-8 is in: a byte order mark and the
// 00h bytes of UTF-16 and UTF-32 settle it first; otherwise uchardet, the
// charset detector, names a candidate, which is weighed against code page
// 437 and CP1252 by how its reading of the text looks: the share of the
// characters beyond ASCII that read as letters inside words (of one script,
// in one case) or as the punctuation and lines texts use. That share is the
// confidence a verdict is named with.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace config_tool {

struct EncodingVerdict {
    enum class Basis : uint8_t {
        None,            // nothing beyond ASCII to judge by
        ByteOrderMark,   // UTF-16 or UTF-32 with its mark
        NullBytes,       // UTF-16 or UTF-32 by where its 00h bytes lie
        EscapeSequences, // ISO-2022-JP, -KR or -CN, which shift in and out by them
        Detector,        // uchardet's candidate, or one that reads better
    };
    Basis basis = Basis::None;
    std::string name;        // "KOI8-R", "UTF-16 (little-endian)", "code page 437"
    std::string from;        // its --from: "koi8-r", "utf-16le", "cp437"
    unsigned confidence = 0; // per cent
    // Clear enough to convert without being asked: a byte order mark, the
    // 00h bytes of UTF-16 or UTF-32, ISO-2022's escapes, or a reading far
    // better than any other.
    bool sure = false;

    bool codePage437() const { return from == "cp437"; }
    // "KOI8-R (confidence 97%)"
    std::string described() const;
};

// UTF-16 or UTF-32 by a byte order mark or the pattern of 00h bytes that
// text in them has; Basis::None otherwise.
EncodingVerdict wideEncoding(std::span<const uint8_t> text);

// ISO-2022-JP, -KR or -CN by the escape sequences that switch to their
// double-byte sets (the text is 7-bit, so it may look like ASCII);
// Basis::None otherwise.
EncodingVerdict shiftedEncoding(std::span<const uint8_t> text);

// The likeliest encoding of a text that is not UTF-8 (wideEncoding and
// shiftedEncoding first).
EncodingVerdict detectEncoding(std::span<const uint8_t> text);

// How well the text reads in `from` (a --from value: cp437 or a name iconv
// knows), 0-100 as the confidence above; 0 when iconv can't convert it.
unsigned readingScore(std::span<const uint8_t> text, const std::string& from);

} // namespace config_tool
