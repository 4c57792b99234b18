// Checks the command table and the navigation commands against the fake: page
// and line moves, the no-ops at either end, short texts, the sideways walk and
// its persistence, and the key loop's handling of keys and Esc.
#include "core/viewer/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/screen/layout.h"
#include "core/screen/text_window.h"
#include "core/text/text_loader.h"
#include "core/viewer/key_loop.h"
#include "support/fake_pc.h"

namespace viewer {
namespace {

using pc::PcVideo;

// The viewer with a text loaded and the layout drawn, as the top-level
// sequence leaves it before the key loop.
class ViewerTest : public ::testing::Test {
  protected:
    void prepare(const std::string& bytes) {
        source = bytes;
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->put(static_cast<uint16_t>(i), static_cast<uint8_t>(bytes[i]));
        }
        buffer->setTextEnd(text::findTextEnd(*buffer, static_cast<uint16_t>(bytes.size())));
        lines.clear();
        starts = {0};
        std::string line;
        for (size_t i = 0; i < buffer->textEnd(); ++i) {
            if (bytes[i] == '\n') {
                lines.push_back(line);
                line.clear();
                starts.push_back(static_cast<uint16_t>(i + 1));
            } else {
                line += bytes[i];
            }
        }
        screen::drawLayout(pc, config);
    }

    // As the key loop starts: the first page drawn by PageDown.
    void start(const std::string& bytes) {
        prepare(bytes);
        context.view.top = 0;
        context.view.bottom = 0;
        ASSERT_EQ(PageDown(context), CommandResult::Continue);
    }

    int lineCount() const { return static_cast<int>(lines.size()); }
    uint16_t lineStart(int index) const { return starts[static_cast<size_t>(index)]; }

    // The index of the line at `offset`, or -1 when it is no line start.
    int lineAt(uint16_t offset) const {
        for (size_t i = 0; i < starts.size(); ++i) {
            if (starts[i] == offset) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Columns 3-76 of a region row as raw bytes.
    std::string regionRow(uint8_t row) const {
        std::string text;
        for (uint8_t column = screen::regionLeft; column <= screen::regionRight; ++column) {
            text += static_cast<char>(pc.characterAt(row, column));
        }
        return text;
    }

    // What a row shows of a line: its printable bytes, the first skipCount - 1
    // hidden, from startColumn up to column 75.
    std::string expectedRow(int index) const {
        std::string row(74, ' ');
        if (index >= lineCount()) {
            return row;
        }
        std::string printable;
        for (const char byte : lines[static_cast<size_t>(index)]) {
            if (static_cast<uint8_t>(byte) >= 0x20) {
                printable += byte;
            }
        }
        const size_t hidden = context.view.skipCount - 1u;
        const size_t room = 76u - context.view.startColumn;
        const std::string shown =
            hidden < printable.size() ? printable.substr(hidden, room) : std::string();
        row.replace(context.view.startColumn - 3u, shown.size(), shown);
        return row;
    }

    // The window shows the 19 lines from top with the shift in force, and
    // bottom is the line after the last one shown.
    void expectPageFrom(int topLine) {
        ASSERT_EQ(lineAt(context.view.top), topLine);
        EXPECT_EQ(lineAt(context.view.bottom), std::min(topLine + 19, lineCount()));
        for (int i = 0; i < 19; ++i) {
            const auto row = static_cast<uint8_t>(screen::regionTop + i);
            EXPECT_EQ(regionRow(row), expectedRow(topLine + i)) << "row " << int(row);
        }
    }

    // Runs a command that must change neither the view nor the screen.
    void expectNoOp(Command command) {
        const screen::ViewState view = context.view;
        const PcVideo video = pc.video;
        EXPECT_EQ(command(context), CommandResult::Continue);
        EXPECT_EQ(context.view, view);
        EXPECT_TRUE(pc.video == video);
    }

    fake::FakePc pc;
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
    screen::ViewContext context{pc, config, *buffer};
    std::string source;
    std::vector<std::string> lines; // without their line feeds
    std::vector<uint16_t> starts;   // every line start, then textEnd
};

struct EntryExpected {
    uint8_t scan;
    Command command;
};

// PgDn, PgUp, Down, Up, Left, Right, Home, End, F9, F10, Esc.
const std::vector<EntryExpected> expectedTable = {
    {0x51, PageDown},   {0x49, PageUp},      {0x50, ScrollDown}, {0x48, ScrollUp},
    {0x4B, ScrollLeft}, {0x4D, ScrollRight}, {0x47, GoTop},      {0x4F, GoEnd},
    {0x43, PrintPage},  {0x44, PrintAll},    {0x01, Exit},
};

TEST(CommandTable, EntriesInOrder) {
    ASSERT_EQ(commandTable.size(), expectedTable.size());
    std::set<uint8_t> scans;
    for (size_t i = 0; i < commandTable.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(commandTable[i].scan, expectedTable[i].scan);
        EXPECT_EQ(commandTable[i].command, expectedTable[i].command);
        EXPECT_NE(commandTable[i].command, nullptr);
        scans.insert(commandTable[i].scan);
    }
    EXPECT_EQ(scans.size(), commandTable.size()) << "a scan code appears twice";
}

TEST(CommandTable, FindCommandForEveryScanCode) {
    for (unsigned scan = 0; scan < 256; ++scan) {
        Command expected = nullptr;
        for (const EntryExpected& entry : expectedTable) {
            if (entry.scan == scan) {
                expected = entry.command;
            }
        }
        EXPECT_EQ(findCommand(static_cast<uint8_t>(scan)), expected) << "scan " << scan;
    }
}

struct NoOpCase {
    const char* name;
    Command command;
    bool onLastPage; // else on the first page
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const NoOpCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<NoOpCase> noOpCases = {
    {"ScrollUpOnFirstPage", ScrollUp, false}, {"PageUpOnFirstPage", PageUp, false},
    {"GoTopOnFirstPage", GoTop, false},       {"ScrollDownOnLastPage", ScrollDown, true},
    {"PageDownOnLastPage", PageDown, true},   {"GoEndOnLastPage", GoEnd, true},
};

class NoOpTest : public ViewerTest, public ::testing::WithParamInterface<NoOpCase> {};

TEST_P(NoOpTest, ChangesNeitherViewNorScreen) {
    start(fake::numberedLines(50));
    if (GetParam().onLastPage) {
        ASSERT_EQ(GoEnd(context), CommandResult::Continue);
        expectPageFrom(31);
    }
    expectNoOp(GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(FirstConditions, NoOpTest, ::testing::ValuesIn(noOpCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ViewerTest, ExitEndsWithoutTouchingViewOrScreen) {
    start(fake::numberedLines(50));
    const screen::ViewState view = context.view;
    const PcVideo video = pc.video;
    EXPECT_EQ(Exit(context), CommandResult::Exit);
    EXPECT_EQ(context.view, view);
    EXPECT_TRUE(pc.video == video);
}

TEST_F(ViewerTest, SidewaysNoOpsAtTheirLimits) {
    start(fake::numberedLines(30));
    context.view.skipCount = 77;
    screen::redrawPage(context);
    expectNoOp(ScrollRight);
    context.view.skipCount = 1;
    context.view.startColumn = 76;
    screen::redrawPage(context);
    expectNoOp(ScrollLeft);
}

// PgDn from a page fewer than 19 lines from the end shows the last 19 lines,
// overlapping the page before.
TEST_F(ViewerTest, PageDownNearEndShowsLastFullPage) {
    start(fake::numberedLines(30));
    ASSERT_EQ(PageDown(context), CommandResult::Continue);
    EXPECT_EQ(context.view.top, lineStart(11));
    EXPECT_EQ(context.view.bottom, buffer->textEnd());
    for (int i = 0; i < 19; ++i) {
        const auto row = static_cast<uint8_t>(3 + i);
        EXPECT_EQ(regionRow(row).substr(1, 8), "Line " + std::to_string(12 + i) + " ")
            << "row " << int(row);
    }
}

struct Move {
    Command command;
    int topLine; // the first line shown afterwards
};

// A walk through 50 lines; the last full page starts at line 31.
TEST_F(ViewerTest, PageAndLineMovesWalk) {
    start(fake::numberedLines(50, "\n"));
    expectPageFrom(0);
    const std::vector<Move> walk = {
        {PageDown, 19},  {PageDown, 31}, {PageUp, 12},     {PageUp, 0},      {GoEnd, 31},
        {ScrollUp, 30},  {ScrollUp, 29}, {PageDown, 31},   {GoTop, 0},       {ScrollDown, 1},
        {ScrollDown, 2}, {PageDown, 21}, {ScrollDown, 22}, {PageUp, 3},      {ScrollUp, 2},
        {PageUp, 0},     {GoEnd, 31},    {PageUp, 12},     {ScrollDown, 13}, {GoTop, 0},
    };
    for (size_t i = 0; i < walk.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "move " << i);
        ASSERT_EQ(walk[i].command(context), CommandResult::Continue);
        expectPageFrom(walk[i].topLine);
    }
}

// With 19 lines or fewer the whole text is on the first page and no vertical
// command has anywhere to go.
TEST_F(ViewerTest, ShortTextsNeverMoveVertically) {
    for (const int count : {1, 2, 18, 19}) {
        for (const char* ending : {"\r\n", "\n"}) {
            SCOPED_TRACE(testing::Message() << count << " lines");
            start(fake::numberedLines(count, ending));
            expectPageFrom(0);
            for (const Command command : {PageDown, PageUp, ScrollDown, ScrollUp, GoTop, GoEnd}) {
                expectNoOp(command);
            }
        }
    }
}

TEST_F(ViewerTest, TwentyLinesScrollOneLine) {
    start(fake::numberedLines(20));
    ASSERT_EQ(ScrollDown(context), CommandResult::Continue);
    expectPageFrom(1);
    expectNoOp(ScrollDown);
    expectNoOp(PageDown);
    ASSERT_EQ(PageUp(context), CommandResult::Continue);
    expectPageFrom(0);
    ASSERT_EQ(PageDown(context), CommandResult::Continue);
    expectPageFrom(1);
}

// A first line of 150 different characters, then short lines and an empty one.
std::string sidewaysText() {
    std::string text;
    for (int i = 0; i < 150; ++i) {
        text += static_cast<char>(0x21 + i % 94);
    }
    text += "\r\n\r\n";
    return text + fake::numberedLines(25);
}

class SidewaysTest : public ViewerTest {
  protected:
    void press(Command command, int times, int columnStep, int skipStep) {
        for (int i = 0; i < times; ++i) {
            const uint8_t column = context.view.startColumn;
            const uint8_t skip = context.view.skipCount;
            ASSERT_EQ(command(context), CommandResult::Continue);
            ASSERT_EQ(context.view.startColumn, column + columnStep) << "press " << i;
            ASSERT_EQ(context.view.skipCount, skip + skipStep) << "press " << i;
            expectPageFrom(0);
        }
    }
};

// Right hides one more leading character per press up to 76; Left shows them
// again, then moves the text right up to column 76; Right brings it back.
TEST_F(SidewaysTest, WalkToBothLimitsAndBack) {
    start(sidewaysText());
    press(ScrollRight, 76, 0, 1);
    EXPECT_EQ(context.view.skipCount, 77);
    expectNoOp(ScrollRight);
    press(ScrollLeft, 76, 0, -1);
    EXPECT_EQ(context.view.skipCount, 1);
    press(ScrollLeft, 72, 1, 0);
    EXPECT_EQ(context.view.startColumn, 76);
    for (uint8_t row = screen::regionTop; row <= screen::regionBottom; ++row) {
        EXPECT_EQ(regionRow(row), std::string(74, ' ')) << "row " << int(row);
    }
    expectNoOp(ScrollLeft);
    press(ScrollRight, 72, -1, 0);
    EXPECT_EQ(context.view.startColumn, 4);
    press(ScrollRight, 1, 0, 1);
}

// Page and line moves draw their new lines with the shift in force.
TEST_F(ViewerTest, ShiftKeptAcrossPageAndLineMoves) {
    std::string text;
    for (int i = 1; i <= 50; ++i) {
        text += "Line " + std::to_string(i) + " " +
                std::string(80, static_cast<char>('a' + i % 26)) + "\r\n";
    }
    start(text);
    struct Shift {
        int rights;
        int lefts;
        uint8_t startColumn;
        uint8_t skipCount;
    };
    for (const Shift shift : {Shift{3, 0, 4, 4}, Shift{0, 10, 11, 1}}) {
        for (int i = 0; i < shift.rights; ++i) {
            ASSERT_EQ(ScrollRight(context), CommandResult::Continue);
        }
        for (int i = 0; i < shift.lefts; ++i) {
            ASSERT_EQ(ScrollLeft(context), CommandResult::Continue);
        }
        const std::vector<Move> walk = {{PageDown, 19}, {ScrollDown, 20}, {ScrollUp, 19},
                                        {PageUp, 0},    {GoEnd, 31},      {ScrollUp, 30},
                                        {GoTop, 0}};
        for (const Move& move : walk) {
            ASSERT_EQ(move.command(context), CommandResult::Continue);
            EXPECT_EQ(context.view.startColumn, shift.startColumn);
            EXPECT_EQ(context.view.skipCount, shift.skipCount);
            expectPageFrom(move.topLine);
        }
    }
}

// The loop starts from the top whatever the view held, and runs until Esc.
TEST_F(ViewerTest, KeyLoopShowsFirstPageAndEndsOnEsc) {
    prepare(fake::numberedLines(50));
    context.view.top = lineStart(30);
    context.view.bottom = lineStart(49);
    pc.pressKeys({fake::keyPgDn, fake::keyEsc, fake::keyPgDn});

    runKeyLoop(context);

    EXPECT_EQ(pc.keyReads, 2u);
    EXPECT_EQ(pc.keys.size(), 1u);
    EXPECT_FALSE(pc.keysRanOut);
    expectPageFrom(19);
}

// Only the scan code selects: a keypad PgDn with its digit, and Esc without
// its character code, act as the table says.
TEST_F(ViewerTest, KeyLoopGoesByScanCodeOnly) {
    prepare(fake::numberedLines(50));
    pc.pressKeys({{0x51, '3'}, {0x01, 0x00}});

    runKeyLoop(context);

    EXPECT_FALSE(pc.keysRanOut);
    EXPECT_TRUE(pc.keys.empty());
    expectPageFrom(19);
}

TEST_F(ViewerTest, KeysOutsideTableChangeNothing) {
    const std::string text = fake::numberedLines(50);
    fake::FakePc reference;
    auto referenceBuffer = std::make_unique<text::TextBuffer>();
    screen::ViewContext referenceContext{reference, config, *referenceBuffer};
    for (size_t i = 0; i < text.size(); ++i) {
        referenceBuffer->put(static_cast<uint16_t>(i), static_cast<uint8_t>(text[i]));
    }
    referenceBuffer->setTextEnd(static_cast<uint16_t>(text.size()));
    screen::drawLayout(reference, config);
    reference.pressKeys({fake::keyEsc});
    runKeyLoop(referenceContext);

    prepare(text);
    pc.pressKeys({fake::keyA,
                  fake::keyEnter,
                  fake::keyPadEnter,
                  {0x00, 0x00},
                  {0x3B, 0x00},
                  {0x52, 0x00},
                  {0xFF, 0xFF},
                  fake::keyEsc});
    runKeyLoop(context);

    EXPECT_EQ(pc.keyReads, 8u);
    EXPECT_FALSE(pc.keysRanOut);
    EXPECT_EQ(context.view, referenceContext.view);
    EXPECT_EQ(pc.video.dumpCharacters(), reference.video.dumpCharacters());
    EXPECT_EQ(pc.video.dumpAttributes(), reference.video.dumpAttributes());
}

} // namespace
} // namespace viewer
