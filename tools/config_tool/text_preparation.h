// Turns a text as a distributor writes it (UTF-8, or code page 437 bytes) into
// the bytes the reader shows and prints properly: code page 437 characters,
// CR LF line ends, tabs expanded to spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace config_tool {

enum class SourceCoding : uint8_t { Utf8, Cp437 };

inline constexpr unsigned defaultTabSize = 8;
inline constexpr unsigned largestTabSize = 148; // the widest line the reader can reach

struct PrepareOptions {
    SourceCoding from = SourceCoding::Utf8;
    unsigned tabSize = defaultTabSize;
    // Put in place of each character that can't be shown, instead of refusing
    // the text; a code page 437 byte of 20h or more.
    std::optional<uint8_t> replacement;
};

// Line and column of a character of the source, both from 1. Columns count
// characters (a tab is one); LF, CR LF and CR each end a line.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// A character of the source the reader can't show, or bytes that are no UTF-8.
struct Unshowable {
    TextPosition at;
    std::string what; // "U+4E2D has no code page 437 glyph"
    bool malformed;   // bytes that are not UTF-8, not a character
};

struct PreparedText {
    std::vector<uint8_t> bytes;
    // The first unshowable characters, in order (at most keptUnshowable), and
    // how many there are in all. With a replacement each one was replaced.
    std::vector<Unshowable> unshowable;
    std::size_t unshowableCount = 0;
    bool droppedByteOrderMark = false;
};

inline constexpr std::size_t keptUnshowable = 10;

// Prepares `source`:
// - UTF-8: a byte order mark at the start is dropped, each character becomes
//   its code page 437 byte; one without a glyph that the window shows (none at
//   all, or only a byte below 20h, which the window drops), and bytes that are
//   not UTF-8, are unshowable.
// - Code page 437: every byte stands for itself.
// In both, LF, CR LF and CR become CR LF; a tab becomes spaces up to the next
// multiple of the tab size, counted in the columns the window shows; other
// control characters stay as they are (they take no column); a 1Ah that ends
// the source, the DOS end-of-file mark, is dropped.
PreparedText prepareText(std::span<const uint8_t> source, const PrepareOptions& options);

// The prepared text as UTF-8 with LF line ends, for editing: CR LF becomes LF,
// bytes from 20h become the characters the screen shows for them, control
// bytes stay as they are. Preparing the result of a prepared text gives its
// bytes back.
std::vector<uint8_t> preparedToUtf8(std::span<const uint8_t> prepared);

} // namespace config_tool
