// What the reader will make of a text: the facts behind scramble's and
// prepare's warnings and behind check's report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config_tool/encoding_detection.h"
#include "config_tool/field_values.h"
#include "config_tool/reader_load.h"

namespace config_tool {

// The widest line the reader can bring into view: 72 columns in the window and
// 76 more by shifting the text sideways.
inline constexpr std::size_t reachableColumns = 148;

inline constexpr std::size_t keptLineNumbers = 5;

struct TextFacts {
    std::size_t bytes = 0;
    std::size_t lines = 0; // line feeds, and a last line without one
    LoadedText loaded;     // what the reader holds
    std::size_t bytesBeyondReadLimit = 0;
    std::size_t unterminatedLine = 0; // its number; 0 when the text ends in a line feed
    // A DOS end-of-file mark (1Ah, perhaps with more of them or 00h after
    // it) after the last line feed: the end of the text, not a line.
    bool endOfFileMark = false;
    // Lines over reachableColumns printable characters: the first few numbers
    // and the count.
    std::vector<std::size_t> longLines;
    std::size_t longLineCount = 0;
    // Bytes below 20h that the window drops, other than the line feed and the
    // CR just before it; tabs among them.
    std::size_t controlBytes = 0;
    std::size_t tabs = 0;
    std::size_t firstControlLine = 0;
    uint8_t firstControlByte = 0;
    std::size_t crLfEnds = 0;
    std::size_t lfEnds = 0;
    // UTF-8 left as it is: a byte order mark at the start, characters of more
    // than one byte, and bytes from 80h that are no part of one.
    bool byteOrderMark = false;
    std::size_t utf8Characters = 0;
    std::size_t otherHighBytes = 0;
    // Bytes no text holds: control codes other than tab, line ends, form
    // feed, Esc and the end-of-file mark, or no line feed in a long stretch.
    bool looksGarbled = false;

    // For bytes from 80h that are no UTF-8, or the 00h bytes of UTF-16 or
    // UTF-32: what they most likely are, and how well they read as code
    // page 437 (as the detector's confidence).
    EncodingVerdict likelyEncoding;
    unsigned codePage437Score = 0;

    bool looksLikeUtf8() const {
        return !looksGarbled && (byteOrderMark || (utf8Characters > 0 && otherHighBytes == 0));
    }
    bool looksWide() const {
        return likelyEncoding.basis == EncodingVerdict::Basis::ByteOrderMark ||
               likelyEncoding.basis == EncodingVerdict::Basis::NullBytes;
    }
    // A text in another encoding than code page 437, which the reader shows
    // as other glyphs: UTF-16 or UTF-32, or bytes that read far better in
    // another encoding. Code page 437's own letters, lines and signs (a
    // prepared text) are not.
    bool looksLikeOtherEncoding() const {
        if (looksWide()) {
            return true;
        }
        return !looksGarbled && !looksLikeUtf8() && otherHighBytes > 0 &&
               !likelyEncoding.codePage437() &&
               likelyEncoding.confidence >= codePage437Score + farBetterReading;
    }
    static constexpr unsigned farBetterReading = 30;
};

// The facts of `plain`, a whole text as the reader's loader would see it after
// descrambling (the loaded part is found by loading `file` with `key`).
TextFacts inspectText(std::span<const uint8_t> plain, std::span<const uint8_t> file, uint16_t key);

// Warnings for a text that was just prepared, beside those of textWarnings:
// lines beyond reach, where the view ends in a long text, control bytes the
// window drops, and (`fromUtf8` false) a source that looks like UTF-8.
std::vector<std::string> readingWarnings(const TextFacts& facts, bool fromUtf8);

// "3 control bytes": the count with thousands and the word for one or many.
std::string plural(std::size_t count, const char* one, const char* many);

// "09h, a tab": a control byte, named where texts often hold it.
std::string controlName(uint8_t byte);

// "line 4", "lines 4 and 9", "lines 4, 9, 12, 20, 31 and 3 more"
std::string lineList(std::span<const std::size_t> first, std::size_t count);

} // namespace config_tool
