// Lines for the reader's window, built a piece of text at a time: words are
// wrapped at the window's width, a word wider than the window stays whole,
// and only a line that would pass the reach of the sideways shift is broken.
// The plain layout and the Markdown renderer both write through it; the
// width, the reach and the line prefixes (indentation, list markers, quote
// bars) are parameters. No heap: the line is held in a fixed buffer and each
// finished line goes to the caller's OutputBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preparation/preparer.h"

namespace preparation {

// The window shows 72 columns of a line (screen columns 4-75: the first and
// last columns of the text region, 3 and 76, stay blank); the sideways shift
// reaches 148.
inline constexpr uint16_t windowWidth = 72;
inline constexpr uint16_t shiftReach = 148;

struct LayoutOptions {
    Coding from = Coding::Utf8;
    uint16_t width = windowWidth; // where text is wrapped
    uint16_t reach = shiftReach;  // the widest line that can be shown whole
    uint8_t tabSize = defaultTabSize;
};

// Bytes in the source's coding.
struct Span {
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

// The columns one character takes in the window once folded: a character
// with a glyph of its own one, a fold as many as its bytes (an ellipsis three),
// a combining mark none; a control character none (tabs are counted apart).
std::size_t columnsOf(char32_t point);
std::size_t columnsOfByte(uint8_t code); // a code page 437 byte

// One character of `bytes` from `at` in the layout's coding: its length in
// bytes (at least 1) and the columns it takes; `point` is the character
// (the byte itself for code page 437; 0xFFFD for bytes that are no UTF-8).
struct Character {
    char32_t point = 0;
    std::size_t length = 1;
    std::size_t columns = 1;
};
Character characterAt(Coding from, const uint8_t* bytes, std::size_t size, std::size_t at);

// The columns `bytes` take from column `start`, tabs to the next stop.
std::size_t columnsOfText(const LayoutOptions& options, Span bytes, std::size_t start = 0);

class LineBuilder {
  public:
    LineBuilder(const LayoutOptions& options, OutputBuffer& out) : options_(options), out_(out) {}

    // What each line begins with: `first` on the next line started, `rest` on
    // the lines after it, until set again. The bytes must last as long as
    // they are in use.
    void setPrefix(Span first, Span rest);

    // Text to wrap: a space or tab is a place to break (a run of them becomes
    // one space, none at a line's start or end); other characters join the
    // word they are in, across calls.
    void text(const uint8_t* bytes, std::size_t size);
    void text(const char* characters);
    // A place to break, as a space in the text is.
    void space();
    // Ends the line here; the next starts with the rest prefix, even when
    // nothing follows on it.
    void lineBreak();
    // Ends the line being built, if one has begun.
    void endLine();
    // A line of its own that is never wrapped or joined: `bytes` after the
    // prefix, as they stand; broken only where it passes the reach.
    void verbatim(Span bytes);
    // An empty line; with a prefix (a quote's bar) that, without its
    // trailing spaces.
    void blankLine();

    // The widest line written since the last call of resetWidest, in columns.
    std::size_t widest() const { return widest_; }
    void resetWidest() { widest_ = 0; }
    // Columns of the line being built so far, prefix included.
    std::size_t column() const { return columns_; }
    bool lineOpen() const { return open_; }
    // Lines broken because they would have passed the reach.
    std::size_t brokenLines() const { return broken_; }
    // Lines written so far.
    std::size_t lines() const { return lines_; }
    const LayoutOptions& options() const { return options_; }

  private:
    static constexpr std::size_t lineCapacity = 1024;

    void begin();
    void add(const uint8_t* bytes, std::size_t length, std::size_t columns);
    void addPrefix(Span prefix);
    void wrap();
    void emit(std::size_t end);
    void write(const uint8_t* bytes, std::size_t count);

    LayoutOptions options_;
    OutputBuffer& out_;
    Span first_;
    Span rest_;
    bool firstUsed_ = false;
    uint8_t line_[lineCapacity];
    std::size_t size_ = 0;
    std::size_t columns_ = 0;
    std::size_t prefixSize_ = 0; // where the line's text starts
    bool open_ = false;
    bool pendingSpace_ = false;
    // The last place to break: the text before it ends at `breakAt_`, the
    // word after it starts at `wordAt_` (0: none on this line).
    std::size_t breakAt_ = 0;
    std::size_t wordAt_ = 0;
    std::size_t widest_ = 0;
    std::size_t broken_ = 0;
    std::size_t lines_ = 0;
};

} // namespace preparation
