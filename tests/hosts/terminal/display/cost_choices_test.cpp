// The cost model's choices under real terminal types: each case is a cursor
// move, a look change or a line move the display must make by the cheapest
// of this terminal's strings, beside the choice a worse model would make and
// why that one is wrong (longer, or not doing the same on every terminal).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/renderer.h"

namespace {

using display_test::capabilitiesOf;
using display_test::Sent;
using display_test::spelled;
using display_test::stateOf;
using terminal::CellMapping;
using terminal::Charset;
using terminal::ColourMode;
using terminal::Cursor;

struct MoveCase {
    const char* name;
    const char* term;
    int regionTop, regionBottom;
    Cursor from;
    int row, column;
    const char* chosen;
    const char* wrong; // what a worse model sends
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

// The window's rows (3-21) are the scroll region once a line move has set it;
// the cursor waits at row 22, column 3.
const MoveCase moveCases[] = {
    {"up_into_the_region_by_cursor_up",
     "xterm-256color",
     3,
     21,
     {22, 3, true, true},
     21,
     3,
     "\x1b[A",
     "\x1b[22;4H"},
    {"screen_cursor_up_is_its_two_byte_reverse_index",
     "screen",
     3,
     21,
     {22, 3, true, true},
     21,
     3,
     "\x1bM",
     "\x1b[A"},
    // A line feed at the region's bottom would scroll the window.
    {"down_out_of_the_region_by_address_never_a_line_feed",
     "xterm-256color",
     3,
     21,
     {21, 10, true, true},
     22,
     3,
     "\x1b[23;4H",
     "\n\x1b[4G"},
    {"next_row_by_line_feed_and_column",
     "xterm-256color",
     0,
     24,
     {5, 40, true, true},
     6,
     4,
     "\n\x1b[5G",
     "\x1b[7;5H"},
    // vt100 has no column address; its cup carries a padding mark.
    {"vt100_back_along_the_row_by_counted_left",
     "vt100",
     0,
     24,
     {5, 40, true, true},
     5,
     4,
     "\x1b[36D",
     "\x1b[6;5H$<5>"},
    // After the last column the column is not known: backspace would land
    // on column 78 on some terminals and 79 on others.
    {"after_the_last_column_carriage_return",
     "linux",
     0,
     24,
     {3, 0, true, false},
     3,
     0,
     "\r",
     "\x1b[79D"},
    {"home_by_its_own_string",
     "xterm-256color",
     0,
     24,
     {12, 40, true, true},
     0,
     0,
     "\x1b[H",
     "\x1b[1;1H"},
};

class CursorMoveChoice : public testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoveChoice, TakesTheCheapestSafeString) {
    const MoveCase& c = GetParam();
    auto capabilities = capabilitiesOf(c.term);
    if (!capabilities) {
        GTEST_SKIP() << c.term << " is not in the terminal database";
    }
    const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
    const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
    const terminal::CursorMoves moves(*capabilities, mapping, looks);
    terminal::TerminalState state = stateOf(c.regionTop, c.regionBottom, c.from);
    Sent sent;
    moves.move(state, nullptr, c.row, c.column, sent.out);
    EXPECT_EQ(spelled(sent.text()), spelled(c.chosen)) << "a worse choice: " << spelled(c.wrong);
    EXPECT_NE(sent.text(), c.wrong);
    EXPECT_EQ(state.cursor.row, c.row);
    EXPECT_EQ(state.cursor.column, c.column);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorMoveChoice, testing::ValuesIn(moveCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CursorMoveChoice, CellsInTheCurrentLookAreWrittenAgainForAShortWayRight) {
    auto capabilities = capabilitiesOf("xterm-256color");
    ASSERT_TRUE(capabilities);
    const CellMapping mapping(ColourMode::Sixteen, Charset::Utf8, *capabilities);
    const terminal::LookChanges looks(*capabilities, ColourMode::Sixteen);
    const terminal::CursorMoves moves(*capabilities, mapping, looks);
    terminal::TerminalCell row[80];
    for (int column = 0; column < 80; ++column) {
        row[column] = mapping.cellOf(pc::Cell{static_cast<uint8_t>('a' + column % 26), 0x0A});
    }
    terminal::TerminalState state = stateOf(0, 24, {3, 10, true, true}, mapping.lookOf(0x0A));
    Sent sent;
    moves.move(state, row, 3, 12, sent.out);
    EXPECT_EQ(sent.text(), "kl") << "rather than \\e[2C, two bytes more";
}

struct LookCase {
    const char* name;
    const char* term;
    ColourMode colours;
    uint8_t from, to; // PC attributes
    const char* chosen;
    const char* wrong;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

const LookCase lookCases[] = {
    // Both are bold on eight colours (bright white and bright green): only
    // the colours change, no reset.
    {"eight_colours_keep_bold_and_set_two_colours", "xterm", ColourMode::Eight, 0x1F, 0x0A,
     "\x1b[32m\x1b[40m", "\x1b(B\x1b[m\x1b[1m\x1b[32m\x1b[40m"},
    {"sixteen_colours_bright_by_colour_number", "xterm-256color", ColourMode::Sixteen, 0x1F, 0x0A,
     "\x1b[92m\x1b[40m", "\x1b[1m\x1b[32m\x1b[40m"},
    // 07h is the terminal's own colours: the reset is shorter than op.
    {"back_to_the_normal_look_by_reset", "xterm-256color", ColourMode::Sixteen, 0x0A, 0x07,
     "\x1b(B\x1b[m", "\x1b[39;49m"},
    {"only_the_background", "linux", ColourMode::Eight, 0x1F, 0x4F, "\x1b[41m",
     "\x1b[m\x0f\x1b[1m\x1b[37m\x1b[41m"},
    // The monochrome underline (01h) ends by rmul where that ends only it;
    // vt100's rmul ends every attribute, so there it is the reset.
    {"underline_off_by_rmul", "xterm-256color", ColourMode::Monochrome, 0x01, 0x07, "\x1b[24m",
     "\x1b(B\x1b[m"},
    {"vt100_reverse_off_by_reset_padding_acted_on", "vt100", ColourMode::Monochrome, 0x70, 0x07,
     "\x1b[m\x0f", "\x1b[m\x0f$<2>"},
};

class LookChoice : public testing::TestWithParam<LookCase> {};

TEST_P(LookChoice, SendsOnlyWhatChanges) {
    const LookCase& c = GetParam();
    auto capabilities = capabilitiesOf(c.term);
    if (!capabilities) {
        GTEST_SKIP() << c.term << " is not in the terminal database";
    }
    const CellMapping mapping(c.colours, Charset::Utf8, *capabilities);
    const terminal::LookChanges looks(*capabilities, c.colours);
    terminal::TerminalState state = stateOf(0, 24, {0, 0, true, true}, mapping.lookOf(c.from));
    Sent sent;
    looks.apply(state, mapping.lookOf(c.to), sent.out);
    EXPECT_EQ(spelled(sent.text()), spelled(c.chosen)) << "a worse choice: " << spelled(c.wrong);
    EXPECT_LT(sent.text().size(), std::string(c.wrong).size());
}

INSTANTIATE_TEST_SUITE_P(Terminals, LookChoice, testing::ValuesIn(lookCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
