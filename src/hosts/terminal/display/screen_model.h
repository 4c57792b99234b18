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

// Terminal rows [top, bottom], whose contents move `count` rows up (down
// when negative); the rows they leave are filled with blanks.
struct RowMove {
    int top = 0;
    int bottom = 0;
    int count = 0;
};

// The picture an update brings the terminal to, in terminal rows.
struct Picture {
    int rows = 0;
    int columns = 0;
    TerminalCell cells[gridRows][gridColumns];
    // The rows the host knows to hold the cells this row of the last
    // picture held: rows the renderer need not compare again while the
    // terminal still shows that picture.
    bool kept[gridRows] = {};
    // Where the host knows how its video came from the last picture's: the
    // lines the video itself moved (count 0: none), the search for a row
    // move starting from there.
    bool linesKnown = false;
    RowMove lines;
};

} // namespace terminal
