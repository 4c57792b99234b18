// A text the page's query string names, prepared as `reader FILE` prepares a
// FILE in a terminal when it is a modern text (UTF-8 with a character beyond
// ASCII, tabs, or a line wider than the window, which is laid out for the
// window first): through the shared preparation, '?' for what nothing folds. Freestanding, like the
// preparation itself: it runs in a module of its own that the page loads only for such a text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace web {

// Whether `bytes` are a modern text: UTF-8 throughout, with a character
// beyond ASCII, a tab or a line wider than the window. When `cutShort` (they are only the start of
// the text) a character cut by their end counts as whole.
bool isModernText(const uint8_t* bytes, std::size_t size, bool cutShort);

struct PreparedText {
    std::size_t size = 0;
    // The text goes on past what `out` holds, or the source was cut short.
    bool cut = false;
};

// Prepares the `size` bytes of `source` (only the start of a longer text
// when `sourceCut`) into the `capacity` bytes of `out`.
PreparedText prepareText(const uint8_t* source, std::size_t size, bool sourceCut, uint8_t* out,
                         std::size_t capacity);

} // namespace web
