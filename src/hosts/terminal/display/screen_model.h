// What the terminal shows, as far as the renderer knows it: its cells, where
// its cursor is, the look and character set it writes in, and its scroll
// region. Every string the renderer sends updates this model, so the next
// update needs to send only what differs.
#pragma once

#include <algorithm>
#include <cstdint>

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

// 25 rows of 80 cells, each reached through an index of its own, read and
// written as rows[row][column] like a plain array: rows that move move their
// indices, not their cells.
class CellRows {
  public:
    CellRows() {
        for (int row = 0; row < gridRows; ++row) {
            order_[row] = static_cast<uint8_t>(row);
        }
    }
    TerminalCell* operator[](int row) { return store_[order_[row]]; }
    const TerminalCell* operator[](int row) const { return store_[order_[row]]; }

    void fill(TerminalCell cell) {
        for (auto& row : store_) {
            std::fill(std::begin(row), std::end(row), cell);
        }
    }
    // Rows [top, bottom] take the rows `count` further down (up when
    // negative); the rows opened at the other end take the cells of the rows
    // that left, to be written over.
    void rotate(int top, int bottom, int count) {
        uint8_t* first = order_ + top;
        uint8_t* end = order_ + bottom + 1;
        std::rotate(first, count > 0 ? first + count : end + count, end);
    }
    // Row `row` of the first `rows` takes the cells row from[row] holds, or
    // cells to be written over where from[row] is negative. A row whose
    // source an earlier row took is given cells to write over too: its
    // from[row] becomes -1.
    void reorder(int* from, int rows);

  private:
    uint8_t order_[gridRows];
    TerminalCell store_[gridRows][gridColumns];
};

inline void CellRows::reorder(int* from, int rows) {
    uint8_t order[gridRows];
    bool taken[gridRows] = {};
    for (int row = 0; row < rows; ++row) {
        if (from[row] >= 0 && !taken[from[row]]) {
            taken[from[row]] = true;
            order[row] = order_[from[row]];
        } else {
            from[row] = -1;
        }
    }
    int spare = 0;
    for (int row = 0; row < gridRows; ++row) {
        if (row >= rows || from[row] < 0) {
            while (taken[spare]) {
                ++spare;
            }
            taken[spare] = true;
            order[row] = order_[spare];
        }
    }
    std::copy(std::begin(order), std::end(order), order_);
}

struct ScreenModel {
    TerminalState state;
    CellRows cells;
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
    CellRows cells;
    // The row of the last picture whose cells the host knows this row to
    // hold (-1: not known): rows the renderer need not compare again while
    // the terminal still shows that picture.
    int8_t lastRow[gridRows];
    // Where the host knows how its video came from the last picture's: the
    // lines the video itself moved (count 0: none), the search for a row
    // move starting from there.
    bool linesKnown = false;
    RowMove lines;

    Picture() { forgetLastRows(); }
    void forgetLastRows() { std::fill(std::begin(lastRow), std::end(lastRow), int8_t{-1}); }
    // Whether row `row` holds the cells row `last` of the last picture held.
    bool heldAt(int row, int last) const { return lastRow[row] == last; }
};

} // namespace terminal
