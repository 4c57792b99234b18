// The window scrolled by a line, under terminal types with different ways of
// moving rows: the renderer moves the rows with the terminal (the scroll
// region set once and kept, or line deletes and inserts where there is no
// region) and draws only the row that came in, never all nineteen again.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "display_fixture.h"
#include "hosts/terminal/renderer.h"

namespace {

using display_test::capabilitiesOf;
using display_test::Sent;
using display_test::spelled;
using terminal::CellMapping;
using terminal::Charset;
using terminal::ColourMode;
using terminal::Picture;

// The viewer's screen with the window showing lines from `top`: the frame in
// 1Fh, the window in 0Ah, a line of text on each of rows 3-21.
void viewer(Picture& picture, const CellMapping& mapping, int top) {
    picture.rows = 25;
    picture.columns = 80;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool window = row >= 2 && row <= 22 && column >= 2 && column <= 77;
            const bool side = row >= 2 && row <= 22 && (column == 0 || column == 79);
            const uint8_t code = side ? uint8_t{0xB3} : uint8_t{' '};
            picture.cells[row][column] =
                mapping.cellOf(pc::Cell{code, window ? uint8_t{0x0A} : uint8_t{0x1F}});
        }
    }
    for (int row = 3; row <= 21; ++row) {
        char line[80];
        const int number = top + row - 3;
        const int length =
            std::snprintf(line, sizeof line, "line %d of the text %.*s", number, number % 40,
                          "abcdefghij abcdefghij abcdefghij abcdefghij");
        for (int at = 0; at < length && 4 + at < 76; ++at) {
            picture.cells[row][4 + at] =
                mapping.cellOf(pc::Cell{static_cast<uint8_t>(line[at]), 0x0A});
        }
    }
}

struct Scroll {
    const char* term;
    ColourMode colours;
    const char* move;     // what the second line move must hold
    const char* notAgain; // and what it must not: a region set again
};

void PrintTo(const Scroll& c, std::ostream* os) {
    *os << c.term;
}

const Scroll scrolls[] = {
    {"xterm-256color", ColourMode::Sixteen, "\x1b[A\n", "\x1b[4;22r"},
    {"linux", ColourMode::Eight, "\x1b[A\n", "\x1b[4;22r"},
    {"screen", ColourMode::Eight, "\x1bM\n", "\x1b[4;22r"},
    {"vt100", ColourMode::Monochrome, "\x1b[A\n", "\x1b[4;22r"},
    // No scroll region: a line deleted at the window's top and one inserted
    // at its bottom keep the rows below the window where they are.
    {"ansi", ColourMode::Eight, "\x1b[1M", "\x1b[4;22r"},
};

class LineMove : public testing::TestWithParam<Scroll> {};

TEST_P(LineMove, MovesTheRowsAndDrawsOnlyTheNewOne) {
    const Scroll& c = GetParam();
    auto capabilities = capabilitiesOf(c.term);
    if (!capabilities) {
        GTEST_SKIP() << c.term << " is not in the terminal database";
    }
    const CellMapping mapping(c.colours, Charset::Utf8, *capabilities);
    auto renderer = std::make_unique<terminal::Renderer>(*capabilities, mapping);
    renderer->reset(25, 80);
    auto picture = std::make_unique<Picture>();
    Sent first;
    viewer(*picture, mapping, 0);
    renderer->update(*picture, first.out);
    renderer->showCursorAt(22, 3, first.out);
    const std::size_t wholeScreen = first.out.kept();

    std::string moves[2];
    for (int top = 1; top <= 2; ++top) {
        Sent sent;
        viewer(*picture, mapping, top);
        renderer->update(*picture, sent.out);
        renderer->showCursorAt(22, 3, sent.out);
        moves[top - 1] = sent.text();
    }
    EXPECT_NE(moves[1].find(c.move), std::string::npos) << spelled(moves[1]);
    EXPECT_EQ(moves[1].find(c.notAgain), std::string::npos) << spelled(moves[1]);
    // The wrong choice, all nineteen rows drawn again, costs most of a whole
    // screen; the move costs about one row.
    EXPECT_LT(moves[1].size() * 8, wholeScreen) << spelled(moves[1]);
    EXPECT_EQ(moves[1].find("$<"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terminals, LineMove, testing::ValuesIn(scrolls), [](const auto& caseInfo) {
    std::string name = caseInfo.param.term;
    for (char& character : name) {
        character = character == '-' ? '_' : character;
    }
    return name;
});

TEST(LineMove, NothingIsSentWhenNothingChanged) {
    auto capabilities = capabilitiesOf("xterm-256color");
    ASSERT_TRUE(capabilities);
    const CellMapping mapping(ColourMode::Sixteen, Charset::Utf8, *capabilities);
    auto renderer = std::make_unique<terminal::Renderer>(*capabilities, mapping);
    renderer->reset(25, 80);
    auto picture = std::make_unique<Picture>();
    viewer(*picture, mapping, 5);
    Sent first;
    renderer->update(*picture, first.out);
    renderer->showCursorAt(22, 3, first.out);
    Sent again;
    renderer->update(*picture, again.out);
    renderer->showCursorAt(22, 3, again.out);
    EXPECT_EQ(spelled(again.text()), "");
}

} // namespace
