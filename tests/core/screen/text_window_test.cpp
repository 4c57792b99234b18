// Checks the text window: one line drawn with each shift and byte kind, whole
// pages from a given top, and the BIOS scrolls of the region, each against
// the cells of the emulated video.
#include "core/screen/text_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/screen/layout.h"
#include "core/text/text_loader.h"
#include "support/fake_pc.h"

namespace screen {
namespace {

using namespace std::string_literals;
using pc::PcVideo;

constexpr uint8_t windowAttribute = 0x1E; // not the default, so the fill is seen

// The viewer's screen with a text loaded and the region blanked, as the key
// loop has it before the first page is drawn.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        config.windowAttribute = windowAttribute;
        drawLayout(pc, config);
        scrollRegion(context, platform::ScrollDirection::Up, 0);
    }

    // The buffer holds `bytes`; the text ends after its last line feed unless
    // `end` says otherwise.
    void load(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->put(static_cast<uint16_t>(i), static_cast<uint8_t>(bytes[i]));
        }
        buffer->setTextEnd(text::findTextEnd(*buffer, static_cast<uint16_t>(bytes.size())));
    }

    // Columns 3-76 of a row as raw bytes.
    std::string regionRow(uint8_t row) const {
        std::string text;
        for (uint8_t column = regionLeft; column <= regionRight; ++column) {
            text += static_cast<char>(pc.characterAt(row, column));
        }
        return text;
    }

    fake::FakePc pc;
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
    ViewContext context{pc, config, *buffer};
};

// What region row shows: blanks, then `shown` from startColumn.
std::string regionText(uint8_t startColumn, const std::string& shown) {
    std::string row(74, ' ');
    row.replace(static_cast<size_t>(startColumn - regionLeft), shown.size(), shown);
    return row.substr(0, 74);
}

// 100 different printable characters, so any shift shows where it starts.
std::string distinctCharacters(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += static_cast<char>(0x21 + i % 94);
    }
    return text;
}

const std::string hundred = distinctCharacters(100);

struct LineCase {
    const char* name;
    std::string text; // the whole text; the line drawn starts at offset 0
    uint8_t startColumn;
    uint8_t skipCount;
    std::string shown; // from startColumn on
    uint16_t next;     // the offset drawLine returns
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<LineCase> lineCases = {
    {"StartValuesShow72", hundred + "\r\nnext\r\n", 4, 1, hundred.substr(0, 72), 102},
    {"ShortLine", "Hello\r\nnext\r\n", 4, 1, "Hello", 7},
    {"TabDroppedNotExpanded", "A\tB\n", 4, 1, "AB", 4},
    {"ControlBytesDropped",
     "A\x01\x0C\x1A\x00\x1B"
     "B\x7F\rC\n"s,
     4, 1,
     "AB\x7F"
     "C",
     11},
    {"HighBytesShown", "\x80\xB3\xDB\xFF\n", 4, 1, "\x80\xB3\xDB\xFF", 5},
    {"EmptyLine", "\nnext\n", 4, 1, "", 1},
    {"CarriageReturnOnly", "\r\nnext\n", 4, 1, "", 2},
    {"StartColumn76ShowsNothing", hundred + "\n", 76, 1, "", 101},
    {"StartColumn75ShowsOne", hundred + "\n", 75, 1, hundred.substr(0, 1), 101},
    {"StartColumn10ShowsUpToColumn75", hundred + "\n", 10, 1, hundred.substr(0, 66), 101},
    {"SkipHidesLeadingCharacters", "ABCDEFG\n", 4, 3, "CDEFG", 8},
    {"SkipIgnoresControlBytes", "\tA\tB\tCDEF\n", 4, 3, "CDEF", 10},
    {"SkipLongerThanLineShowsNothing", "ABC\n", 4, 5, "", 4},
    {"Skip77Hides76", hundred + "\n", 4, 77, hundred.substr(76, 24), 101},
    {"LongLineScannedToLineFeed", std::string(300, 'x') + "\nnext\n", 4, 1, std::string(72, 'x'),
     301},
};

class DrawLineTest : public WindowTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, ShowsLineAndReturnsNextStart) {
    const LineCase& c = GetParam();
    load(c.text);
    context.view.startColumn = c.startColumn;
    context.view.skipCount = c.skipCount;
    context.view.drawRow = 5;
    const PcVideo before = pc.video;

    EXPECT_EQ(drawLine(context, 0), c.next);

    EXPECT_EQ(context.view.drawRow, 6);
    EXPECT_EQ(regionRow(5), regionText(c.startColumn, c.shown));
    // Only characters of row 5 changed: attributes stay as the blank left them.
    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 80; ++column) {
            const bool drawn = row == 5 && column >= regionLeft && column <= regionRight;
            if (!drawn) {
                ASSERT_EQ(pc.video.cell(row, column), before.cell(row, column))
                    << int(row) << "," << int(column);
            }
            ASSERT_EQ(pc.attributeAt(row, column), before.cell(row, column).attribute);
        }
    }
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, DrawLineTest, ::testing::ValuesIn(lineCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(WindowTest, DrawLineAtTextEndDrawsNothingAndMovesRow) {
    load("one\ntwo\ntrailing bytes");
    context.view.drawRow = 7;
    const PcVideo before = pc.video;

    EXPECT_EQ(drawLine(context, 8), 8);

    EXPECT_EQ(context.view.drawRow, 8);
    EXPECT_TRUE(pc.video == before);
}

// redrawPage from a top in the middle of the text, with a shift in force.
TEST_F(WindowTest, RedrawPageDrawsNineteenLinesFromTop) {
    load(fake::numberedLines(30));
    context.view.top = 16; // "Line 3", after two lines of 8 bytes
    context.view.skipCount = 2;
    const PcVideo before = pc.video;

    redrawPage(context);

    for (uint8_t i = 0; i < 19; ++i) {
        const auto row = static_cast<uint8_t>(regionTop + i);
        EXPECT_EQ(regionRow(row), regionText(4, "ine " + std::to_string(3 + i))) << int(row);
    }
    EXPECT_EQ(context.view.drawRow, 22);
    EXPECT_EQ(pc.video.dumpAttributes(), before.dumpAttributes());
}

// Rows after the last line are blanked, not left with what stood there.
TEST_F(WindowTest, RedrawPageOfFewLinesLeavesRowsBlank) {
    load("Line 1\nLine 2\r\n\nLine 4\ntrailing, never drawn");
    for (uint8_t row = regionTop; row <= regionBottom; ++row) {
        for (uint8_t column = regionLeft; column <= regionRight; ++column) {
            pc.video.storeCharacter(row, column, '#');
            pc.video.storeAttribute(row, column, 0x4E);
        }
    }

    redrawPage(context);

    const std::vector<std::string> shown = {"Line 1", "Line 2", "", "Line 4"};
    for (uint8_t i = 0; i < 19; ++i) {
        const auto row = static_cast<uint8_t>(regionTop + i);
        EXPECT_EQ(regionRow(row), regionText(4, i < shown.size() ? shown[i] : "")) << int(row);
        for (uint8_t column = regionLeft; column <= regionRight; ++column) {
            ASSERT_EQ(pc.attributeAt(row, column), windowAttribute)
                << int(row) << "," << int(column);
        }
    }
    EXPECT_EQ(context.view.drawRow, 22);
}

// Every cell of the screen marked with its row (character) and column
// (attribute), so a move shows where each cell came from.
void markEveryCell(PcVideo& video) {
    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 80; ++column) {
            video.storeCharacter(row, column, static_cast<uint8_t>('A' + row));
            video.storeAttribute(row, column, static_cast<uint8_t>(0x80 + column));
        }
    }
}

struct ScrollCase {
    const char* name;
    platform::ScrollDirection direction;
    uint8_t count;
    int rowShift; // a region cell shows the row this far away; 0 means blanked
    uint8_t blankRow;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<ScrollCase> scrollCases = {
    {"UpOne", platform::ScrollDirection::Up, 1, 1, 21},
    {"DownOne", platform::ScrollDirection::Down, 1, -1, 3},
    {"UpZeroBlanks", platform::ScrollDirection::Up, 0, 0, 0},
};

class ScrollRegionTest : public WindowTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollRegionTest, MovesRegionOnly) {
    const ScrollCase& c = GetParam();
    markEveryCell(pc.video);

    scrollRegion(context, c.direction, c.count);

    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 80; ++column) {
            pc::Cell expected{static_cast<uint8_t>('A' + row), static_cast<uint8_t>(0x80 + column)};
            const bool inRegion = row >= regionTop && row <= regionBottom && column >= regionLeft &&
                                  column <= regionRight;
            if (inRegion && (c.rowShift == 0 || row == c.blankRow)) {
                expected = {' ', windowAttribute};
            } else if (inRegion) {
                expected.character = static_cast<uint8_t>('A' + row + c.rowShift);
            }
            ASSERT_EQ(pc.video.cell(row, column), expected) << int(row) << "," << int(column);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scrolls, ScrollRegionTest, ::testing::ValuesIn(scrollCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace screen
