// Turns a text as people write it (UTF-8, or code page 437 bytes) into the
// bytes the reader shows and prints properly: code page 437 characters, CR LF
// line ends, tabs expanded to spaces, each character the code page lacks
// folded to its closest plain form. One preparation for reader-config and for
// the reader, which prepares a text named on its command line: no heap and no
// run-time library, the output in a buffer of the caller's, and what happened
// to each character told to a listener as it goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preparation/folds.h"

namespace preparation {

enum class Coding : uint8_t { Utf8, Cp437 };

inline constexpr uint8_t defaultTabSize = 8;

struct Options {
    Coding from = Coding::Utf8;
    uint8_t tabSize = defaultTabSize; // 1 or more
    // No folds: a character with no glyph of its own from 20h is unshowable,
    // and a code page 437 byte below 20h stays as it is.
    bool strict = false;
    // Put in place of each unshowable character (and bytes that are not
    // UTF-8), instead of nothing; `replacementLength` bytes from 20h.
    bool replace = false;
    const uint8_t* replacement = nullptr;
    std::size_t replacementLength = 0;
};

// Line and column of a character of the source, both from 1. Columns count
// characters (a tab is one); LF, CR LF and CR each end a line.
struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
};

// One character of the source that did not become its own glyph.
struct Event {
    enum class Kind : uint8_t {
        Folded,     // shown as `fold`
        Unshowable, // a character nothing shows: `point`
        Malformed,  // bytes that are no UTF-8: `bytes`, `length`
    };
    Kind kind = Kind::Folded;
    Position at;
    char32_t point = 0;             // the character; for a code page 437 byte, its glyph
    uint8_t code = 0;               // a code page 437 byte below 20h that was folded, else 0
    Fold fold;                      // Folded
    const uint8_t* bytes = nullptr; // Malformed: the bytes in the source
    std::size_t length = 0;
    bool cut = false; // Malformed: the source ends inside the character
};

using Listener = void (*)(void* context, const Event& event);

// A buffer of the caller's that the prepared bytes go into, from `size`.
struct OutputBuffer {
    uint8_t* bytes = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
    bool full = false; // set when the next character's bytes did not fit
};

// Prepares a source given in one piece or in several, in order:
// - UTF-8: a byte order mark at the start is dropped; each character becomes
//   its code page 437 byte, or its fold (unless strict); a letter and a
//   combining mark after it become their composed glyph where the code page
//   has it; one nothing shows, and bytes that are not UTF-8, are told as such
//   and replaced or left out. A Greek letter next to another one is read in
//   Latin letters, as the whole word is (unless strict); a lone one (a
//   formula's pi) stays as it is.
// - Code page 437: every byte from 20h stands for itself; a glyph below 20h
//   that the window would drop becomes its visible look-alike, but for the
//   tab, the line ends, the page break (0Ch) and 00h.
// In both, LF, CR LF and CR become CR LF; a tab becomes spaces up to the next
// multiple of the tab size, counted in the columns the window shows; other
// control characters stay as they are (they take no column); a 1Ah with only
// 1Ah and 00h after it, the DOS end-of-file mark and its padding, ends the
// text.
class Preparer {
  public:
    Preparer(const Options& options, Listener listener, void* context)
        : options_(options), listener_(listener), context_(context) {}

    // Prepares what it can of `source` into `out` and returns how many of its
    // bytes it took. It stops early when `out` can't hold the next
    // character's bytes (`out.full` set), and, unless `ends` (nothing follows
    // `source`), before bytes whose meaning depends on what follows: a cut
    // UTF-8 character, a CR, a letter that a combining mark may follow, a
    // 1Ah. Give those again at the start of the next piece.
    std::size_t prepare(const uint8_t* source, std::size_t size, bool ends, OutputBuffer& out);

    // After the whole source: CR LF after a last line that has none. False
    // when `out` can't hold it.
    bool finish(OutputBuffer& out);

    bool droppedByteOrderMark() const { return droppedByteOrderMark_; }
    bool droppedEndOfFileMark() const { return droppedEndOfFileMark_; }

  private:
    enum class Step : uint8_t { Done, Wait, Full };
    Step step(const uint8_t* source, std::size_t size, bool ends, std::size_t& at,
              OutputBuffer& out);
    Step character(const uint8_t* source, std::size_t size, bool ends, std::size_t& at,
                   OutputBuffer& out);
    // `next`: the reading of the Greek letter after it, or null.
    Step greekInWord(char32_t point, const Fold& own, const Fold* next, OutputBuffer& out);
    Step utf8Character(const uint8_t* source, std::size_t size, bool ends, std::size_t& at,
                       OutputBuffer& out);
    Step showCharacter(char32_t point, OutputBuffer& out);
    Step unshowable(Event event, OutputBuffer& out);
    Step folded(Event event, OutputBuffer& out);
    bool fits(const OutputBuffer& out, std::size_t count) const;
    void emitShown(OutputBuffer& out, const uint8_t* bytes, std::size_t count);
    void endLine(OutputBuffer& out);
    void tell(const Event& event) const;

    Options options_;
    Listener listener_;
    void* context_;
    Position position_;
    std::size_t outputColumn_ = 0;
    bool started_ = false;
    bool droppedByteOrderMark_ = false;
    bool droppedEndOfFileMark_ = false;
    // The last byte of the Greek letter just before, as read inside a word;
    // 0 when the character before is no Greek letter.
    uint8_t lastGreek_ = 0;
    uint8_t greekBefore_ = 0;
};

} // namespace preparation
