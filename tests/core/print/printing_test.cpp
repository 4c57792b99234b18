// Checks what printing sends, byte for byte, against the fake printer, and the
// paths through the not-ready prompt and Esc: what the status row shows, which
// keys are used up, and that an abandoned job leaves the viewer as it was.
#include "core/print/printing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/reader/reader.h"
#include "core/screen/layout.h"
#include "core/text/text_loader.h"
#include "core/viewer/commands.h"
#include "core/viewer/key_loop.h"
#include "pc/cp437.h"
#include "support/cell_runs.h"
#include "support/fake_pc.h"

namespace print {
namespace {

using pc::PcVideo;

// Row 24 as the fake shows it: its glyphs (UTF-8) and its attributes as the
// 80 hex pairs of the attribute dump.
struct StatusRowView {
    std::string text;
    std::string attributes;
    bool operator==(const StatusRowView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StatusRowView& row) {
    return out << "\n  text [" << row.text << "]\n  attr [" << row.attributes << "]";
}

StatusRowView statusRowOf(const PcVideo& video) {
    const std::string dump = video.dumpAttributes();
    return {video.rowText(24), dump.substr(24u * 161u, 160u)};
}

std::string hexPair(uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

// The row a status text leaves: 1Fh spaces with the pieces from column 2 on.
StatusRowView statusRowWith(const std::vector<fake::Piece>& pieces) {
    StatusRowView row{"  ", "1F1F"};
    size_t cells = 2;
    for (const fake::Piece& piece : pieces) {
        for (const char byte : piece.text) {
            row.text += pc::cp437ToUtf8(static_cast<uint8_t>(byte));
            row.attributes += hexPair(piece.attribute);
            ++cells;
        }
    }
    row.text += std::string(80 - cells, ' ');
    for (; cells < 80; ++cells) {
        row.attributes += "1F";
    }
    return row;
}

const StatusRowView keyHelpRow = statusRowWith(fake::keyHelpPieces);
const StatusRowView printingRow = statusRowWith(fake::printingPieces);
const StatusRowView promptRow = statusRowWith(fake::printerNotReadyPieces);

// The fake, also noting the status row at every print attempt and the whole
// screen at every key read.
class WatchedPc : public fake::FakePc {
  public:
    uint8_t printChar(uint8_t character) override {
        rowAtAttempt.push_back(statusRowOf(video));
        return FakePc::printChar(character);
    }
    platform::Key readKey() override {
        screenAtRead.push_back(video);
        return FakePc::readKey();
    }

    // A key the user presses only at the printer prompt: the watch before each
    // byte never sees it waiting, the prompt's key read takes it.
    void pressAtPrompt(platform::Key key) {
        pressKeyAfterPrinted(key, std::numeric_limits<std::size_t>::max());
    }

    std::vector<StatusRowView> rowAtAttempt;
    std::vector<PcVideo> screenAtRead;
};

// Keys that differ from Enter and Esc in one code only.
constexpr platform::Key keyCtrlBracket{0x1A, 0x1B}; // Ctrl-[ gives Esc's character
constexpr platform::Key keyCtrlEnter{0x1C, 0x0A};   // Enter's scan, line feed
constexpr platform::Key keyEscScanOnly{0x01, 0x00};
constexpr platform::Key keyCtrlM{0x32, 0x0D};
constexpr platform::Key keySpace{0x39, 0x20};

std::string lineRun(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) {
        text += "Line " + std::to_string(i) + "\r  \n";
    }
    return text;
}

// A page of "Line first" to "Line last" (CR LF lines) as the printer gets it.
std::string printedLines(int first, int last) {
    return "  " + lineRun(first, last);
}

// The viewer with a text loaded from README.DAT, the layout drawn and the
// first page shown, as the key loop starts.
class PrintingTest : public ::testing::Test {
  protected:
    void load(const std::string& bytes) {
        pc.addFile("README.DAT", bytes);
        ASSERT_TRUE(text::loadText(pc, config, *buffer));
        screen::drawLayout(pc, config);
        context.view = screen::ViewState{};
        ASSERT_EQ(viewer::PageDown(context), viewer::CommandResult::Continue);
    }

    std::string printed() const { return std::string(pc.printed.begin(), pc.printed.end()); }

    WatchedPc pc;
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
    screen::ViewContext context{pc, config, *buffer};
};

struct StreamCase {
    const char* name;
    std::string text;
    uint8_t mask;
    PrintStatus (*command)(screen::ViewContext&);
    std::string expected;
};

const std::vector<StreamCase> streamCases = {
    {"CrLfLinesEachGetAMargin", "A\r\nB\r\nC\r\n", 0xFF, PrintPage, "  A\r  \nB\r  \nC\r  \n"},
    {"BareLfLinesOnlyFirstGetsAMargin", "A\nB\nC\n", 0xFF, PrintPage, "  A\nB\nC\n"},
    {"PrintAllOnTextShorterThanAPage", "One\r\nTwo\r\n", 0xFF, PrintAll, "  One\r  \nTwo\r  \n"},
    {"PrintPageOnTextShorterThanAPage", "One\r\nTwo\n", 0xFF, PrintPage, "  One\r  \nTwo\n"},
    {"ControlBytesPassThrough", std::string("\x00\x01\x07\x08\x09\x0C\x1A\x1B\x7F\xB3\xFF\n", 12),
     0xFF, PrintAll, std::string("  \x00\x01\x07\x08\x09\x0C\x1A\x1B\x7F\xB3\xFF\n", 14)},
    {"CrInsideALineGetsAMargin", "ab\rcd\n", 0xFF, PrintPage, "  ab\r  cd\n"},
    {"BytesAfterTheLastLineFeedAreNotText", "X\r\nno end", 0xFF, PrintAll, "  X\r  \n"},
    // Bytes go out as the mask left them, so a masked 8Dh is a carriage return.
    {"BytesAsTheMaskLeftThem", "\xC1\xE2x\x8Dy\n", 0x7F, PrintPage, "  Abx\r  y\n"},
};

class StreamTest : public PrintingTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamTest, SendsTheTextWithMarginsAndNothingElse) {
    config.textMask = GetParam().mask;
    load(GetParam().text);
    const screen::ViewState view = context.view;

    EXPECT_EQ(GetParam().command(context), PrintStatus::Done);

    EXPECT_EQ(printed(), GetParam().expected);
    EXPECT_EQ(pc.printAttempts, pc.printed.size()) << "only the bytes themselves go out";
    EXPECT_EQ(pc.beeps(), 0u);
    EXPECT_EQ(statusRowOf(pc.video), keyHelpRow);
    EXPECT_EQ(context.view, view);
}

INSTANTIATE_TEST_SUITE_P(Texts, StreamTest, ::testing::ValuesIn(streamCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(PrintingTest, PrintPageAfterPagingSendsExactlyTheLinesInTheWindow) {
    load(fake::numberedLines(50));
    ASSERT_EQ(viewer::PageDown(context), viewer::CommandResult::Continue);

    EXPECT_EQ(PrintPage(context), PrintStatus::Done);

    EXPECT_EQ(printed(), printedLines(20, 38));
}

TEST_F(PrintingTest, PrintAllAfterPagingSendsTheWholeText) {
    load(fake::numberedLines(50));
    ASSERT_EQ(viewer::PageDown(context), viewer::CommandResult::Continue);

    EXPECT_EQ(PrintAll(context), PrintStatus::Done);

    EXPECT_EQ(printed(), printedLines(1, 50));
}

// Hidden leading characters and a text moved right are printed whole.
TEST_F(PrintingTest, SidewaysShiftDoesNotChangeWhatIsPrinted) {
    using Move = viewer::CommandResult (*)(screen::ViewContext&);
    for (const Move move : {viewer::ScrollRight, viewer::ScrollLeft}) {
        pc.printed.clear();
        load(fake::numberedLines(3));
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(move(context), viewer::CommandResult::Continue);
        }
        ASSERT_FALSE(context.view.skipCount == 1 && context.view.startColumn == 4);

        EXPECT_EQ(PrintPage(context), PrintStatus::Done);

        EXPECT_EQ(printed(), printedLines(1, 3));
    }
}

TEST_F(PrintingTest, PrintingNoticeWhileTheJobRuns) {
    load("A\r\nB\r\n");

    EXPECT_EQ(PrintPage(context), PrintStatus::Done);

    ASSERT_EQ(pc.rowAtAttempt.size(), pc.printed.size());
    for (size_t i = 0; i < pc.rowAtAttempt.size(); ++i) {
        EXPECT_EQ(pc.rowAtAttempt[i], printingRow) << "attempt " << i;
    }
    EXPECT_EQ(statusRowOf(pc.video), keyHelpRow);
}

// The third byte (the first of the text) fails twice; Enter each time sends it
// again, and the prompt stays on the status row until the job ends.
TEST_F(PrintingTest, RetriedByteIsSentOnceInOrder) {
    load("A\r\nB\r\n");
    pc.printerStatuses = {0x90, 0x90, 0x08, 0x28};
    pc.pressAtPrompt(fake::keyEnter);
    pc.pressAtPrompt(fake::keyEnter);

    EXPECT_EQ(PrintPage(context), PrintStatus::Done);

    EXPECT_EQ(printed(), "  A\r  \nB\r  \n");
    EXPECT_EQ(pc.printAttempts, pc.printed.size() + 2);
    EXPECT_EQ(pc.beeps(), 2u);
    EXPECT_EQ(pc.keyReads, 2u);
    EXPECT_TRUE(pc.keys.empty());
    ASSERT_EQ(pc.rowAtAttempt.size(), pc.printAttempts);
    for (size_t i = 0; i < pc.rowAtAttempt.size(); ++i) {
        EXPECT_EQ(pc.rowAtAttempt[i], i < 3 ? printingRow : promptRow) << "attempt " << i;
    }
    ASSERT_EQ(pc.screenAtRead.size(), 2u);
    for (const PcVideo& screen : pc.screenAtRead) {
        EXPECT_EQ(statusRowOf(screen), promptRow);
    }
    EXPECT_EQ(statusRowOf(pc.video), keyHelpRow);
}

TEST_F(PrintingTest, EscWaitingBeforeTheFirstBytePrintsNothing) {
    load("A\r\nB\r\n");
    const screen::ViewState view = context.view;
    pc.pressKeys({fake::keyEsc});

    EXPECT_EQ(PrintPage(context), PrintStatus::Abort);

    EXPECT_EQ(pc.printAttempts, 0u);
    EXPECT_TRUE(pc.printed.empty());
    EXPECT_TRUE(pc.keys.empty()) << "the Esc is used up";
    EXPECT_FALSE(pc.keysRanOut);
    EXPECT_EQ(context.view, view);
}

struct WaitingKeyCase {
    const char* name;
    platform::Key key;
    bool aborts;
};

// Before each byte a waiting key is taken; only Esc's character code ends the
// job, whatever the scan code.
const std::vector<WaitingKeyCase> waitingKeyCases = {
    {"Letter", fake::keyA, false},    {"PgDn", fake::keyPgDn, false},
    {"Enter", fake::keyEnter, false}, {"EscScanOnly", keyEscScanOnly, false},
    {"Esc", fake::keyEsc, true},      {"CtrlBracket", keyCtrlBracket, true},
};

class WaitingKeyTest : public PrintingTest, public ::testing::WithParamInterface<WaitingKeyCase> {};

TEST_P(WaitingKeyTest, TakenMidJob) {
    load("A\r\nB\r\nC\r\n");
    pc.pressKeyAfterPrinted(GetParam().key, 4);

    const PrintStatus status = PrintPage(context);

    EXPECT_TRUE(pc.keys.empty()) << "the waiting key is taken";
    EXPECT_EQ(pc.keyReads, 1u);
    if (GetParam().aborts) {
        EXPECT_EQ(status, PrintStatus::Abort);
        EXPECT_EQ(printed(), "  A\r") << "the job stops where it was";
    } else {
        EXPECT_EQ(status, PrintStatus::Done);
        EXPECT_EQ(printed(), "  A\r  \nB\r  \nC\r  \n");
        EXPECT_EQ(statusRowOf(pc.video), keyHelpRow);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, WaitingKeyTest, ::testing::ValuesIn(waitingKeyCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct PromptCase {
    const char* name;
    std::vector<platform::Key> keys; // pressed at the prompt, in order
    bool continues;
};

// At the prompt only the character code counts: 0Dh continues, 1Bh abandons,
// anything else is ignored and the wait goes on.
const std::vector<PromptCase> promptCases = {
    {"Enter", {fake::keyEnter}, true},
    {"KeypadEnter", {fake::keyPadEnter}, true},
    {"CtrlM", {keyCtrlM}, true},
    {"OtherKeysIgnoredThenEnter",
     {fake::keyA, fake::keyPgDn, fake::keyF9, keySpace, keyCtrlEnter, keyEscScanOnly,
      fake::keyEnter},
     true},
    {"Esc", {fake::keyEsc}, false},
    {"CtrlBracket", {keyCtrlBracket}, false},
    {"OtherKeysIgnoredThenEsc", {fake::keyA, fake::keyF10, keyCtrlEnter, fake::keyEsc}, false},
};

class PromptTest : public PrintingTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, KeysByCharacterCode) {
    load("A\r\nB\r\n");
    pc.printerStatuses = {0x90, 0x90, 0x08};
    for (const platform::Key key : GetParam().keys) {
        pc.pressAtPrompt(key);
    }

    const PrintStatus status = PrintPage(context);

    EXPECT_EQ(pc.keyReads, GetParam().keys.size());
    EXPECT_TRUE(pc.keys.empty());
    EXPECT_FALSE(pc.keysRanOut);
    EXPECT_EQ(pc.beeps(), 1u) << "one beep per failed attempt, not per key";
    if (GetParam().continues) {
        EXPECT_EQ(status, PrintStatus::Done);
        EXPECT_EQ(printed(), "  A\r  \nB\r  \n");
        EXPECT_EQ(statusRowOf(pc.video), keyHelpRow);
    } else {
        EXPECT_EQ(status, PrintStatus::Abort);
        EXPECT_EQ(printed(), "  ");
        EXPECT_EQ(pc.printAttempts, 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptTest, ::testing::ValuesIn(promptCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct StatusBitsCase {
    uint8_t status;
    bool ready;
};

// Time-out (01h), I/O error (08h) and out of paper (20h) mean not ready; busy,
// acknowledge, selected and the unused bits do not.
const std::vector<StatusBitsCase> statusBitsCases = {
    {0x01, false}, {0x08, false}, {0x20, false}, {0x29, false}, {0xFF, false},
    {0x31, false}, {0x10, true},  {0x80, true},  {0x40, true},  {0x02, true},
    {0x04, true},  {0xD6, true},  {0x00, true},
};

class StatusBitsTest : public PrintingTest, public ::testing::WithParamInterface<StatusBitsCase> {};

TEST_P(StatusBitsTest, NotReadyOnlyForTimeoutErrorOrPaperOut) {
    load("A\n");
    pc.printerStatuses = {GetParam().status};
    pc.pressAtPrompt(fake::keyEsc);

    const PrintStatus status = PrintPage(context);

    if (GetParam().ready) {
        EXPECT_EQ(status, PrintStatus::Done);
        EXPECT_EQ(pc.beeps(), 0u);
        EXPECT_EQ(pc.keyReads, 0u);
        EXPECT_EQ(pc.printAttempts, 4u);
    } else {
        EXPECT_EQ(status, PrintStatus::Abort);
        EXPECT_EQ(pc.beeps(), 1u);
        EXPECT_EQ(pc.keyReads, 1u);
        EXPECT_EQ(pc.printAttempts, 1u);
        EXPECT_EQ(statusRowOf(pc.screenAtRead.at(0)), promptRow);
    }
}

INSTANTIATE_TEST_SUITE_P(Bits, StatusBitsTest, ::testing::ValuesIn(statusBitsCases),
                         [](const auto& caseInfo) {
                             return "Status" + hexPair(caseInfo.param.status);
                         });

// The key loop over a 50-line text, page 1 shown.
class KeyLoopPrintTest : public PrintingTest {
  protected:
    void prepare() {
        pc.addFile("README.DAT", fake::numberedLines(50));
        ASSERT_TRUE(text::loadText(pc, config, *buffer));
        screen::drawLayout(pc, config);
    }
};

struct LateKeyCase {
    const char* name;
    size_t lessThanAll; // the key waits once all bytes but this many were sent
    bool runsAfterwards;
};

// A key pressed while the last byte goes out is not taken by the job; one
// pressed a byte earlier is.
const std::vector<LateKeyCase> lateKeyCases = {
    {"PressedAfterTheLastByteRuns", 0, true},
    {"PressedBeforeTheLastByteIsDropped", 1, false},
};

class LateKeyTest : public KeyLoopPrintTest, public ::testing::WithParamInterface<LateKeyCase> {};

TEST_P(LateKeyTest, PgDnDuringTheJob) {
    prepare();
    const size_t all = printedLines(1, 19).size();
    pc.pressKeys({fake::keyF9});
    pc.pressKeyAfterPrinted(fake::keyPgDn, all - GetParam().lessThanAll);
    pc.pressKeys({fake::keyEsc});

    viewer::runKeyLoop(context);

    EXPECT_EQ(printed(), printedLines(1, 19));
    EXPECT_FALSE(pc.keysRanOut);
    const auto page2 = static_cast<uint16_t>(fake::numberedLines(19).size());
    EXPECT_EQ(context.view.top, GetParam().runsAfterwards ? page2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, LateKeyTest, ::testing::ValuesIn(lateKeyCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct AbortCase {
    const char* name;
    std::function<void(WatchedPc&)> abort; // keys and printer after F9
    size_t printedBytes;
    uint32_t beeps;
};

const std::vector<AbortCase> abortCases = {
    {"EscWaitingBeforeTheFirstByte", [](WatchedPc& pc) { pc.pressKeys({fake::keyEsc}); }, 0, 0},
    {"EscWaitingMidJob", [](WatchedPc& pc) { pc.pressKeyAfterPrinted(fake::keyEsc, 7); }, 7, 0},
    {"EscAtThePrompt",
     [](WatchedPc& pc) {
         pc.printerStatuses = {0x90, 0x90, 0x90, 0x08};
         pc.pressAtPrompt(fake::keyEsc);
     },
     3, 1},
    {"CtrlBracketAtThePromptAfterARetry",
     [](WatchedPc& pc) {
         pc.printerStatuses = {0x20, 0x20};
         pc.pressAtPrompt(fake::keyEnter);
         pc.pressAtPrompt(keyCtrlBracket);
     },
     0, 2},
};

class AbortTest : public KeyLoopPrintTest, public ::testing::WithParamInterface<AbortCase> {
  protected:
    // Page 2 with two hidden characters, then F9 and the way of abandoning it,
    // then Esc.
    void script() {
        pc.pressKeys({fake::keyPgDn, fake::keyRight, fake::keyRight, fake::keyF9});
        GetParam().abort(pc);
        pc.pressKeys({fake::keyEsc});
    }
    static constexpr size_t f9Read = 3;
};

// After the abandoned job the window and the view are as before F9, the key
// help is back, and the next Esc ends the loop.
TEST_P(AbortTest, KeyLoopKeepsViewAndWindow) {
    prepare();
    fake::FakePc twinPc;
    screen::ViewContext twin{twinPc, config, *buffer};
    screen::drawLayout(twinPc, config);
    for (const viewer::Command command :
         {viewer::PageDown, viewer::PageDown, viewer::ScrollRight, viewer::ScrollRight}) {
        ASSERT_EQ(command(twin), viewer::CommandResult::Continue);
    }
    script();

    viewer::runKeyLoop(context);

    EXPECT_EQ(pc.printed.size(), GetParam().printedBytes);
    EXPECT_EQ(pc.beeps(), GetParam().beeps);
    EXPECT_EQ(context.view, twin.view);
    EXPECT_TRUE(pc.keys.empty());
    EXPECT_FALSE(pc.keysRanOut);
    ASSERT_GT(pc.screenAtRead.size(), f9Read);
    EXPECT_EQ(pc.screenAtRead[f9Read].dumpCharacters(), twinPc.video.dumpCharacters());
    const PcVideo& atLastRead = pc.screenAtRead.back();
    EXPECT_EQ(atLastRead.dumpCharacters(), twinPc.video.dumpCharacters());
    EXPECT_EQ(atLastRead.dumpAttributes(), twinPc.video.dumpAttributes());
    EXPECT_EQ(statusRowOf(atLastRead), keyHelpRow);
}

// The whole reader: the abandoned job uses up its Esc, and the next one ends
// the reader through its shutdown.
TEST_P(AbortTest, ReaderRunsOnUntilTheNextEsc) {
    pc.addFile("README.DAT", fake::numberedLines(50));
    script();

    reader::runReader(pc, config, *buffer);

    EXPECT_EQ(pc.exitCode, std::optional<uint8_t>(0));
    EXPECT_FALSE(pc.keysRanOut);
    EXPECT_TRUE(pc.keys.empty());
    EXPECT_EQ(pc.printed.size(), GetParam().printedBytes);
    ASSERT_GT(pc.screenAtRead.size(), f9Read);
    const PcVideo& atF9 = pc.screenAtRead[f9Read];
    const PcVideo& atLastRead = pc.screenAtRead.back();
    EXPECT_EQ(atLastRead.dumpCharacters(), atF9.dumpCharacters());
    EXPECT_EQ(atLastRead.dumpAttributes(), atF9.dumpAttributes());
    EXPECT_EQ(statusRowOf(atLastRead), keyHelpRow);
}

INSTANTIATE_TEST_SUITE_P(Ways, AbortTest, ::testing::ValuesIn(abortCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace print
