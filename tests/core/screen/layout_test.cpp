// Checks the viewer's fixed screen: one golden picture with the default block,
// and title placements for other lengths and titles, including patched blocks
// whose title would not fit the 80-column row.
#include "core/screen/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/reader/reader.h"
#include "core/screen/screen_grid.h"
#include "support/cell_runs.h"
#include "support/fake_pc.h"

namespace screen {
namespace {

using pc::PcVideo;

// Code page 437 frame glyphs as the dump shows them: D5h B8h D4h BEh corners,
// CDh double horizontal, B3h single vertical; F8h is the degree sign and
// 18h-1Bh the arrows of the key help.
const std::string goldenCharacters =
    "                                 °Mavrolin Ent                                  \n"
    "╒══════════════════════════════════════════════════════════════════════════════╕\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "│                                                                              │\n"
    "╘══════════════════════════════════════════════════════════════════════════════╛\n"
    "  ↑↓→←-Scroll  HOME-Go top  END-Go end  ESC-Exit  F9-Print page  F10-Print all  \n";

// One dump row of attributes from (count, attribute) runs covering 80 cells.
std::string attributeRow(const std::vector<std::pair<int, uint8_t>>& runs) {
    std::string row;
    int cells = 0;
    for (const auto& [count, attribute] : runs) {
        for (int i = 0; i < count; ++i) {
            // High digit first, so 0x4F becomes "4F" and a full row is 160 digits. The shift and
            // the mask both keep the index within 0 to 15.
            row += "0123456789ABCDEF"[attribute >> 4];
            row += "0123456789ABCDEF"[attribute & 0x0F];
        }
        cells += count;
    }
    // A mistyped run length is reported here as a wrong cell total, rather than only as a
    // confusing mismatch in the dump.
    EXPECT_EQ(cells, 80);
    return row + "\n";
}

std::string goldenAttributes() {
    // 30 + 19 + 31 = 80: the bar covers columns 30 to 48. With the frame rows, the 21 window rows
    // and the help row, the dump has 25 rows.
    std::string dump = attributeRow({{30, 0x1F}, {19, 0x4F}, {31, 0x1F}});
    dump += attributeRow({{80, 0x1F}});
    for (int row = 2; row <= 22; ++row) {
        dump += attributeRow({{2, 0x1F}, {76, 0x0A}, {2, 0x1F}});
    }
    dump += attributeRow({{80, 0x1F}});
    // The 70h runs lie under the key names and the 1Fh runs under the text between them. After two
    // blanks come the 4 arrows, then "-Scroll  " with 9 cells, then HOME with 4, and so on.
    // Changing the wording of the help line means changing these counts as well as
    // goldenCharacters.
    dump += attributeRow({{2, 0x1F},
                          {4, 0x70},
                          {9, 0x1F},
                          {4, 0x70},
                          {9, 0x1F},
                          {3, 0x70},
                          {9, 0x1F},
                          {3, 0x70},
                          {7, 0x1F},
                          {2, 0x70},
                          {13, 0x1F},
                          {3, 0x70},
                          {12, 0x1F}});
    return dump;
}

using fake::layRuns;
using fake::Run;

// Both ends are inclusive, so first == last writes one cell and first > last writes none. The
// cells are stored straight into the video, which keeps the expected picture independent of
// drawLayout.
void fill(PcVideo& video, uint8_t row, int first, int last, uint8_t character, uint8_t attribute) {
    for (int column = first; column <= last; ++column) {
        video.storeCharacter(row, static_cast<uint8_t>(column), character);
        video.storeAttribute(row, static_cast<uint8_t>(column), attribute);
    }
}

// The screen map built cell by cell: blue row 0 with the bar, the frame, the
// window's inside, the title runs laid over them, then the key help.
PcVideo expectedLayout(bool mono, int barFirst, int barLast, uint8_t titleAttribute,
                       uint8_t windowAttribute, const std::vector<Run>& title) {
    fake::FakePc pc(mono);
    PcVideo& video = pc.video;
    fill(video, 0, 0, 79, ' ', 0x1F);
    // The bar has to follow the blue fill of the whole row, which would otherwise wipe it out.
    fill(video, 0, barFirst, barLast, ' ', titleAttribute);
    fill(video, 1, 0, 0, 0xD5, 0x1F);
    fill(video, 1, 1, 78, 0xCD, 0x1F);
    fill(video, 1, 79, 79, 0xB8, 0x1F);
    for (uint8_t row = 2; row <= 22; ++row) {
        fill(video, row, 0, 0, 0xB3, 0x1F);
        fill(video, row, 1, 1, ' ', 0x1F);
        fill(video, row, 2, 77, ' ', windowAttribute);
        fill(video, row, 78, 78, ' ', 0x1F);
        fill(video, row, 79, 79, 0xB3, 0x1F);
    }
    fill(video, 23, 0, 0, 0xD4, 0x1F);
    fill(video, 23, 1, 78, 0xCD, 0x1F);
    fill(video, 23, 79, 79, 0xBE, 0x1F);
    // The title goes on after the frame because a long one continues on row 1 and must replace
    // frame cells there, as RunsOntoRowOneOverFrame expects.
    layRuns(video, title);
    // The help row is not spelled out cell by cell here, so the cases using this builder don't pin
    // its wording or colours. DefaultsGolden does that with literal text and attributes.
    showKeyHelp(pc);
    // video refers to a member of the local pc, so the result has to be returned by value.
    return video;
}

void expectSameScreen(const PcVideo& actual, const PcVideo& expected) {
    EXPECT_EQ(actual.dumpCharacters(), expected.dumpCharacters());
    EXPECT_EQ(actual.dumpAttributes(), expected.dumpAttributes());
}

config::ReaderConfig configWithTitle(uint8_t titleLength, const std::string& title) {
    config::ReaderConfig config = config::defaultConfig;
    config.titleLength = titleLength;
    for (size_t i = 0; i < config::titleTextCapacity; ++i) {
        // Every byte of the field is written, which also clears what the default title left
        // behind. A title as long as the field leaves no terminating zero, and anything longer is
        // cut off at titleTextCapacity.
        config.titleText[i] = i < title.size() ? static_cast<uint8_t>(title[i]) : 0;
    }
    return config;
}

TEST(Layout, DefaultsGolden) {
    fake::FakePc pc;
    pc.setVideoMode(2);

    drawLayout(pc, config::defaultConfig);

    EXPECT_EQ(pc.video.dumpCharacters(), goldenCharacters);
    EXPECT_EQ(pc.video.dumpAttributes(), goldenAttributes());
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
    // The builder used by the other cases agrees with the golden picture.
    const std::string title(reinterpret_cast<const char*>(config::defaultConfig.titleText));
    // The text starts in column 31, one cell inside the bar, which begins in column 30.
    expectSameScreen(expectedLayout(false, 30, 48, 0x4F, 0x0A, {{0, 31, title, 0x4F}}), pc.video);
}

struct TitleCase {
    const char* name;
    // The length decides only where the bar and the text start; it doesn't cut the text. Several
    // cases pair length 17 with a much longer or shorter title.
    uint8_t titleLength;
    std::string title; // the title field; bytes past it are zero
    // The bar is titleLength + 2 cells wide and centred, with an odd spare cell going to the
    // right. Length 17 gives 19 cells from (80 - 19) / 2 = 30 to 48, length 16 gives 18 cells from
    // 31 to 48, and length 0 still gives 39 to 40. Lengths above 78 count as 78, which fills
    // columns 0 to 79.
    int barFirst;
    int barLast;
    std::vector<Run> runs;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

// Defined ahead of titleCases, which copies it: objects at namespace scope in one file are
// initialised in the order they are written.
const std::string longTitle78(78, 'T');

// Each string of 26 letters with a line feed after each: one letter per row,
// one column further right each time, down past the bottom row.
std::string staircase() {
    std::string text;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        text += letter;
        text += '\n';
    }
    return text;
}

std::vector<Run> staircaseRuns() {
    std::vector<Run> runs;
    // Only A to X are expected, X being on row 23 in column 54. Y would fall on row 24, where the
    // expected screen has just the key help, and Z on row 25, below the grid.
    for (uint8_t row = 0; row <= 23; ++row) {
        runs.push_back({row, static_cast<uint8_t>(31 + row),
                        std::string(1, static_cast<char>('A' + row)), 0x4F});
    }
    return runs;
}

// A title that passes column 79 goes on at column 0 of the next row: from column 31, 49 letters
// fill row 0, so XYZ lands in columns 0 to 2 of row 1, and 80 letters split into 49 and 31. Byte
// 01h takes the next byte as the new attribute and prints neither. Those literals are split
// because a hex escape takes in every hex digit after it, so "\x1E" directly followed by AB would
// be read as one number.
const std::vector<TitleCase> titleCases = {
    {"EvenLength16", 16, "0123456789abcdef", 31, 48, {{0, 32, "0123456789abcdef", 0x4F}}},
    {"ZeroLength", 0, "", 39, 40, {}},
    {"AttributeEscapes",
     17,
     "\x01\x1E"
     "AB\x01\x4E"
     "CD",
     30,
     48,
     {{0, 31, "AB", 0x1E}, {0, 33, "CD", 0x4E}}},
    {"RunsOntoRowOneOverFrame",
     17,
     std::string(49, 'r') + "XYZ",
     30,
     48,
     {{0, 31, std::string(49, 'r') + "XYZ", 0x4F}}},
    {"CarriageReturn", 17, "AB\rCD", 30, 48, {{0, 31, "AB", 0x4F}, {0, 0, "CD", 0x4F}}},
    {"UnterminatedFieldStopsAtItsEnd",
     17,
     std::string(80, 'u'),
     30,
     48,
     {{0, 31, std::string(80, 'u'), 0x4F}}},
    {"LineFeedsPastBottomRow", 17, staircase(), 30, 48, staircaseRuns()},
    {"Length78", 78, longTitle78, 0, 79, {{0, 1, longTitle78, 0x4F}}},
    {"Length79PlacedAs78", 79, longTitle78, 0, 79, {{0, 1, longTitle78, 0x4F}}},
    {"Length200PlacedAs78", 200, longTitle78, 0, 79, {{0, 1, longTitle78, 0x4F}}},
    {"Length255PlacedAs78", 255, longTitle78, 0, 79, {{0, 1, longTitle78, 0x4F}}},
};

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, PlacesBarAndText) {
    const TitleCase& c = GetParam();
    fake::FakePc pc;
    const config::ReaderConfig config = configWithTitle(c.titleLength, c.title);

    drawLayout(pc, config);

    expectSameScreen(pc.video, expectedLayout(false, c.barFirst, c.barLast, 0x4F, 0x0A, c.runs));
    // The dumps can't show a write that missed the screen, so this separate count is what catches
    // one for long titles and oversized lengths.
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
}

// The case name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique, so new cases must follow that.
INSTANTIATE_TEST_SUITE_P(Titles, TitleTest, ::testing::ValuesIn(titleCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// drawLayout takes both colours from the block it is given; the monochrome
// 70h bar is set in the block by the display set-up, not by drawLayout.
TEST(Layout, AttributesComeFromTheBlock) {
    struct Case {
        bool mono;
        uint8_t titleAttribute;
        uint8_t windowAttribute;
    };
    // The last case keeps 4Fh on a monochrome adapter, which would fail if drawLayout picked the
    // bar colour from the adapter itself.
    for (const Case c : {Case{false, 0x2E, 0x1E}, Case{true, 0x70, 0x07}, Case{true, 0x4F, 0x0A}}) {
        SCOPED_TRACE(testing::Message() << "title " << int(c.titleAttribute));
        fake::FakePc pc(c.mono);
        config::ReaderConfig config = config::defaultConfig;
        config.titleAttribute = c.titleAttribute;
        config.windowAttribute = c.windowAttribute;
        const std::string title(reinterpret_cast<const char*>(config.titleText));

        drawLayout(pc, config);

        expectSameScreen(pc.video,
                         expectedLayout(c.mono, 30, 48, c.titleAttribute, c.windowAttribute,
                                        {{0, 31, title, c.titleAttribute}}));
    }
}

TEST(Layout, MonochromeAdapterDrawsBarIn70h) {
    fake::FakePc pc(true);
    config::ReaderConfig config = config::defaultConfig;
    // This has to come before drawLayout, because it puts 70h into the block that drawLayout then
    // reads. The window attribute is expected to stay at its default, 0Ah.
    reader::initDisplay(pc, config);

    drawLayout(pc, config);

    const std::string title(reinterpret_cast<const char*>(config.titleText));
    expectSameScreen(pc.video, expectedLayout(true, 30, 48, 0x70, 0x0A, {{0, 31, title, 0x70}}));
}

} // namespace
} // namespace screen
