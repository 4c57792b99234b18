// Checks the attribute-string writer cell by cell against the emulated video,
// and the three status-row texts against rows built from their pieces.
#include "core/screen/screen_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/cell_runs.h"
#include "support/fake_pc.h"

namespace screen {
namespace {

using namespace std::string_literals;

using fake::Run;

// The video as it should be: `video` with every run laid over it.
pc::PcVideo withRuns(pc::PcVideo video, const std::vector<Run>& runs) {
    fake::layRuns(video, runs);
    return video;
}

void expectSameScreen(const pc::PcVideo& actual, const pc::PcVideo& expected) {
    EXPECT_EQ(actual.dumpCharacters(), expected.dumpCharacters());
    EXPECT_EQ(actual.dumpAttributes(), expected.dumpAttributes());
}

std::vector<uint8_t> bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct AttrStringCase {
    const char* name;
    uint8_t row;
    uint8_t column;
    std::string text; // laid as given: no zero is added after it
    uint16_t capacity;
    std::vector<Run> expected;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const AttrStringCase& c, std::ostream* os) {
    *os << c.name;
}

// The first target cell holds attribute 5Ah before each string is laid, every
// other cell the 07h of a mode set.
constexpr uint8_t firstCellAttribute = 0x5A;

const std::vector<AttrStringCase> attrStringCases = {
    {"NoEscapeTakesFirstCellsAttribute", 5, 10, "ABC\0"s, 0xFFFF, {{5, 10, "ABC", 0x5A}}},
    {"EscapesSwitchAttribute",
     3,
     0,
     "\x01\x4FHi\x01\x1Fyo\0"s,
     0xFFFF,
     {{3, 0, "Hi", 0x4F}, {3, 2, "yo", 0x1F}}},
    {"EscapeAfterText",
     7,
     7,
     "a\x01\x70"
     "b\0"s,
     0xFFFF,
     {{7, 7, "a", 0x5A}, {7, 8, "b", 0x70}}},
    {"ZeroEndsString", 2, 2, "AB\0CD\0"s, 0xFFFF, {{2, 2, "AB", 0x5A}}},
    {"EscapeWithZeroEndsString", 2, 2, "AB\x01\0CD\0"s, 0xFFFF, {{2, 2, "AB", 0x5A}}},
    {"LoneEscapeWithZeroWritesNothing", 2, 2, "\x01\0CD\0"s, 0xFFFF, {}},
    {"LineFeedKeepsColumn", 2, 5, "AB\nCD\0"s, 0xFFFF, {{2, 5, "AB", 0x5A}, {3, 7, "CD", 0x5A}}},
    {"CarriageReturnMovesToColumnZero",
     4,
     10,
     "AB\rC\0"s,
     0xFFFF,
     {{4, 10, "AB", 0x5A}, {4, 0, "C", 0x5A}}},
    {"CarriageReturnCountsLineFeeds",
     2,
     5,
     "AB\nCD\n\rEF\0"s,
     0xFFFF,
     {{2, 5, "AB", 0x5A}, {3, 7, "CD", 0x5A}, {4, 0, "EF", 0x5A}}},
    {"CarriageReturnIgnoresWrapPastColumn79",
     4,
     78,
     "ABCD\rX\0"s,
     0xFFFF,
     {{4, 78, "ABCD", 0x5A}, {4, 0, "X", 0x5A}}},
    {"CarriageReturnKeepsAttribute",
     6,
     20,
     "\x01\x2E"
     "A\rB\0"s,
     0xFFFF,
     {{6, 20, "A", 0x2E}, {6, 0, "B", 0x2E}}},
    // Line ends at the string's end move and store nothing: no glyph of
    // 0Dh or 0Ah over what the cells hold.
    {"TrailingCarriageReturnStoresNothing", 4, 10, "AB\r\0"s, 0xFFFF, {{4, 10, "AB", 0x5A}}},
    {"TrailingLineFeedStoresNothing", 4, 10, "AB\n\0"s, 0xFFFF, {{4, 10, "AB", 0x5A}}},
    {"LineEndsInARowStoreNothing",
     4,
     10,
     "A\r\n\n\rB\0"s,
     0xFFFF,
     {{4, 10, "A", 0x5A}, {6, 0, "B", 0x5A}}},
    {"PastColumn79GoesOnNextRow", 0, 78, "WXYZ\0"s, 0xFFFF, {{0, 78, "WXYZ", 0x5A}}},
    {"StopsAtLastCell", 24, 78, "ABCDEF\0"s, 0xFFFF, {{24, 78, "AB", 0x5A}}},
    {"LineFeedOffBottomRowStops", 24, 5, "A\nB\0"s, 0xFFFF, {{24, 5, "A", 0x5A}}},
    {"CarriageReturnAfterLineFeedOffGridStops", 24, 5, "A\n\rB\0"s, 0xFFFF, {{24, 5, "A", 0x5A}}},
    {"CarriageReturnOnRow24", 24, 40, "A\rB\0"s, 0xFFFF, {{24, 40, "A", 0x5A}, {24, 0, "B", 0x5A}}},
    {"CapacityBoundsUnterminatedString", 9, 0, "ABCDEF"s, 3, {{9, 0, "ABC", 0x5A}}},
    {"CapacityCutsEscape",
     9,
     0,
     "AB\x01\x4F"
     "C"s,
     3,
     {{9, 0, "AB", 0x5A}}},
    {"StartRowOffGridWritesNothing", 25, 0, "AB\0"s, 0xFFFF, {}},
    {"StartColumnOffGridWritesNothing", 0, 80, "AB\0"s, 0xFFFF, {}},
};

class AttrStringTest : public ::testing::TestWithParam<AttrStringCase> {};

TEST_P(AttrStringTest, LaysCells) {
    const AttrStringCase& c = GetParam();
    fake::FakePc pc;
    if (c.row < 25 && c.column < 80) {
        pc.video.storeAttribute(c.row, c.column, firstCellAttribute);
    }
    pc.setCursor(22, 3);
    const pc::PcVideo expected = withRuns(pc.video, c.expected);
    const std::vector<uint8_t> text = bytes(c.text);

    writeAttrString(pc, c.row, c.column, text.data(), c.capacity);

    expectSameScreen(pc.video, expected);
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
    // Cells are stored in video memory directly; the hardware cursor stays put.
    EXPECT_EQ(pc.video.cursorRow(), 22);
    EXPECT_EQ(pc.video.cursorColumn(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, AttrStringTest, ::testing::ValuesIn(attrStringCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A long string from the top-left corner fills every cell once and stops at
// the last one, whatever follows in the string.
TEST(WriteAttrString, FullScreenStringStopsAtLastCell) {
    fake::FakePc pc;
    std::string text(2100, 'x');
    text[1999] = 'L';
    text[2000] = 'M';
    text += '\0';
    const std::vector<uint8_t> bytesOfText = bytes(text);

    writeAttrString(pc, 0, 0, bytesOfText.data());

    EXPECT_EQ(pc.characterAt(24, 79), 'L');
    EXPECT_EQ(pc.characterAt(0, 0), 'x');
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
}

using fake::keyHelpPieces;
using fake::Piece;
using fake::printerNotReadyPieces;
using fake::printingPieces;

std::vector<Run> statusRuns(const std::vector<Piece>& pieces) {
    std::vector<Run> runs = {{24, 0, std::string(80, ' '), 0x1F}};
    uint8_t column = 2;
    for (const Piece& piece : pieces) {
        runs.push_back({24, column, piece.text, piece.attribute});
        column = static_cast<uint8_t>(column + piece.text.size());
    }
    return runs;
}

size_t textLength(const std::vector<Piece>& pieces) {
    size_t length = 0;
    for (const Piece& piece : pieces) {
        length += piece.text.size();
    }
    return length;
}

struct StatusCase {
    const char* name;
    std::function<void(platform::PcServices&)> show;
    const std::vector<Piece>* pieces;
    uint8_t firstFreeColumn; // the first column after the text
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<StatusCase> statusCases = {
    {"KeyHelp", showKeyHelp, &keyHelpPieces, 78},
    {"Printing", showPrinting, &printingPieces, 25},
    {"PrinterNotReady", showPrinterNotReady, &printerNotReadyPieces, 58},
};

class StatusTextTest : public ::testing::TestWithParam<StatusCase> {};

// Rows 0-23 full of other cells show that a status text touches row 24 only,
// and a row 24 full of them that what stood there before does not matter.
void fillScreen(fake::FakePc& pc) {
    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 80; ++column) {
            pc.video.storeCharacter(row, column, static_cast<uint8_t>('a' + row));
            pc.video.storeAttribute(row, column, 0x4E);
        }
    }
}

TEST_P(StatusTextTest, RowExactlyAsPieces) {
    const StatusCase& c = GetParam();
    ASSERT_EQ(2 + textLength(*c.pieces), c.firstFreeColumn);
    fake::FakePc pc;
    fillScreen(pc);
    const pc::PcVideo expected = withRuns(pc.video, statusRuns(*c.pieces));

    c.show(pc);

    expectSameScreen(pc.video, expected);
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
}

// A shorter text after the longer key help leaves nothing of it behind.
TEST_P(StatusTextTest, AfterKeyHelpOnlyStatusSpacesFollow) {
    const StatusCase& c = GetParam();
    fake::FakePc pc;
    showKeyHelp(pc);

    c.show(pc);

    for (uint8_t column = 0; column < 80; ++column) {
        if (column >= 2 && column < c.firstFreeColumn) {
            continue;
        }
        EXPECT_EQ(pc.characterAt(24, column), ' ') << "column " << int(column);
        EXPECT_EQ(pc.attributeAt(24, column), 0x1F) << "column " << int(column);
    }
    fake::FakePc fresh;
    c.show(fresh);
    EXPECT_EQ(pc.video.dumpCharacters(), fresh.video.dumpCharacters());
    EXPECT_EQ(pc.video.dumpAttributes(), fresh.video.dumpAttributes());
}

INSTANTIATE_TEST_SUITE_P(Texts, StatusTextTest, ::testing::ValuesIn(statusCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ClearStatusRow, SpacesInStatusAttributeOnRow24Only) {
    fake::FakePc pc;
    fillScreen(pc);
    const pc::PcVideo expected = withRuns(pc.video, {{24, 0, std::string(80, ' '), 0x1F}});

    clearStatusRow(pc);

    expectSameScreen(pc.video, expected);
}

} // namespace
} // namespace screen
