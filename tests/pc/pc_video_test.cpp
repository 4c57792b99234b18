// Checks the emulated text video against the PC's behaviour: BIOS teletype and
// window scrolls, DOS '$' string output, mode set, video memory at the adapter's
// segment, and the shape of the golden-screen dumps.
#include "pc/pc_video.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pc {
namespace {

// Drives the emulated text screen through its BIOS-like, DOS-like and direct cell operations and
// compares cells, cursor, counters and change marks with what a PC would show. Most tests fill the
// grid with recognisable rows, perform one operation and read the result back as a column of
// letters or a row of text. Comparing two videos with == says nothing about the cursor, mode,
// beeps or off-grid count, so those have checks of their own. Tests of change tracking must mark
// the rows, or read the generation, after the set-up and before the operation, because the set-up
// itself counts as change.
constexpr uint8_t bel = 0x07;
constexpr uint8_t bs = 0x08;
constexpr uint8_t lf = 0x0A;
constexpr uint8_t cr = 0x0D;

// Every row filled with its own letter ('A' for row 0 ... 'Y' for row 24) in its
// own attribute (10h + row), so moved rows can be recognised by both.
void fillRowLetters(PcVideo& video) {
    // Row 2 becomes "C" in 12h and row 24 "Y" in 28h. The stores go through the video's selected
    // segment, so a test that selects another one must do so after this call.
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            video.storeCharacter(row, column, static_cast<uint8_t>('A' + row));
            video.storeAttribute(row, column, static_cast<uint8_t>(0x10 + row));
        }
    }
}

// The characters of one column, top to bottom.
std::string columnText(const PcVideo& video, uint8_t column) {
    std::string text;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        // Takes the raw character byte and not its glyph, so the result has one char per row and
        // can be compared by position.
        text += static_cast<char>(video.cell(row, column).character);
    }
    return text;
}

// What a column reads after fillRowLetters. Dropping the first letter and adding a space gives the
// column after a scroll of the whole screen by one line.
const std::string allRowLetters = "ABCDEFGHIJKLMNOPQRSTUVWXY";

// Needed beside ==, which finds two videos equal even when their cursors differ.
void expectCursor(const PcVideo& video, uint8_t row, uint8_t column) {
    EXPECT_EQ(video.cursorRow(), row);
    EXPECT_EQ(video.cursorColumn(), column);
}

std::string repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(PcVideo, PowerOnStateOfEachAdapter) {
    struct Case {
        bool mono;
        uint8_t mode;
        uint16_t segment;
    };
    // The adapter decides both values: mode 2 with the colour segment, or mode 7 with the
    // monochrome one.
    for (const Case c : {Case{false, 2, platform::colourVideoSegment},
                         Case{true, 7, platform::monoVideoSegment}}) {
        const PcVideo video(c.mono);
        EXPECT_EQ(video.monochromeAdapter(), c.mono);
        EXPECT_EQ(video.mode(), c.mode);
        EXPECT_EQ(video.videoSegment(), c.segment);
        expectCursor(video, 0, 0);
        for (uint8_t row = 0; row < platform::screenRows; ++row) {
            for (uint8_t column = 0; column < platform::screenColumns; ++column) {
                // An assertion that ends the test, so a wrong blank is reported once and not for
                // 2000 cells.
                ASSERT_EQ(video.cell(row, column), (Cell{' ', 0x07}));
            }
        }
        EXPECT_EQ(video.beeps(), 0u);
        EXPECT_EQ(video.outOfGridAccesses(), 0u);
    }
}

TEST(PcVideo, ModeSetBlanksScreenAndHomesCursor) {
    // Starts from the monochrome adapter so that a mode usual on the colour one can show which
    // facts follow the mode and which the adapter.
    PcVideo video(true);
    fillRowLetters(video);
    video.setCursor(12, 40);
    video.setMode(3);
    // A new colour video compares equal although its adapter and mode differ from this one's: what
    // has to match is the blank cells.
    EXPECT_EQ(video, PcVideo());
    expectCursor(video, 0, 0);
    EXPECT_EQ(video.mode(), 3);
    // The segment belongs to the adapter, so setting mode 3 does not move it to the colour
    // segment.
    EXPECT_EQ(video.videoSegment(), platform::monoVideoSegment);
}

// A starting cell, the byte sent there, and the cell where the cursor must end.
struct MotionCase {
    const char* name;
    uint8_t row, column, byte, endRow, endColumn;
};

TEST(PcVideo, TeletypeMovesCursor) {
    // The wrap happens as soon as column 79 is written, not when the next character comes. A line
    // feed keeps its column, a carriage return its row, and a backspace at column 0 does not climb
    // to the row above.
    const MotionCase cases[] = {
        {"printable", 5, 10, 'X', 5, 11},  {"last column wraps", 5, 79, 'X', 6, 0},
        {"last cell", 24, 79, 'X', 24, 0}, {"CR", 5, 40, cr, 5, 0},
        {"LF", 5, 40, lf, 6, 40},          {"LF on bottom row", 24, 40, lf, 24, 40},
        {"BS", 5, 40, bs, 5, 39},          {"BS at column 0", 5, 0, bs, 5, 0},
        {"BEL", 5, 40, bel, 5, 40},        {"NUL is a character", 5, 40, 0x00, 5, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo video;
        video.setCursor(c.row, c.column);
        video.teletype(c.byte);
        expectCursor(video, c.endRow, c.endColumn);
    }
}

TEST(PcVideo, TeletypeStoresCharacterKeepingAttribute) {
    PcVideo video;
    fillRowLetters(video);
    // 1Eh differs from the 15h of the rest of row 5, so a write that took its attribute from a
    // neighbour would show.
    video.storeAttribute(5, 10, 0x1E);
    // The copy is changed in one cell, so the comparison also proves that the other cells were
    // left alone.
    PcVideo expected = video;
    expected.storeCharacter(5, 10, 'x');
    video.setCursor(5, 10);
    video.teletype('x');
    EXPECT_EQ(video, expected);
    EXPECT_EQ(video.cell(5, 10), (Cell{'x', 0x1E}));
}

// CR, LF away from the bottom, BS (which does not erase) and BEL touch no cell.
TEST(PcVideo, ControlBytesStoreNothing) {
    for (const uint8_t byte : {cr, lf, bs, bel}) {
        SCOPED_TRACE(int{byte});
        PcVideo video;
        fillRowLetters(video);
        // Copied before the cursor is moved, which is harmless because the comparison below leaves
        // the cursor out.
        const PcVideo before = video;
        video.setCursor(5, 40);
        video.teletype(byte);
        EXPECT_EQ(video, before);
    }
}

TEST(PcVideo, BelCountsBeepAndChangesNothingElse) {
    PcVideo video;
    video.setCursor(3, 4);
    // Read after setCursor, since moving the cursor changes the generation as well.
    const uint32_t generation = video.generation();
    video.teletype(bel);
    video.teletype(bel);
    EXPECT_EQ(video.beeps(), 2u);
    EXPECT_EQ(video.generation(), generation);
    EXPECT_EQ(video, PcVideo());
    expectCursor(video, 3, 4);
}

TEST(PcVideo, WrapAtLastColumnDoesNotScrollAboveBottomRow) {
    PcVideo video;
    fillRowLetters(video);
    video.setCursor(5, 79);
    video.teletype('z');
    EXPECT_EQ(video.cell(5, 79).character, 'z');
    EXPECT_EQ(video.cell(6, 0).character, 'G');
    // The cursor went to row 6, but the letters are still in their places, so nothing scrolled.
    EXPECT_EQ(columnText(video, 0), allRowLetters);
}

// The BIOS moves the cursor to column 0 of row 24 and then scrolls, filling the
// new bottom row with the attribute found under the cursor there.
TEST(PcVideo, WrapAtLastCellScrollsScreenUp) {
    PcVideo video;
    fillRowLetters(video);
    // Two different attributes on the bottom row tell which cell the fill came from: 4Eh at column
    // 0, where the cursor lands, or 2Ah at column 79, where the character was written.
    video.storeAttribute(24, 0, 0x4E);
    video.storeAttribute(24, 79, 0x2A);
    video.setCursor(24, 79);
    video.teletype('z');
    expectCursor(video, 24, 0);
    EXPECT_EQ(columnText(video, 0), allRowLetters.substr(1) + " ");
    // The "z" was stored on row 24 before the scroll and so moved up to row 23, keeping the
    // attribute of the cell it was written to.
    EXPECT_EQ(video.cell(23, 79), (Cell{'z', 0x2A}));
    EXPECT_EQ(video.cell(23, 0), (Cell{'Y', 0x4E}));
    EXPECT_EQ(video.cell(22, 0), (Cell{'X', 0x10 + 23}));
    for (uint8_t column = 0; column < platform::screenColumns; ++column) {
        ASSERT_EQ(video.cell(24, column), (Cell{' ', 0x4E})) << int{column};
    }
}

TEST(PcVideo, LineFeedOnBottomRowScrollsWithAttributeUnderCursor) {
    PcVideo video;
    fillRowLetters(video);
    // A line feed keeps its column, so here the fill must come from column 30 and not from column
    // 0, as it does after a wrap.
    video.storeAttribute(24, 0, 0x4E);
    video.storeAttribute(24, 30, 0x5F);
    video.setCursor(24, 30);
    video.teletype(lf);
    expectCursor(video, 24, 30);
    EXPECT_EQ(columnText(video, 30), allRowLetters.substr(1) + " ");
    EXPECT_EQ(video.cell(23, 30), (Cell{'Y', 0x5F}));
    for (uint8_t column = 0; column < platform::screenColumns; ++column) {
        ASSERT_EQ(video.cell(24, column), (Cell{' ', 0x5F})) << int{column};
    }
}

// The start is on row 3, and endColumn is where the cursor must stand on that same row afterwards.
struct DollarCase {
    const char* name;
    uint8_t startColumn;
    const char* text;
    std::string rowStart; // row 3 from column 0; the rest stays '.'
    uint8_t endColumn;
};

// Row 3 starts as dots in 1Eh, so the spaces a tab writes show, and the
// attribute must survive every write.
TEST(PcVideo, DollarStringOutput) {
    // A tab writes spaces up to the next multiple of 8. From column 5 it fills 5 to 7, so the X
    // lands in column 8 and the cursor in 9. From column 8 it fills a full eight, so the X lands
    // in column 16. In the carriage return case A and B go to columns 6 and 7, then C to column 0.
    const DollarCase cases[] = {
        {"stops at dollar", 0, "AB$CD", "AB", 2},
        {"empty", 4, "$", "", 4},
        {"NUL ends a string lacking its dollar", 0, "AB", "AB", 2},
        {"tab to column 8", 0, "A\tB$", "A       B", 9},
        {"tab from part way", 5, "\tX$", ".....   X", 9},
        {"tab at a tab stop moves a full stop", 8, "\tX$", "........        X", 17},
        {"two tabs", 0, "\t\tX$", "                X", 17},
        {"CR returns", 6, "AB\rC$", "C.....AB", 1},
        {"BS backs over without erasing", 0, "AB\bC$", "AC", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo video;
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            video.storeCharacter(3, column, '.');
            video.storeAttribute(3, column, 0x1E);
        }
        video.setCursor(3, c.startColumn);
        video.writeDollarString(c.text);
        std::string expected = c.rowStart;
        // Pads the expected row with the dots it started with, so a cell written too far to the
        // right is noticed.
        expected.resize(platform::screenColumns, '.');
        EXPECT_EQ(video.rowText(3), expected);
        expectCursor(video, 3, c.endColumn);
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            ASSERT_EQ(video.cell(3, column).attribute, 0x1E) << int{column};
        }
        // The next row must still be blank, which shows that no output ran on past row 3.
        EXPECT_EQ(video.rowText(4), std::string(platform::screenColumns, ' '));
    }
}

TEST(PcVideo, DollarStringLineFeedBellAndTabWrap) {
    PcVideo video;
    video.setCursor(3, 5);
    // A lands at 3,5; the return and line feed lead to 4,0; B is written there and the bell leaves
    // the cursor at 4,1.
    video.writeDollarString("A\r\nB\a$");
    EXPECT_EQ(video.cell(3, 5).character, 'A');
    EXPECT_EQ(video.cell(4, 0).character, 'B');
    expectCursor(video, 4, 1);
    EXPECT_EQ(video.beeps(), 1u);

    // A tab near the right edge fills to column 79 and wraps; column 0 is a stop.
    video.setCursor(6, 76);
    // A mark in the tab's path: the row is blank afterwards only if the tab really writes spaces,
    // in columns 76 to 79, and does not just move the cursor.
    video.storeCharacter(6, 77, '#');
    video.writeDollarString("\tX$");
    EXPECT_EQ(video.rowText(6), std::string(platform::screenColumns, ' '));
    EXPECT_EQ(video.cell(7, 0).character, 'X');
    expectCursor(video, 7, 1);
}

TEST(PcVideo, DollarStringScrollsAtBottom) {
    PcVideo video;
    fillRowLetters(video);
    video.setCursor(24, 0);
    video.writeDollarString("end\r\n$");
    expectCursor(video, 24, 0);
    // The three letters replace the start of the bottom row, and the line feed then lifts that row
    // to 23 with 77 of its old letters still in place.
    EXPECT_EQ(video.rowText(23), "end" + std::string(77, 'Y'));
    EXPECT_EQ(video.rowText(24), std::string(platform::screenColumns, ' '));
    EXPECT_EQ(video.cell(24, 0).attribute, 0x10 + 24);
}

// The window's edges are inclusive, so rows 2 to 5 are four rows. A space in the expected text
// stands for a row that was blanked.
struct ScrollCase {
    const char* name;
    platform::ScrollDirection direction;
    uint8_t count, top, left, bottom, right;
    std::string inside; // every column of the (clipped) window, top to bottom
};

TEST(PcVideo, WindowScroll) {
    using enum platform::ScrollDirection;
    // Rows 2 to 5 hold CDEF. Up by 1 gives DEF and a blank, down by 3 gives three blanks and C. A
    // count of 0, or one of at least the height, blanks the window. A bottom of 200 is cut to row
    // 24, so a window from row 20 turns UVWXY into VWXY and a blank.
    const ScrollCase cases[] = {
        {"up 1", Up, 1, 2, 10, 5, 19, "ABDEF GHIJKLMNOPQRSTUVWXY"},
        {"down 1", Down, 1, 2, 10, 5, 19, "AB CDEGHIJKLMNOPQRSTUVWXY"},
        {"up 0 blanks", Up, 0, 2, 10, 5, 19, "AB    GHIJKLMNOPQRSTUVWXY"},
        {"down 0 blanks", Down, 0, 2, 10, 5, 19, "AB    GHIJKLMNOPQRSTUVWXY"},
        {"up 2", Up, 2, 2, 10, 5, 19, "ABEF  GHIJKLMNOPQRSTUVWXY"},
        {"down 3", Down, 3, 2, 10, 5, 19, "AB   CGHIJKLMNOPQRSTUVWXY"},
        {"up by the height blanks", Up, 4, 2, 10, 5, 19, "AB    GHIJKLMNOPQRSTUVWXY"},
        {"down past the height blanks", Down, 200, 2, 10, 5, 19, "AB    GHIJKLMNOPQRSTUVWXY"},
        {"one-row window", Up, 1, 3, 0, 3, 0, "ABC EFGHIJKLMNOPQRSTUVWXY"},
        {"whole screen up", Up, 1, 0, 0, 24, 79, "BCDEFGHIJKLMNOPQRSTUVWXY "},
        {"whole screen down", Down, 1, 0, 0, 24, 79, " ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"clipped to the grid", Up, 1, 20, 70, 200, 200, "ABCDEFGHIJKLMNOPQRSTVWXY "},
        {"clipped down", Down, 2, 22, 78, 255, 255, "ABCDEFGHIJKLMNOPQRSTUV  W"},
    };
    // Lies outside the row attributes, which run from 10h to 28h, so a filled cell cannot pass for
    // a moved one.
    constexpr uint8_t fill = 0x9C;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo video;
        fillRowLetters(video);
        // Away from the origin, to show that a window scroll leaves the cursor where it was.
        video.setCursor(7, 7);
        video.scroll(c.direction, c.count, fill, c.top, c.left, c.bottom, c.right);
        expectCursor(video, 7, 7);
        // Clips the right edge as the video must. The bottom needs no such step, because the
        // expected letters are already those of the clipped window.
        const uint8_t right =
            c.right < platform::screenColumns ? c.right : platform::screenColumns - 1;
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            const bool inside = column >= c.left && column <= right;
            const std::string& expected = inside ? c.inside : allRowLetters;
            ASSERT_EQ(columnText(video, column), expected) << "column " << int{column};
            for (uint8_t row = 0; row < platform::screenRows; ++row) {
                const char letter = expected[row];
                // The attribute must have travelled with its letter: a "D" found on row 2 still
                // needs 13h, the attribute of row 3, and a blank needs the fill.
                const int attribute = letter == ' ' ? fill : 0x10 + (letter - 'A');
                ASSERT_EQ(video.cell(row, column).attribute, attribute)
                    << "row " << int{row} << " column " << int{column};
            }
        }
    }
}

// Each row's origin since the rows were marked: the letter of the row it
// came from, '*' once it changed.
std::string originText(const PcVideo& video) {
    std::string text;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        const uint8_t origin = video.rowOrigin(row);
        text += origin == PcVideo::rowChanged ? '*' : static_cast<char>('A' + origin);
    }
    return text;
}

// A row keeps an origin while it equals, over its full width, a row as it was when marked. Two
// moves up by one turn CDEF into EF and two changed rows, and a write to a moved row loses its
// origin. Storing the value a cell already holds changes nothing, and neither does a store to
// another segment.
TEST(PcVideo, RowOriginsFollowMovesAndChanges) {
    using enum platform::ScrollDirection;
    struct Case {
        const char* name;
        std::function<void(PcVideo&)> change;
        std::string origins;
    };
    const Case cases[] = {
        {"nothing", [](PcVideo&) {}, allRowLetters},
        {"cursor moved", [](PcVideo& v) { v.setCursor(3, 4); }, allRowLetters},
        {"whole rows up", [](PcVideo& v) { v.scroll(Up, 1, 0x07, 2, 0, 5, 79); },
         "ABDEF*GHIJKLMNOPQRSTUVWXY"},
        {"whole rows down 2", [](PcVideo& v) { v.scroll(Down, 2, 0x07, 2, 0, 5, 79); },
         "AB**CDGHIJKLMNOPQRSTUVWXY"},
        {"window cleared", [](PcVideo& v) { v.scroll(Up, 0, 0x07, 2, 0, 5, 79); },
         "AB****GHIJKLMNOPQRSTUVWXY"},
        {"part of the rows", [](PcVideo& v) { v.scroll(Up, 1, 0x07, 2, 10, 5, 19); },
         "AB****GHIJKLMNOPQRSTUVWXY"},
        {"two moves",
         [](PcVideo& v) {
             v.scroll(Up, 1, 0x07, 2, 0, 5, 79);
             v.scroll(Up, 1, 0x07, 2, 0, 5, 79);
         },
         "ABEF**GHIJKLMNOPQRSTUVWXY"},
        {"moved then written",
         [](PcVideo& v) {
             v.scroll(Up, 1, 0x07, 2, 0, 5, 79);
             v.storeCharacter(2, 0, '!');
         },
         "AB*EF*GHIJKLMNOPQRSTUVWXY"},
        {"same character stored", [](PcVideo& v) { v.storeCharacter(3, 9, 'D'); }, allRowLetters},
        {"same attribute stored", [](PcVideo& v) { v.storeAttribute(3, 9, 0x13); }, allRowLetters},
        {"new character", [](PcVideo& v) { v.storeCharacter(3, 9, '!'); },
         "ABC*EFGHIJKLMNOPQRSTUVWXY"},
        {"new attribute", [](PcVideo& v) { v.storeAttribute(24, 79, 0x70); },
         "ABCDEFGHIJKLMNOPQRSTUVWX*"},
        {"store off the adapter's segment",
         [](PcVideo& v) {
             v.selectSegment(platform::monoVideoSegment);
             v.storeCharacter(3, 9, '!');
         },
         allRowLetters},
        {"teletype",
         [](PcVideo& v) {
             v.setCursor(7, 0);
             v.teletype('!');
         },
         "ABCDEFG*IJKLMNOPQRSTUVWXY"},
        {"line feed on the bottom row",
         [](PcVideo& v) {
             v.setCursor(24, 0);
             v.teletype(lf);
         },
         "BCDEFGHIJKLMNOPQRSTUVWXY*"},
        {"mode set", [](PcVideo& v) { v.setMode(2); }, std::string(25, '*')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo video;
        // Until rows are marked there is nothing to compare with, so they all count as changed.
        EXPECT_EQ(originText(video), std::string(25, '*')) << "before the first mark";
        fillRowLetters(video);
        // Must follow the fill, whose stores would otherwise count as changes of their own.
        video.markRows();
        c.change(video);
        EXPECT_EQ(originText(video), c.origins);
        // A new mark takes the present rows as the base, so each row is its own origin again
        // whatever went before.
        video.markRows();
        EXPECT_EQ(originText(video), allRowLetters) << "marked again";
    }
}

// A window inside a frame: its rows move as whole rows where the cells
// left and right of it are alike, and change where they are not.
TEST(PcVideo, RowOriginsOfAFramedWindow) {
    PcVideo video;
    fillRowLetters(video);
    // The frame columns get the same cells on these rows. With the row letters left there, no
    // moved row could match a whole marked one.
    for (uint8_t row = 2; row <= 5; ++row) {
        for (const uint8_t column : {uint8_t{0}, uint8_t{1}, uint8_t{78}, uint8_t{79}}) {
            video.storeCharacter(row, column, 0xB3);
            video.storeAttribute(row, column, 0x1E);
        }
    }
    video.storeAttribute(4, 79, 0x1F); // row 4's frame is unlike the others
    video.markRows();
    // Columns 2 to 77 move up. Row 2 takes row 3's inside and has the same frame, so it counts as
    // row 3. Row 3 would need row 4's frame and row 4 would need row 5's, so both are changed, as
    // is the blanked row 5.
    video.scroll(platform::ScrollDirection::Up, 1, 0x07, 2, 2, 5, 77);
    EXPECT_EQ(originText(video), "ABD***GHIJKLMNOPQRSTUVWXY"); // rows 3 and 4 meet row 4's frame
}

// The line moves the window scrolls made since the rows were marked, as one
// move while they add up to one.
TEST(PcVideo, LineMovesAddUpWhileTheyAreOneMove) {
    struct Scroll {
        platform::ScrollDirection direction;
        uint8_t count, top, bottom;
    };
    constexpr auto up = platform::ScrollDirection::Up;
    constexpr auto down = platform::ScrollDirection::Down;
    struct Case {
        const char* name;
        std::vector<Scroll> scrolls;
        PcVideo::LineMove expected;
    };
    // A move down counts as negative, so downs of 1 and 2 in one window add up to -3. Rows 3 to 21
    // are 19 rows, so a scroll by 19 leaves nothing that moved. When a second scroll cannot be
    // added to the first, the first move stays and known turns false.
    const Case cases[] = {
        {"none", {}, {0, 0, 0, true}},
        {"one line up", {{up, 1, 3, 21}}, {3, 21, 1, true}},
        {"two downs of one window", {{down, 1, 3, 21}, {down, 2, 3, 21}}, {3, 21, -3, true}},
        {"a blanked window is no move", {{up, 0, 3, 21}}, {0, 0, 0, true}},
        {"nor one that moves every row out", {{up, 19, 3, 21}}, {0, 0, 0, true}},
        {"the bottom past the grid is cut", {{up, 2, 20, 30}}, {20, 24, 2, true}},
        {"two windows", {{up, 1, 3, 21}, {up, 1, 0, 24}}, {3, 21, 1, false}},
        {"up then down", {{up, 1, 3, 21}, {down, 1, 3, 21}}, {3, 21, 1, false}},
    };
    for (const Case& c : cases) {
        PcVideo video;
        video.markRows();
        for (const Scroll& s : c.scrolls) {
            video.scroll(s.direction, s.count, 0x07, s.top, 0, s.bottom, 79);
        }
        const PcVideo::LineMove& lines = video.linesMoved();
        EXPECT_EQ(lines.count, c.expected.count) << c.name;
        EXPECT_EQ(lines.known, c.expected.known) << c.name;
        // With no move there is no window to speak of, so top and bottom are left unchecked.
        if (c.expected.count != 0) {
            EXPECT_EQ(lines.top, c.expected.top) << c.name;
            EXPECT_EQ(lines.bottom, c.expected.bottom) << c.name;
        }
        video.markRows();
        EXPECT_EQ(video.linesMoved().count, 0) << c.name;
        EXPECT_TRUE(video.linesMoved().known) << c.name;
    }
}

TEST(PcVideo, EmptyWindowScrollsNothing) {
    struct Window {
        uint8_t top, left, bottom, right;
    };
    // Bottom above top, right before left, top below the grid, and left beyond the last column.
    // The first two must not be taken as swapped corners.
    for (const Window w : {Window{5, 0, 4, 79}, Window{0, 10, 24, 9}, Window{30, 0, 40, 79},
                           Window{0, 90, 24, 100}}) {
        PcVideo video;
        fillRowLetters(video);
        const PcVideo before = video;
        const uint32_t generation = video.generation();
        // A count of 0 would blank a real window, so both the blanking and the moving path are
        // tried.
        video.scroll(platform::ScrollDirection::Up, 0, 0x70, w.top, w.left, w.bottom, w.right);
        video.scroll(platform::ScrollDirection::Down, 1, 0x70, w.top, w.left, w.bottom, w.right);
        EXPECT_EQ(video, before);
        EXPECT_EQ(video.generation(), generation);
    }
}

TEST(PcVideo, CellStoresAndReads) {
    PcVideo video;
    video.setCursor(2, 3);
    video.storeCharacter(24, 79, 0xDB);
    video.storeAttribute(24, 79, 0x8F);
    // Sets an attribute alone; the character of that cell is checked further down and must still
    // be the blank.
    video.storeAttribute(0, 0, 0x70);
    EXPECT_EQ(video.cell(24, 79), (Cell{0xDB, 0x8F}));
    EXPECT_EQ(video.readAttribute(24, 79), 0x8F);
    EXPECT_EQ(video.readAttribute(0, 0), 0x70);
    EXPECT_EQ(video.cell(0, 0).character, ' ');
    expectCursor(video, 2, 3);
    EXPECT_EQ(video.outOfGridAccesses(), 0u);
}

TEST(PcVideo, OffGridCellAccessIsCountedAndHarmless) {
    struct Position {
        uint8_t row, column;
    };
    // Column 80 matters most: computed as a plain offset, 0,80 would be the same cell as 1,0, so
    // the column needs a check of its own.
    for (const Position p : {Position{25, 0}, Position{0, 80}, Position{24, 80}, Position{25, 79},
                             Position{255, 255}}) {
        SCOPED_TRACE(std::to_string(p.row) + "," + std::to_string(p.column));
        PcVideo video;
        const uint32_t generation = video.generation();
        video.storeCharacter(p.row, p.column, 'X');
        video.storeAttribute(p.row, p.column, 0x4F);
        EXPECT_EQ(video.readAttribute(p.row, p.column), 0);
        // Two stores and one read, each counted once. The read gives 0 off the grid, unlike the
        // FFh that a wrong segment gives.
        EXPECT_EQ(video.outOfGridAccesses(), 3u);
        EXPECT_EQ(video, PcVideo());
        EXPECT_EQ(video.generation(), generation);
    }
}

struct RunCase {
    const char* name;
    uint8_t row, column;
    std::string characters;
    bool otherSegment;
};

// A run of characters leaves the video as a storeCharacter for each of its
// cells does: the same cells, off-grid count, generation and row marks (a
// row whose cells took the values they held stays unchanged).
TEST(PcVideo, CharacterRunStoresAsOneStoreACell) {
    // Row 7 holds "H", which makes some runs repeat what is there. The run from column 77 stores
    // three characters and has three more that fall off the grid and must be counted like single
    // stores.
    const RunCase cases[] = {
        {"new characters mid-row", 5, 10, "Hello", false},
        {"the characters the row holds", 7, 0, "HHHH", false},
        {"one new character among held ones", 7, 2, "HHxH", false},
        {"run to the last column", 24, 75, "abcde", false},
        {"run past the last column is cut", 3, 77, "abcdef", false},
        {"run starting off the row", 3, 80, "abc", false},
        {"run below the grid", 25, 0, "abc", false},
        {"empty run", 4, 4, "", false},
        {"run to another segment", 5, 10, "Hello", true},
        {"off-grid run to another segment", 25, 0, "ab", true},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo byRun;
        fillRowLetters(byRun);
        if (c.otherSegment) {
            byRun.selectSegment(0xA000);
        }
        byRun.markRows();
        // Copied once the fill, segment and marks are in place, so the two videos differ only in
        // how the characters are stored.
        PcVideo byCell = byRun;
        const auto* characters = reinterpret_cast<const uint8_t*>(c.characters.data());
        const auto count = static_cast<uint8_t>(c.characters.size());
        byRun.storeCharacters(c.row, c.column, characters, count);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned column = c.column + i;
            // Holds the column at 255, because a sum of 256 would turn into column 0 when narrowed
            // and reach a real cell.
            byCell.storeCharacter(c.row, static_cast<uint8_t>(column < 255 ? column : 255),
                                  characters[i]);
        }
        EXPECT_EQ(byRun, byCell);
        EXPECT_EQ(byRun.outOfGridAccesses(), byCell.outOfGridAccesses());
        EXPECT_EQ(byRun.generation(), byCell.generation());
        for (uint8_t row = 0; row < platform::screenRows; ++row) {
            ASSERT_EQ(byRun.rowOrigin(row), byCell.rowOrigin(row)) << int{row};
        }
    }
    // The cases hold runs that change their row and runs that do not.
    PcVideo video;
    fillRowLetters(video);
    video.markRows();
    // Makes sure the comparison above means something: this run puts one "x" into row 7, so the
    // row counts as changed.
    video.storeCharacters(7, 0, reinterpret_cast<const uint8_t*>("HHxH"), 4);
    EXPECT_EQ(video.rowOrigin(7), PcVideo::rowChanged);
    EXPECT_EQ(video.rowText(7).substr(0, 5), "HHxHH");
    video.markRows();
    // The same run again, now over cells that already hold it, so the row keeps its own origin.
    video.storeCharacters(7, 0, reinterpret_cast<const uint8_t*>("HHxH"), 4);
    EXPECT_EQ(video.rowOrigin(7), 7);
}

struct OffGridCursorCase {
    uint8_t row, column, endRow, endColumn;
    bool scrolls;
};

// The cursor keeps an off-grid position; a character written there goes
// nowhere, and line feeds and wraps bring the cursor back onto the grid.
TEST(PcVideo, TeletypeAtOffGridCursorWritesNowhere) {
    // From 30,5 the cursor just advances. From 3,80 the advance goes past the last column and
    // wraps to 4,0. From row 24 or below a wrap ends at 24,0 and scrolls the screen once, even
    // from 255,255.
    const OffGridCursorCase cases[] = {
        {30, 5, 30, 6, false},  {3, 80, 4, 0, false},    {3, 255, 4, 0, false},
        {24, 200, 24, 0, true}, {255, 255, 24, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        PcVideo video;
        fillRowLetters(video);
        video.setCursor(c.row, c.column);
        expectCursor(video, c.row, c.column);
        video.teletype('X');
        expectCursor(video, c.endRow, c.endColumn);
        // The one access is the character itself; a scroll that follows adds nothing to the count.
        EXPECT_EQ(video.outOfGridAccesses(), 1u);
        const std::string column0 = c.scrolls ? allRowLetters.substr(1) + " " : allRowLetters;
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            ASSERT_EQ(columnText(video, column), column0) << int{column};
        }
    }
}

TEST(PcVideo, LineFeedBelowGridScrollsOntoBottomRow) {
    PcVideo video;
    fillRowLetters(video);
    video.setCursor(30, 5);
    // X goes nowhere and moves the cursor to 30,6. The line feed brings it to row 24 and scrolls,
    // and Y is written at 24,6. The former bottom row of Y's is then row 23.
    video.writeDollarString("X\nY$");
    expectCursor(video, 24, 7);
    EXPECT_EQ(video.outOfGridAccesses(), 1u);
    EXPECT_EQ(video.rowText(23), std::string(platform::screenColumns, 'Y'));
    EXPECT_EQ(video.rowText(24), std::string(6, ' ') + "Y" + std::string(73, ' '));
}

TEST(PcVideo, WrongSegmentReachesNoCell) {
    struct Case {
        bool mono;
        uint16_t wrong;
    };
    for (const Case c : {Case{false, platform::monoVideoSegment},
                         Case{true, platform::colourVideoSegment}, Case{false, 0xA000}}) {
        SCOPED_TRACE(c.mono ? "mono adapter" : "colour adapter");
        PcVideo video(c.mono);
        // Kept so that the test can return to the adapter's own segment and show that its cells
        // are intact.
        const uint16_t own = video.videoSegment();
        video.selectSegment(c.wrong);
        const uint32_t generation = video.generation();
        video.storeCharacter(0, 0, 'X');
        video.storeAttribute(0, 0, 0x4F);
        // Nothing answers at the other segment, so the read gives FFh. Such accesses are not
        // off-grid ones and leave that count at 0.
        EXPECT_EQ(video.readAttribute(0, 0), 0xFF);
        EXPECT_EQ(video, PcVideo(c.mono));
        EXPECT_EQ(video.generation(), generation);
        EXPECT_EQ(video.outOfGridAccesses(), 0u);

        video.selectSegment(own);
        // The old attribute proves that the earlier store did not get through, and the store after
        // it shows that access works again.
        EXPECT_EQ(video.readAttribute(0, 0), 0x07);
        video.storeAttribute(0, 0, 0x4F);
        EXPECT_EQ(video.readAttribute(0, 0), 0x4F);
    }
}

TEST(PcVideo, DumpsOfBlankScreen) {
    const PcVideo video;
    // A line per row, 80 cells wide and ended by a newline, the last row included. The attribute
    // dump uses two hexadecimal digits per cell, so its lines are 160 digits long.
    EXPECT_EQ(video.dumpCharacters(), repeat(std::string(80, ' ') + "\n", 25));
    EXPECT_EQ(video.dumpAttributes(), repeat(repeat("07", 80) + "\n", 25));
}

TEST(PcVideo, DumpsShowGlyphsAndHexAttributes) {
    PcVideo video;
    video.storeCharacter(0, 0, 0xC9);
    video.storeCharacter(0, 1, 0xCD);
    // Byte 00h shows as a blank and 01h as a glyph, so neither puts a control code into the dump.
    video.storeCharacter(0, 2, 0x00);
    video.storeCharacter(0, 3, 0x01);
    video.storeCharacter(24, 79, 'z');
    video.storeAttribute(1, 2, 0xAB);
    video.storeAttribute(24, 79, 0x0F);

    EXPECT_EQ(video.rowText(0), "╔═ ☺" + std::string(76, ' '));
    EXPECT_EQ(video.rowText(24), std::string(79, ' ') + "z");
    std::string characters;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        characters += video.rowText(row) + "\n";
    }
    EXPECT_EQ(video.dumpCharacters(), characters);

    const std::string blankLine = repeat("07", 80) + "\n";
    // Row 0 is untouched, row 1 has ABh in its third cell, rows 2 to 23 are the 22 untouched ones,
    // and row 24 ends in 0Fh. The digits are upper case.
    const std::string attributes = blankLine + "0707AB" + repeat("07", 77) + "\n" +
                                   repeat(blankLine, 22) + repeat("07", 79) + "0F\n";
    EXPECT_EQ(video.dumpAttributes(), attributes);
}

struct GenerationCase {
    const char* name;
    std::function<void(PcVideo&)> action;
    bool changes;
};

TEST(PcVideo, GenerationFollowsVisibleChanges) {
    // A cursor move counts as visible, while a bell, a read, an off-grid store and an empty string
    // do not.
    const GenerationCase cases[] = {
        {"cursor", [](PcVideo& v) { v.setCursor(1, 1); }, true},
        {"mode", [](PcVideo& v) { v.setMode(3); }, true},
        {"character", [](PcVideo& v) { v.storeCharacter(1, 1, 'x'); }, true},
        {"attribute", [](PcVideo& v) { v.storeAttribute(1, 1, 0x70); }, true},
        {"scroll", [](PcVideo& v) { v.scroll(platform::ScrollDirection::Up, 1, 7, 0, 0, 24, 79); },
         true},
        {"teletype", [](PcVideo& v) { v.teletype('x'); }, true},
        {"carriage return", [](PcVideo& v) { v.teletype(cr); }, true},
        {"dollar string", [](PcVideo& v) { v.writeDollarString("x$"); }, true},
        {"bell", [](PcVideo& v) { v.teletype(bel); }, false},
        {"read", [](PcVideo& v) { v.readAttribute(1, 1); }, false},
        {"off-grid store", [](PcVideo& v) { v.storeCharacter(25, 0, 'x'); }, false},
        {"empty string", [](PcVideo& v) { v.writeDollarString("$"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcVideo video;
        // Starts at column 5 so that the carriage return has somewhere to move from.
        video.setCursor(0, 5);
        const uint32_t before = video.generation();
        c.action(video);
        // Asks whether the number changed and not by how much, so a single operation may advance
        // it by more than one.
        EXPECT_EQ(video.generation() != before, c.changes);
    }
}

} // namespace
} // namespace pc
