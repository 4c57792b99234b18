// The PC rows a terminal shows: every row on 25 rows or more, all but the
// blank margin row 22 on 24, and the rows below it one row higher.
#include <gtest/gtest.h>

#include "hosts/terminal/shown_rows.h"

namespace {

using terminal::ShownRows;

struct RowCase {
    int terminalRows;
    int pcRow;
    int terminalRow; // -1: not shown
};

const RowCase rowCases[] = {
    {25, 0, 0}, {25, 21, 21}, {25, 22, 22}, {25, 24, 24}, {60, 24, 24},
    {24, 0, 0}, {24, 21, 21}, {24, 22, -1}, {24, 23, 22}, {24, 24, 23},
};

TEST(ShownRows, MapsPcRowsToTerminalRowsAndBack) {
    for (const RowCase& c : rowCases) {
        const ShownRows shown(c.terminalRows);
        SCOPED_TRACE(testing::Message() << c.terminalRows << " rows, PC row " << c.pcRow);
        EXPECT_EQ(shown.terminalRowOf(c.pcRow), c.terminalRow);
        if (c.terminalRow >= 0) {
            EXPECT_EQ(shown.pcRowOf(c.terminalRow), c.pcRow);
        }
    }
    EXPECT_EQ(ShownRows(24).count(), 24);
    EXPECT_EQ(ShownRows(25).count(), 25);
    EXPECT_EQ(ShownRows(80).count(), 25);
}

} // namespace
