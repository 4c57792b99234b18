// The cost model's choices under real terminal types: each case is a cursor
// move, a look change or a line move the display must make by the cheapest
// of this terminal's strings, beside the choice a worse model would make and
// why that one is wrong (longer, or not doing the same on every terminal).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/renderer.h"
#include "hosts/terminal/display/row_painter.h"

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

// What a case takes away from its entry, to show the choice without it.
enum class Without { Tabs, BackTab, Repeat };

void takeAway(terminal::Capabilities& capabilities, Without what) {
    switch (what) {
    case Without::Tabs:
        capabilities.eightColumnTabs = false; // an entry without it#8
        break;
    case Without::BackTab:
        capabilities.backTab = {};
        break;
    case Without::Repeat:
        for (terminal::CapString& tail : capabilities.repeatTail) {
            tail = {};
        }
        break;
    }
}

struct TabCase {
    const char* name;
    const char* term;
    Cursor from;
    int column;
    Without without;
    const char* chosen;
    const char* chosenWithout;
};

void PrintTo(const TabCase& c, std::ostream* os) {
    *os << c.name;
}

// Along row 3, over cells that are already right: tab stops every 8 columns.
const TabCase tabCases[] = {
    {"three_stops_on_by_tabs",
     "xterm-256color",
     {3, 3, true, true},
     24,
     Without::Tabs,
     "\t\t\t",
     "\x1b[25G"},
    {"linux_to_a_stop_by_tabs",
     "linux",
     {3, 9, true, true},
     32,
     Without::Tabs,
     "\t\t\t",
     "\x1b[33G"},
    // From the margin a carriage return and tabs beat the column address.
    {"after_the_last_column_return_and_tab",
     "xterm-256color",
     {3, 0, true, false},
     8,
     Without::Tabs,
     "\r\t",
     "\x1b[9G"},
    {"back_to_the_stop_before_by_back_tab",
     "xterm-256color",
     {3, 53, true, true},
     48,
     Without::BackTab,
     "\x1b[Z",
     "\x1b[5D"},
    // Tabs to the stop and one step on: no shorter than the column address.
    {"past_a_stop_by_the_column_address",
     "xterm-256color",
     {3, 3, true, true},
     25,
     Without::Tabs,
     "\x1b[26G",
     "\x1b[26G"},
};

class TabChoice : public testing::TestWithParam<TabCase> {};

TEST_P(TabChoice, TabsWhereTheyAreShorterAndTheEntryHasThem) {
    const TabCase& c = GetParam();
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "without the capability" : "with it");
        auto capabilities = capabilitiesOf(c.term);
        ASSERT_TRUE(capabilities);
        if (taken) {
            takeAway(*capabilities, c.without);
        }
        const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
        const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
        const terminal::CursorMoves moves(*capabilities, mapping, looks);
        terminal::TerminalState state = stateOf(0, 24, c.from);
        Sent sent;
        moves.move(state, nullptr, 3, c.column, sent.out);
        EXPECT_EQ(spelled(sent.text()), spelled(taken ? c.chosenWithout : c.chosen));
        EXPECT_EQ(state.cursor.row, 3);
        EXPECT_EQ(state.cursor.column, c.column);
        EXPECT_EQ(moves.cost(stateOf(0, 24, c.from), nullptr, 3, c.column),
                  static_cast<int>(sent.text().size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TabChoice, testing::ValuesIn(tabCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct RepeatCase {
    const char* name;
    const char* term;
    int cursorColumn;
    const char* shown; // row 3 from column 0; the rest blank
    const char* wanted;
    const char* chosen;
    const char* chosenWithout;
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

const RepeatCase repeatCases[] = {
    {"a_rule_by_one_glyph_and_its_repeat", "xterm-256color", 10, "",
     "          ----------------------------------------", "-\x1b[39b",
     "----------------------------------------"},
    {"a_short_run_as_it_is", "xterm-256color", 10, "", "          -----", "-----", "-----"},
    // Blanks between words: a space repeated, shorter than erasing them and
    // moving over them.
    {"blanks_by_a_repeated_space", "xterm-256color", 10, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
     "xxxxxxxxxx                    yxxxxxxxxx", " \x1b[19by", "\x1b[20X\x1b[31Gy"},
    // The glyph just written starts the run: its tail alone follows.
    {"a_run_after_its_first_glyph", "xterm-256color", 4, "", "    ab========", "ab=\x1b[7b",
     "ab========"},
    // A glyph of several UTF-8 bytes (the frame's double line, CDh) is not
    // repeated: not every terminal that repeats repeats it.
    {"a_run_of_a_glyph_of_several_bytes_as_it_is", "xterm-256color", 10, "",
     "          \xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd",
     "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"
     "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90",
     "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"
     "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90"},
    // Past the last column but one the glyphs go out as they are.
    {"to_the_last_column", "xterm-256color", 70, "",
     "                                                                      ==========",
     "=\x1b[8b=", "=========="},
};

class RepeatChoice : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatChoice, RunsOfOneGlyphRepeatedWhereShorter) {
    const RepeatCase& c = GetParam();
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "without rep" : "with it");
        auto capabilities = capabilitiesOf(c.term);
        ASSERT_TRUE(capabilities);
        if (taken) {
            takeAway(*capabilities, Without::Repeat);
        }
        const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
        const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
        const terminal::CursorMoves moves(*capabilities, mapping, looks);
        const terminal::RowPainter painter(*capabilities, mapping, looks, moves);
        terminal::TerminalCell shown[80];
        terminal::TerminalCell wanted[80];
        for (int column = 0; column < 80; ++column) {
            const auto at = static_cast<std::size_t>(column);
            shown[column] = at < std::strlen(c.shown)
                                ? mapping.cellOf(pc::Cell{static_cast<uint8_t>(c.shown[at]), 0x07})
                                : terminal::defaultBlank;
            wanted[column] =
                at < std::strlen(c.wanted)
                    ? mapping.cellOf(pc::Cell{static_cast<uint8_t>(c.wanted[at]), 0x07})
                    : terminal::defaultBlank;
        }
        terminal::TerminalState state = stateOf(0, 24, {3, c.cursorColumn, true, true});
        Sent sent;
        painter.paint(state, shown, wanted, 3, sent.out);
        EXPECT_EQ(spelled(sent.text()), spelled(taken ? c.chosenWithout : c.chosen));
        for (int column = 0; column < 80; ++column) {
            EXPECT_TRUE(shown[column] == wanted[column]) << "column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RepeatChoice, testing::ValuesIn(repeatCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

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

// Glyphs written at once leave the cursor where as many written one by one
// leave it, at the right edge too, with and without automatic margins and
// the newline glitch.
TEST(CursorAdvance, ManyGlyphsAtOnceLeaveTheCursorWhereOneByOneWould) {
    auto capabilities = capabilitiesOf("xterm-256color");
    ASSERT_TRUE(capabilities);
    for (const auto& [margins, glitch] :
         std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {true, true}}) {
        capabilities->autoMargins = margins;
        capabilities->newlineGlitch = glitch;
        const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
        const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
        const terminal::CursorMoves moves(*capabilities, mapping, looks);
        for (const int column : {0, 70, 78, 79}) {
            for (const int count : {0, 1, 2, 9, 80}) {
                SCOPED_TRACE(testing::Message() << "am " << margins << " xenl " << glitch
                                                << " from " << column << " by " << count);
                terminal::TerminalState once = stateOf(0, 24, {3, column, true, true});
                terminal::TerminalState each = once;
                moves.advance(once, count);
                for (int i = 0; i < count; ++i) {
                    moves.advance(each);
                }
                EXPECT_EQ(once.cursor.columnKnown, each.cursor.columnKnown);
                EXPECT_EQ(once.cursor.rowKnown, each.cursor.rowKnown);
                EXPECT_EQ(once.cursor.row, each.cursor.row);
                if (each.cursor.columnKnown) {
                    EXPECT_EQ(once.cursor.column, each.cursor.column);
                }
            }
        }
    }
}

// The plans kept for looks weighed again are the plans weighed afresh: for
// looks that differ only in where they come from, in whether that is known,
// or in where they go, weighed in turns so that each pushes another out.
TEST(KeptLookPlans, AreThePlansWeighedAfresh) {
    auto capabilities = capabilitiesOf("xterm-256color");
    ASSERT_TRUE(capabilities);
    const terminal::LookChanges kept(*capabilities, ColourMode::Sixteen);
    using terminal::Look;
    const Look plain{};
    const Look red{4, 0, 0};
    const Look boldRed{4, 0, Look::bold};
    const Look blueOnGrey{1, 7, Look::underline};
    struct Weighing {
        Look from;
        bool known;
        Look to;
    };
    const std::vector<Weighing> weighings = {
        {plain, true, red},    {boldRed, true, red},    {plain, false, red},
        {red, true, boldRed},  {red, true, blueOnGrey}, {blueOnGrey, true, plain},
        {boldRed, false, red}, {plain, true, red},      {blueOnGrey, true, red},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Weighing& w : weighings) {
            terminal::TerminalState state = stateOf(0, 24, {3, 10, true, true}, w.from);
            state.lookKnown = w.known;
            const terminal::LookChanges fresh(*capabilities, ColourMode::Sixteen);
            Sent keptBytes;
            Sent freshBytes;
            terminal::TerminalState keptState = state;
            EXPECT_EQ(kept.cost(state, w.to), fresh.cost(state, w.to));
            kept.apply(keptState, w.to, keptBytes.out);
            fresh.apply(state, w.to, freshBytes.out);
            EXPECT_EQ(spelled(keptBytes.text()), spelled(freshBytes.text()))
                << "round " << round << " to " << int{w.to.foreground} << "/"
                << int{w.to.background} << "/" << int{w.to.flags};
        }
    }
}

// The move over one cell, kept for every column, is the shortest move over
// it from that column: a tab where the next column is a stop, else cuf1 or
// cuf 1.
TEST(CursorMoveChoice, TheMoveOverOneCellIsKeptForEveryColumn) {
    for (const char* term : {"xterm-256color", "linux"}) {
        auto capabilities = capabilitiesOf(term);
        if (!capabilities) {
            continue;
        }
        const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
        const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
        const terminal::CursorMoves moves(*capabilities, mapping, looks);
        for (int column = 0; column < 80; ++column) {
            EXPECT_EQ(moves.stepRightCost(column), moves.rightCost(column, column + 1))
                << term << " column " << column;
        }
        EXPECT_EQ(moves.stepRightCost(7), capabilities->tabForward.length) << term;
    }
}

// On a terminal larger than the screen the cursor may stand, and go, past
// the counts the straight moves are kept for: those are worked out instead.
TEST(CursorMoveChoice, MovesPastTheScreensSizeOnALargerTerminal) {
    auto capabilities = capabilitiesOf("xterm-256color");
    ASSERT_TRUE(capabilities);
    const CellMapping mapping(ColourMode::Monochrome, Charset::Utf8, *capabilities);
    const terminal::LookChanges looks(*capabilities, ColourMode::Monochrome);
    const terminal::CursorMoves moves(*capabilities, mapping, looks);
    struct Far {
        Cursor from;
        int row;
        int column;
        const char* chosen;
    };
    for (const Far& far : {Far{{49, 120, true, true}, 10, 5, "\x1b[11;6H"},
                           Far{{3, 0, true, true}, 3, 100, "\x1b[4;101H"},
                           Far{{40, 3, true, true}, 48, 3, "\x1b[8B"}}) {
        terminal::TerminalState state = stateOf(0, 49, far.from);
        state.terminalRows = 50;
        state.terminalColumns = 132;
        const int cost = moves.cost(state, nullptr, far.row, far.column);
        Sent sent;
        moves.move(state, nullptr, far.row, far.column, sent.out);
        EXPECT_EQ(spelled(sent.text()), spelled(far.chosen));
        EXPECT_EQ(cost, static_cast<int>(sent.text().size()));
        EXPECT_EQ(state.cursor.row, far.row);
        EXPECT_EQ(state.cursor.column, far.column);
    }
}

} // namespace
