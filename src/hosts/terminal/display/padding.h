// The "$<n>" delays in terminfo strings, acted on as a curses screen acts on
// them: a delay marked mandatory ("$<n/>") always, the others only on a line
// without flow control that is at least as fast as the entry's padding baud
// rate; "*" multiplies by the lines affected. A delay is sent as pad
// characters (the time the line takes to send one); the marks themselves
// never reach the terminal.
#pragma once

#include <cstddef>

namespace terminal {

struct PaddingRules {
    bool flowControl = true;     // xon: the terminal holds the line itself
    int paddingBaudRate = 0;     // pb: below this speed no padding is needed; 0: none at all
    int lineBaudRate = 0;        // the line's output speed
    bool noPadCharacter = false; // npc: the terminal has no pad character
    char padCharacter = '\0';
};

// The line speed of a terminal's output, in bits per second (0 when unknown).
int lineBaudRate(int descriptor);

// `raw` with its delays acted on, into `out`; the length, or 0 when it does
// not fit in `room`.
std::size_t applyPadding(const char* raw, int affectedLines, const PaddingRules& rules, char* out,
                         std::size_t room);

} // namespace terminal
