// A plain text laid out for the reader's window: a paragraph with a line
// wider than the window is wrapped again at word boundaries, keeping its
// indentation and a list item's hanging indentation; every paragraph that
// fits stays exactly as it stands, and lines that look preformatted (column
// gaps, box or line-drawing characters, ASCII art, code, rules) are never
// joined or broken, but where they would pass the reach of the sideways
// shift. Only white space and line breaks change. No heap: the whole source
// in, the laid-out text (in the source's coding, LF line ends where lines
// were made) into a buffer of the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preparation/line_builder.h"

namespace preparation {

struct LayoutReport {
    std::size_t wrappedLines = 0; // lines wider than the width, wrapped again
    std::size_t brokenLines = 0;  // lines broken where they passed the reach
};

// Told of each line of the source (numbered from 1) broken at the reach, and
// how many columns it took.
using BrokenLineListener = void (*)(void* context, std::size_t line, std::size_t columns);

// Lays out `source` into `out`; false when `out` can't hold it (`out.full`).
bool layOutPlain(const uint8_t* source, std::size_t size, const LayoutOptions& options,
                 OutputBuffer& out, LayoutReport& report, BrokenLineListener listener = nullptr,
                 void* context = nullptr);

// The widest line of `source` in columns, tabs expanded.
std::size_t widestLine(const uint8_t* source, std::size_t size, const LayoutOptions& options);

} // namespace preparation
