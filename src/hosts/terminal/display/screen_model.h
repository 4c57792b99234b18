// What the terminal shows, as far as the renderer knows it: its cells, where
// its cursor is, the look and character set it writes in, and its scroll
// region. Every string the renderer sends updates this model, so the next
// update needs to send only what differs.
#pragma once

#include "hosts/terminal/display/cell_mapping.h"

namespace terminal {

inline constexpr int gridRows = 25;
inline constexpr int gridColumns = 80;

struct Cursor {
    int row = 0;
    int column = 0;
    bool rowKnown = false;
    bool columnKnown = false; // not after the last column was written (a pending wrap)
};

struct TerminalState {
    int rows = 0; // the cells drawn: the terminal's, at most 25x80
    int columns = 0;
    int terminalRows = 0;
    int terminalColumns = 0;
    Cursor cursor;
    Look look;
    bool lookKnown = false;
    bool lineSet = false; // in the alternate character set
    bool regionKnown = false;
    int regionTop = 0;
    int regionBottom = 0;

    bool regionIsFull() const {
        return regionKnown && regionTop == 0 && regionBottom == terminalRows - 1;
    }
};

struct ScreenModel {
    TerminalState state;
    TerminalCell cells[gridRows][gridColumns];
};

// The picture an update brings the terminal to, in terminal rows.
struct Picture {
    int rows = 0;
    int columns = 0;
    TerminalCell cells[gridRows][gridColumns];
};

} // namespace terminal
