// The window scrolled by a line, under terminal types with different ways of
// moving rows: the renderer moves the rows with the terminal (the scroll
// region set once and kept, or line deletes and inserts where there is no
// region) and draws only the row that came in, never all nineteen again.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "display_fixture.h"
#include "hosts/terminal/display/renderer.h"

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
void viewer(Picture& picture, const CellMapping& mapping, int top, int emptyEvery = 0) {
    display_test::viewerFrame(picture, mapping);
    for (int row = 3; row <= 21; ++row) {
        char line[80];
        const int number = top + row - 3;
        if (emptyEvery > 0 && number % emptyEvery == 0) {
            continue; // an empty line: a row like the window's blank ones
        }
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
    {"ansi", ColourMode::Eight, "\x1b[M", "\x1b[4;22r"},
    // Only the single-line edits (il1, dl1), and no scroll region either.
    {"wy50", ColourMode::Monochrome, "\x1bR", "\x1b[4;22r"},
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

// A renderer on an 80x25 xterm-256color in sixteen colours, and a picture.
class XtermLineMove : public testing::Test {
  protected:
    void SetUp() override {
        capabilities = capabilitiesOf("xterm-256color");
        ASSERT_TRUE(capabilities);
        mapping = std::make_unique<CellMapping>(ColourMode::Sixteen, Charset::Utf8, *capabilities);
        renderer = std::make_unique<terminal::Renderer>(*capabilities, *mapping);
        renderer->reset(25, 80);
    }

    std::unique_ptr<terminal::Capabilities> capabilities;
    std::unique_ptr<CellMapping> mapping;
    std::unique_ptr<terminal::Renderer> renderer;
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
};

// Empty lines make rows alike: a row that the scroll leaves as it was, and
// a blank row above the text like the one that scrolls in. The window's own
// rows still move in the region set once, never one reaching past them.
TEST_F(XtermLineMove, RowsAlikeStillMoveInTheWindowsRegion) {
    Sent first;
    viewer(*picture, *mapping, 0, 3);
    renderer->update(*picture, first.out);
    std::string regions;
    for (int top = 1; top <= 12; ++top) {
        Sent sent;
        viewer(*picture, *mapping, top, 3);
        renderer->update(*picture, sent.out);
        const std::string bytes = sent.text();
        for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
             at = bytes.find("\x1b[", at + 1)) {
            const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && bytes[end] == 'r') {
                regions += spelled(bytes.substr(at, end - at + 1)) + " ";
            }
        }
    }
    EXPECT_EQ(regions, "\\e[4;22r ");
}

// The viewer's screen with lines of text that share little: the alphabet
// from a letter of its own, to a length of its own (no run of one letter,
// which the terminal could repeat for a few bytes).
void distinctLines(Picture& picture, const CellMapping& mapping, int top) {
    display_test::viewerFrame(picture, mapping);
    for (int row = 3; row <= 21; ++row) {
        const int number = top + row - 3;
        const int length = 20 + number * 13 % 50;
        for (int at = 0; at < length; ++at) {
            picture.cells[row][4 + at] =
                mapping.cellOf(pc::Cell{static_cast<uint8_t>('a' + (number * 7 + at) % 26), 0x0A});
        }
    }
}

// Several lines at once (keys pressed faster than the screen was shown),
// with the picture knowing the video's move and the rows it kept, as the
// host's picture does, and without: the same bytes either way, the rows
// moved by the terminal, and the model left as the picture, so that the
// same picture again sends nothing.
TEST_F(XtermLineMove, MovesOfSeveralLinesAreTheSameWithTheKeptRowsKnownOrNot) {
    for (const int count : {3, -2, 7, -7}) {
        SCOPED_TRACE(testing::Message() << "lines moved " << count);
        std::string sent[2];
        for (const bool known : {false, true}) {
            renderer->reset(25, 80);
            auto last = std::make_unique<Picture>();
            distinctLines(*last, *mapping, 20);
            Sent first;
            renderer->update(*last, first.out);
            distinctLines(*picture, *mapping, 20 + count);
            picture->forgetLastRows();
            picture->linesKnown = known;
            if (known) {
                picture->lines = terminal::RowMove{3, 21, count};
                for (int row = 0; row < 25; ++row) {
                    const bool inWindow = row >= 3 && row <= 21;
                    const int from = inWindow ? row + count : row;
                    if (!inWindow || (from >= 3 && from <= 21)) {
                        picture->lastRow[row] = static_cast<int8_t>(from);
                    }
                }
            }
            Sent moved;
            renderer->update(*picture, moved.out);
            sent[known ? 1 : 0] = spelled(moved.text());
            Sent again;
            renderer->update(*picture, again.out);
            EXPECT_EQ(spelled(again.text()), "") << (known ? "kept rows known" : "not known");
        }
        EXPECT_EQ(sent[1], sent[0]);
        // The rows moved in the window's region, not drawn again.
        EXPECT_NE(sent[0].find("\\e[4;22r"), std::string::npos) << sent[0];
    }
}

// A page drawn anew (the video moved no lines: a jump to the end, say) that
// shows rows the terminal shows elsewhere: a block of them is moved by the
// terminal, not drawn again, and the model is left as the picture.
TEST_F(XtermLineMove, APageDrawnAnewKeepsTheRowsItSharesWithTheLastOne) {
    auto last = std::make_unique<Picture>();
    distinctLines(*last, *mapping, 20);
    Sent first;
    renderer->update(*last, first.out);
    distinctLines(*picture, *mapping, 26);
    picture->forgetLastRows();
    picture->linesKnown = true;
    picture->lines = terminal::RowMove{};
    Sent jumped;
    renderer->update(*picture, jumped.out);
    const std::string bytes = spelled(jumped.text());
    EXPECT_TRUE(bytes.find("\\e[6M") != std::string::npos ||
                bytes.find("\\e[6S") != std::string::npos)
        << bytes;
    // Six rows drawn, not nineteen.
    EXPECT_LT(jumped.text().size(), first.text().size() / 2) << bytes;
    Sent again;
    renderer->update(*picture, again.out);
    EXPECT_EQ(spelled(again.text()), "");
}

TEST_F(XtermLineMove, NothingIsSentWhenNothingChanged) {
    viewer(*picture, *mapping, 5);
    Sent first;
    renderer->update(*picture, first.out);
    renderer->showCursorAt(22, 3, first.out);
    Sent again;
    renderer->update(*picture, again.out);
    renderer->showCursorAt(22, 3, again.out);
    EXPECT_EQ(spelled(again.text()), "");
}

// Every cell in a colour of its own, a block of rows moved up by one and
// every other row in new colours: the painting after the move is more than a
// way weighed on the side can keep, so the rows are painted again for real.
void colourful(Picture& picture, const CellMapping& mapping, int shift, int recolour) {
    picture.rows = 25;
    picture.columns = 80;
    for (int row = 0; row < 25; ++row) {
        const bool moved = row >= 10 && row <= 14;
        const int source = moved ? row + shift : row;
        for (int column = 0; column < 80; ++column) {
            const int colour = (source * 7 + column + (moved ? 0 : recolour)) % 128;
            picture.cells[row][column] = mapping.cellOf(
                pc::Cell{static_cast<uint8_t>('A' + column % 26), static_cast<uint8_t>(colour)});
        }
    }
}

TEST_F(XtermLineMove, AMoveWhosePaintingIsLongStillMovesAndPaintsEveryRow) {
    colourful(*picture, *mapping, 0, 0);
    Sent first;
    renderer->update(*picture, first.out);
    colourful(*picture, *mapping, 1, 3);
    Sent moved;
    renderer->update(*picture, moved.out);
    ASSERT_EQ(moved.out.kept(), moved.out.size()) << "the test's buffer kept it all";
    const std::string bytes = moved.text();
    EXPECT_GT(bytes.size(), 8192u); // more than a way weighed on the side keeps
    // The block moved by the terminal: a scroll region around it, then a line feed.
    EXPECT_NE(bytes.find("\x1b[11;16r"), std::string::npos) << spelled(bytes.substr(0, 200));
    // Every row but the four the move brought was painted: the model agrees
    // with the picture, so the same picture again sends nothing.
    Sent again;
    renderer->update(*picture, again.out);
    EXPECT_EQ(spelled(again.text()), "");
}

} // namespace
