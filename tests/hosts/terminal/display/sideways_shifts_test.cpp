// The window scrolled by a column, left and right, under terminal types with
// different ways of shifting a row: characters deleted and inserted in
// insert mode (moving in it where the entry allows, leaving it before each
// move where not), character inserts where there is no insert mode, and the
// rows drawn again where the terminal can't delete characters. The frame's
// right edge is never written again, and the shift weighs a fraction of the
// worse choice, the rows drawn again (under half).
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
using terminal::Capabilities;
using terminal::CellMapping;
using terminal::Charset;
using terminal::ColourMode;
using terminal::Picture;

// The viewer's screen, its text shown from column `left` of each line: the
// frame in 1Fh with its sides in columns 0 and 79, the window in 0Ah, text in
// columns 4-75; every fourth line empty, every third longer than the window.
void viewer(Picture& picture, const CellMapping& mapping, int left) {
    display_test::viewerFrame(picture, mapping);
    for (int row = 3; row <= 21; ++row) {
        if (row % 4 == 0) {
            continue;
        }
        char line[200];
        const int length = std::snprintf(line, sizeof line, "%d the text of line %d %.*s", row, row,
                                         row % 3 == 0 ? 120 : row * 2,
                                         "abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij "
                                         "abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij "
                                         "abcdefghij abcdefghij");
        for (int at = left; at < length && 4 + at - left < 76; ++at) {
            picture.cells[row][4 + at - left] =
                mapping.cellOf(pc::Cell{static_cast<uint8_t>(line[at]), 0x0A});
        }
    }
}

struct Shift {
    const char* term;
    ColourMode colours;
    const char* edits;   // what the shift must hold
    const char* notSent; // and what it must not
    bool shifts;         // false: the terminal can't, the rows are drawn again
};

void PrintTo(const Shift& c, std::ostream* os) {
    *os << c.term;
}

const Shift shifts[] = {
    // A column of deletes, a line feed between them; then insert mode once.
    {"xterm-256color", ColourMode::Sixteen, "\x1b[P\n\x1b[P\n", "\x1b[@", true},
    {"linux", ColourMode::Eight, "\x1b[P\n\x1b[P\n", "\x1b[@", true},
    {"screen", ColourMode::Eight, "\x1b[P\n\x1b[P\n", "\x1b[@", true},
    // No insert mode: character inserts.
    {"ansi", ColourMode::Eight, "\x1b[1@", "\x1b[4h", true},
    // Insert mode, left before every move (no mir).
    {"vt102", ColourMode::Monochrome, "\x1b[4h", "\x1b[@", true},
    // No character delete: drawn again.
    {"rxvt", ColourMode::Eight, "", "\x1b[P", false},
};

class SidewaysShift : public testing::TestWithParam<Shift> {};

// The bytes that bring a renderer on `capabilities` from the text shown from
// column `from` to the text shown from column `to`.
std::string shiftBytes(const Capabilities& capabilities, const CellMapping& mapping, int from,
                       int to) {
    auto renderer = std::make_unique<terminal::Renderer>(capabilities, mapping);
    renderer->reset(25, 80);
    auto picture = std::make_unique<Picture>();
    Sent first;
    viewer(*picture, mapping, from);
    renderer->update(*picture, first.out);
    renderer->showCursorAt(22, 3, first.out);
    Sent sent;
    viewer(*picture, mapping, to);
    renderer->update(*picture, sent.out);
    renderer->showCursorAt(22, 3, sent.out);
    // The model agrees with the picture: the same picture again sends nothing.
    Sent again;
    renderer->update(*picture, again.out);
    EXPECT_EQ(spelled(again.text()), "");
    return sent.text();
}

TEST_P(SidewaysShift, ShiftsTheRowsAndKeepsTheFrame) {
    const Shift& c = GetParam();
    auto capabilities = capabilitiesOf(c.term);
    if (!capabilities) {
        GTEST_SKIP() << c.term << " is not in the terminal database";
    }
    const CellMapping mapping(c.colours, Charset::Utf8, *capabilities);
    // The worse choice: the same terminal without character deletes.
    auto drawing = std::make_unique<Capabilities>(*capabilities);
    drawing->deleteCharacter = {};
    for (terminal::CapString& string : drawing->deleteCharacters) {
        string = {};
    }
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 0}}) {
        const std::string bytes = shiftBytes(*capabilities, mapping, from, to);
        const std::string drawn = shiftBytes(*drawing, mapping, from, to);
        SCOPED_TRACE(from < to ? "right" : "left");
        EXPECT_NE(bytes.find(c.edits), std::string::npos) << spelled(bytes);
        EXPECT_EQ(bytes.find(c.notSent), std::string::npos) << spelled(bytes);
        if (!c.shifts) {
            EXPECT_EQ(bytes, drawn);
            continue;
        }
        EXPECT_EQ(bytes.find("\xe2\x94\x82"), std::string::npos) << "the frame written again";
        EXPECT_LT(bytes.size() * 2, drawn.size()) << spelled(bytes);
        // Insert mode is always left by the end of the update.
        std::size_t entered = 0;
        std::size_t left = 0;
        for (std::size_t at = bytes.find("\x1b[4h"); at != std::string::npos;
             at = bytes.find("\x1b[4h", at + 1)) {
            ++entered;
        }
        for (std::size_t at = bytes.find("\x1b[4l"); at != std::string::npos;
             at = bytes.find("\x1b[4l", at + 1)) {
            ++left;
        }
        EXPECT_EQ(entered, left) << spelled(bytes);
        if (entered > 0) {
            EXPECT_LT(bytes.rfind("\x1b[4h"), bytes.rfind("\x1b[4l"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, SidewaysShift, testing::ValuesIn(shifts),
                         [](const auto& caseInfo) {
                             std::string name = caseInfo.param.term;
                             for (char& character : name) {
                                 character = character == '-' ? '_' : character;
                             }
                             return name;
                         });

} // namespace
