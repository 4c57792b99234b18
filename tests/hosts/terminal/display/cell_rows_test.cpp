// Rows reached by index: a move or a reordering changes which cells each row
// shows exactly as copying the cells would, and never lets two rows share
// their cells.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "hosts/terminal/display/screen_model.h"

namespace {

using terminal::CellRows;
using terminal::gridColumns;
using terminal::gridRows;
using terminal::TerminalCell;

// Each row's cells name the row: its number in every cell's glyph.
void number(CellRows& rows) {
    for (int row = 0; row < gridRows; ++row) {
        for (int column = 0; column < gridColumns; ++column) {
            rows[row][column] = TerminalCell{static_cast<uint8_t>(row), {}};
        }
    }
}

// Which numbered row each row shows now, if every cell agrees (else -1).
std::vector<int> shown(const CellRows& rows) {
    std::vector<int> numbers;
    for (int row = 0; row < gridRows; ++row) {
        int name = rows[row][0].glyph;
        for (int column = 1; column < gridColumns; ++column) {
            name = rows[row][column].glyph == rows[row][0].glyph ? name : -1;
        }
        numbers.push_back(name);
    }
    return numbers;
}

void expectDistinctStorage(const CellRows& rows) {
    std::set<const TerminalCell*> seen;
    for (int row = 0; row < gridRows; ++row) {
        EXPECT_TRUE(seen.insert(rows[row]).second) << "row " << row << " shares its cells";
    }
}

struct Rotation {
    int top;
    int bottom;
    int count;
};

TEST(CellRows, RotationMovesRowsAsCopyingWould) {
    const Rotation cases[] = {
        {3, 21, 1},  {3, 21, -1}, {3, 21, 3},  {3, 21, -2}, {0, 24, 1},
        {0, 24, -1}, {0, 24, 24}, {10, 11, 1}, {24, 24, 0},
    };
    for (const Rotation& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rows " << c.top << "-" << c.bottom << " by " << c.count);
        CellRows rows;
        number(rows);
        rows.rotate(c.top, c.bottom, c.count);
        std::vector<int> expected;
        const int size = c.bottom - c.top + 1;
        for (int row = 0; row < gridRows; ++row) {
            const bool inside = row >= c.top && row <= c.bottom;
            // Inside, the rows that leave come in at the other end.
            expected.push_back(inside ? c.top + ((row - c.top + c.count) % size + size) % size
                                      : row);
        }
        EXPECT_EQ(shown(rows), expected);
        expectDistinctStorage(rows);
    }
}

struct Reordering {
    const char* name;
    int rows;
    std::vector<int> from; // for the first rows; the rest are -1
    std::vector<int> kept; // from as reorder() leaves it
};

TEST(CellRows, ReorderingTakesEachSourceOnce) {
    const Reordering cases[] = {
        {"nothing moves", 25, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"a window scrolled up", 25, {0, 1, 2, 4, 5, 6, -1, 7}, {0, 1, 2, 4, 5, 6, -1, 7}},
        {"a window scrolled down", 25, {0, -1, 1, 2, 3}, {0, -1, 1, 2, 3}},
        {"a source taken twice", 25, {5, 5, 1, 5}, {5, -1, 1, -1}},
        {"24 rows shown, a source past them", 24, {24, 0, 1}, {24, 0, 1}},
        {"every row anew", 25, {}, {}},
    };
    for (const Reordering& c : cases) {
        SCOPED_TRACE(c.name);
        CellRows rows;
        number(rows);
        int from[gridRows];
        for (int row = 0; row < gridRows; ++row) {
            from[row] =
                row < static_cast<int>(c.from.size()) ? c.from[static_cast<std::size_t>(row)] : -1;
        }
        rows.reorder(from, c.rows);
        const std::vector<int> numbers = shown(rows);
        for (int row = 0; row < c.rows; ++row) {
            const int kept =
                row < static_cast<int>(c.kept.size()) ? c.kept[static_cast<std::size_t>(row)] : -1;
            EXPECT_EQ(from[row], kept) << "row " << row;
            if (kept >= 0) {
                EXPECT_EQ(numbers[static_cast<std::size_t>(row)], kept) << "row " << row;
            }
        }
        expectDistinctStorage(rows);
    }
}

TEST(CellRows, ACopyHasCellsOfItsOwn) {
    CellRows rows;
    number(rows);
    rows.rotate(3, 21, 1);
    CellRows copy = rows;
    copy[5][0] = TerminalCell{'x', {}};
    EXPECT_EQ(rows[5][0].glyph, 6);
    EXPECT_EQ(shown(copy)[6], 7);
}

} // namespace
