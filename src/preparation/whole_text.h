// A text held whole in memory, judged and then prepared in one pass each:
// how the hosts that read a FILE into memory (the web page, the Windows
// console) show it as reader-config would prepare it. A UTF-8 text with a
// character beyond ASCII or a tab is prepared; one with a line wider than the
// window is laid out for the window first (the plain layout: Markdown needs
// a parser these hosts do not have). Any other text is shown as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace preparation {

struct WholeTextJudgement {
    bool prepare = false; // the text is to be prepared
    bool layOut = false;  // ... laid out first: a line is wider than the window
};

// Judges `size` bytes from a text's start; `cutShort` when they stop before
// its end, so that a character cut there counts as whole.
WholeTextJudgement judgeWholeText(const uint8_t* bytes, std::size_t size, bool cutShort);

// Prepares `source` into `into` (up to `capacity` bytes of whole
// characters), laid out first into `scratch` where `judgement` says so (as
// it stands when `scratch` can't hold the laid-out text). `whole`: the
// source is the whole text, so its last line gets its line end. Returns the
// bytes written; `full` set when the prepared text goes on past them.
std::size_t prepareWholeText(const uint8_t* source, std::size_t size, bool whole,
                             WholeTextJudgement judgement, uint8_t* scratch,
                             std::size_t scratchCapacity, uint8_t* into, std::size_t capacity,
                             bool& full);

} // namespace preparation
