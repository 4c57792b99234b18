// Turns a text as a distributor writes it (UTF-8, or code page 437 bytes) into
// the bytes the reader shows and prints properly: code page 437 characters,
// CR LF line ends, tabs expanded to spaces, characters the code page lacks
// folded to their closest plain form. The preparation itself is the reader's
// own (preparation/preparer.h); this gathers what it tells for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // No folds: a character without a glyph of its own is unshowable.
    bool strict = false;
    // Put in place of each character that can't be shown, instead of refusing
    // the text: code page 437 bytes of 20h or more, any number of them.
    std::optional<std::vector<uint8_t>> replacement;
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

// A character that was folded, with where it first appears and how often.
struct FoldedCharacter {
    char32_t point = 0; // for a code page 437 byte below 20h, its glyph
    uint8_t code = 0;   // that byte; 0 for a character of a UTF-8 text
    std::vector<uint8_t> fold;
    TextPosition first;
    std::size_t count = 0;
};

// A character nothing shows, with where it first appears and how often.
struct MissingCharacter {
    char32_t point = 0;
    TextPosition first;
    std::size_t count = 0;
};

struct PreparedText {
    std::vector<uint8_t> bytes;
    // The first unshowable characters, in order (at most keptUnshowable), and
    // how many there are in all, bytes that are not UTF-8 among them. With a
    // replacement each one was replaced.
    std::vector<Unshowable> unshowable;
    std::size_t unshowableCount = 0;
    std::size_t malformedCount = 0;
    // Each character nothing shows once (not the bytes that are no UTF-8),
    // in the order of first appearance.
    std::vector<MissingCharacter> missing;
    // Each folded character once, in the order of first appearance.
    std::vector<FoldedCharacter> folded;
    bool droppedByteOrderMark = false;
    bool droppedEndOfFileMark = false;
    bool lineEndAdded = false; // the last line had none
};

inline constexpr std::size_t keptUnshowable = 10;

// Prepares `source` as preparation::Preparer does, the whole source at once.
// `consumed`, if given, hears how many bytes of the source are done with
// (never read again) as it goes.
PreparedText prepareText(std::span<const uint8_t> source, const PrepareOptions& options,
                         const std::function<void(std::size_t)>& consumed = nullptr);

// The prepared text as UTF-8 with LF line ends, for editing: CR LF becomes LF,
// bytes from 20h become the characters the screen shows for them, control
// bytes stay as they are. Preparing the result of a prepared text gives its
// bytes back, but for two of code page 437's Greek letters side by side,
// which read as a Greek word.
std::vector<uint8_t> preparedToUtf8(std::span<const uint8_t> prepared);

// The warning line of a character nothing shows, after "FILE:LINE:COLUMN: ":
// "U+1F680 has no code page 437 glyph: shown as '?' 3 times".
std::string missingText(const MissingCharacter& missing, const std::string& replacement);

// The warning line of a folded character, after "FILE:LINE:COLUMN: ":
// "’ (U+2019) folded to ' 68 times".
std::string foldText(const FoldedCharacter& folded);

} // namespace config_tool
