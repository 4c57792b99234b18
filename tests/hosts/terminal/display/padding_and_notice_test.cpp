// Padding: the "$<n>" marks acted on as a curses screen acts on them, and none
// left in any string the display sends under the entries that carry them.
// The notice of the size needed: broken at word boundaries inside the width,
// naming both sizes, down to 20x5.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display_fixture.h"
#include "hosts/terminal/display/padding.h"
#include "hosts/terminal/display/size_notice.h"

namespace {

using display_test::capabilitiesOf;
using display_test::spelled;
using terminal::PaddingRules;

struct PaddingCase {
    const char* name;
    const char* raw;
    int affectedLines;
    PaddingRules rules;
    // A std::string and not a C string, since the usual pad character is NUL and a C string would
    // end at the first one.
    std::string expected;
};

void PrintTo(const PaddingCase& c, std::ostream* os) {
    *os << c.name;
}

// With flow control on, a plain delay such as "$<50>" is dropped and no pad characters are sent;
// only a mandatory one, marked with "/", still produces them.
constexpr PaddingRules flowControl{true, 0, 38400, false, '\0'};
// A line of 9600 baud without flow control, padding from 9600 up: 5 ms take
// 5 pad characters (9 bits a character).
constexpr PaddingRules slowLine{false, 9600, 9600, false, '\0'};

// The pad counts follow from delay times line speed at 9 bits a character, rounded down. 5 ms at
// 9600 baud is 5.33, so 5; "$<2*>" over 3 affected lines is 6 ms, 6.4, so 6; the mandatory 10 ms
// at 9000 baud is exactly 10. A line slower than the rate padding starts from (9600 below 19200)
// gets none.
const PaddingCase paddingCases[] = {
    {"flow_control_needs_no_delay", "\x1b[H\x1b[J$<50>", 1, flowControl, "\x1b[H\x1b[J"},
    {"a_slow_line_gets_pad_characters", "\x1b[A$<5>", 1, slowLine,
     std::string("\x1b[A") + std::string(5, '\0')},
    {"a_faster_padding_rate_than_the_line_needs_none", "\x1b[A$<5>", 1,
     PaddingRules{false, 19200, 9600, false, '\0'}, "\x1b[A"},
    {"proportional_delay_for_each_line", "\x1b[L$<2*>", 3, slowLine,
     std::string("\x1b[L") + std::string(6, '\0')},
    {"a_mandatory_delay_even_with_flow_control", "\x1b[?5h$<10/>\x1b[?5l", 1,
     PaddingRules{true, 0, 9000, false, '\0'},
     std::string("\x1b[?5h") + std::string(10, '\0') + "\x1b[?5l"},
    {"the_entry_s_own_pad_character", "\x1b[B$<5>", 1, PaddingRules{false, 9600, 9600, false, '*'},
     "\x1b[B*****"},
    {"a_dollar_that_is_no_delay_is_text", "cost $5 and $<x>", 1, slowLine, "cost $5 and $<x>"},
};

class Padding : public testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, ActsOnTheDelayAndLeavesNoMark) {
    const PaddingCase& c = GetParam();
    char out[128];
    // The result is read by the returned length, because pad bytes of NUL may stand inside it or
    // at its end.
    const std::size_t length =
        terminal::applyPadding(c.raw, c.affectedLines, c.rules, out, sizeof out);
    EXPECT_EQ(spelled(std::string(out, length)), spelled(c.expected));
}

// The case names become test names, which GoogleTest limits to letters, digits and underscores and
// wants unique within the suite.
INSTANTIATE_TEST_SUITE_P(Rules, Padding, testing::ValuesIn(paddingCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Entries whose strings carry padding marks: none reaches the terminal.
TEST(Padding, NoMarkInAnyStringTheDisplaySends) {
    // A terminal type that the database lacks is passed over, so the test runs on machines with a
    // small database.
    for (const char* term : {"vt100", "vt220", "xterm-mono", "linux", "ansi", "xterm"}) {
        auto capabilities = capabilitiesOf(term);
        if (!capabilities) {
            continue;
        }
        const terminal::Capabilities& c = *capabilities;
        const terminal::CapString strings[] = {c.carriageReturn, c.cursorUp,
                                               c.cursorRight,    c.clear,
                                               c.clearToEnd,     c.exitAttributes,
                                               c.bold,           c.blink,
                                               c.reverse,        c.underline,
                                               c.exitUnderline,  c.enterLineSet,
                                               c.exitLineSet,    c.scrollReverse,
                                               c.beep,           c.right[5],
                                               c.left[5],        c.up[3],
                                               c.down[3],        c.deleteLines[1],
                                               c.insertLines[1], c.eraseCharacters[10]};
        for (const terminal::CapString& string : strings) {
            const std::string text(c.text(string), string.length);
            EXPECT_EQ(text.find("$<"), std::string::npos) << term << ": " << spelled(text);
        }
        char buffer[64];
        const std::string cup(buffer, c.formatCup(10, 20, buffer, sizeof buffer));
        EXPECT_EQ(cup.find("$<"), std::string::npos) << term << ": " << spelled(cup);
        // An empty result would pass the search for a mark above without proving anything, so the
        // address must also have some bytes.
        EXPECT_FALSE(cup.empty()) << term;
    }
}

// Lines are joined with one space, so a phrase broken across lines, such as "80 columns and" and
// "24 rows", is found whole. An empty line, or one with a space at its edge, shows up as two
// spaces in a row.
std::string joined(const terminal::SizeNotice& notice) {
    std::string text;
    for (int line = 0; line < notice.count; ++line) {
        text += (line > 0 ? " " : "") + std::string(notice.lines[line]);
    }
    return text;
}

TEST(SizeNotice, FitsAndNamesBothSizesDownTo20x5) {
    // Each size is too small in at least one direction: 79x24 lacks one column, 80x23 one row, and
    // 200x3 is wide but low. At 20x5 there are only 100 cells, fewer than the 108 characters of
    // the full wording, so this test asks for the two sizes and not for the whole text.
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{
             {79, 24}, {80, 23}, {60, 20}, {40, 10}, {30, 6}, {20, 5}, {25, 5}, {200, 3}}) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        const terminal::SizeNotice notice = terminal::layOutSizeNotice(columns, rows);
        EXPECT_LE(notice.count, rows);
        const std::string text = joined(notice);
        EXPECT_NE(text.find("80 columns and 24 rows"), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(columns) + " by " + std::to_string(rows)),
                  std::string::npos)
            << text;
        for (int line = 0; line < notice.count; ++line) {
            const std::string shown = notice.lines[line];
            // Lines stop at 80 characters even on a wider terminal: at 200 columns the limit is
            // still 80.
            EXPECT_LE(shown.size(), static_cast<std::size_t>(columns < 80 ? columns : 80)) << shown;
            // The test for an empty line comes first, since front() and back() need at least one
            // character.
            EXPECT_FALSE(shown.empty() || shown.front() == ' ' || shown.back() == ' ') << shown;
        }
        // Words kept whole: the lines are the text's words, in order.
        EXPECT_EQ(text.find("  "), std::string::npos) << text;
    }
}

TEST(SizeNotice, TheFullWordingWhereItFits) {
    const terminal::SizeNotice notice = terminal::layOutSizeNotice(60, 20);
    EXPECT_EQ(joined(notice), "The reader needs a terminal of at least 80 columns and 24 rows; "
                              "this one is 60 by 20. Please make it larger.");
}

TEST(SizeNotice, AWordWiderThanTheTerminalIsCutNotLost) {
    // "columns" has seven letters and cannot fit in five columns, so it has to be split between
    // lines.
    const terminal::SizeNotice notice = terminal::layOutSizeNotice(5, 20);
    std::string text;
    for (int line = 0; line < notice.count; ++line) {
        EXPECT_LE(std::string(notice.lines[line]).size(), 5u);
        // The pieces are put together without a space, unlike in joined(), so that a split word
        // becomes whole again. The break between "80" and "columns" then leaves no space either,
        // which is why "80columns" is looked for.
        text += notice.lines[line];
    }
    EXPECT_NE(text.find("80columns"), std::string::npos) << text;
}

} // namespace
