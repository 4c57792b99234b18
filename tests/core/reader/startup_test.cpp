// The reader's whole run against the fake PC, cell by cell: the start banner,
// the colour and monochrome adapters, and the screen that shutdown leaves to
// DOS after the viewer and after the text file error.
#include "core/reader/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_pc.h"

namespace reader {
namespace {

using pc::Cell;
using pc::PcVideo;

std::string trimmed(std::string row) {
    // For an all-blank or empty row find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased. That is why a blank screen row can be compared with "".
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A fake PC that records the modes and segments chosen, and the screen when
// the settle delay starts (the banner with its final count) and at each key
// read (the viewer).
class StartupPc : public fake::FakePc {
  public:
    using FakePc::FakePc;

    void setVideoMode(uint8_t mode) override {
        modes.push_back(mode);
        FakePc::setVideoMode(mode);
    }
    void selectVideoSegment(uint16_t segment) override {
        segments.push_back(segment);
        FakePc::selectVideoSegment(segment);
    }
    uint8_t getSeconds() override {
        // Only the first clock reading takes a copy, and it does so before forwarding the call, so
        // later readings in the same delay can't replace it. If the clock is never read the
        // optional stays empty, hence the ASSERT_TRUE before each use.
        if (!atSettle) {
            atSettle = video;
        }
        return FakePc::getSeconds();
    }
    platform::Key readKey() override {
        // Each read overwrites the copy, so it ends up as the screen just before the last key was
        // taken. With a single Esc queued, that is the viewer before shutdown changes anything.
        atKeyRead = video;
        return FakePc::readKey();
    }

    std::vector<uint8_t> modes;
    std::vector<uint16_t> segments;
    std::optional<PcVideo> atSettle;
    std::optional<PcVideo> atKeyRead;
};

// One whole run: a fake PC, its own configuration copy and text buffer.
struct ReaderRun {
    explicit ReaderRun(bool monochrome = false) : pc(monochrome) {}

    void start() { runReader(pc, config, *buffer); }

    StartupPc pc;
    // This is a copy because the run writes to its configuration: on the monochrome adapter
    // titleAttribute is changed. Sharing one block would carry that change into the next run.
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
};

struct Adapter {
    const char* name;
    bool monochrome;
    uint8_t mode;
    uint16_t segment;
    uint8_t titleAttribute;
};

const std::vector<Adapter> adapters{
    {"colour", false, colourTextMode, platform::colourVideoSegment, 0x4F},
    {"monochrome", true, monoTextMode, platform::monoVideoSegment, monoTitleAttribute},
};

// Attributes of a newly constructed PcVideo, as one string. Comparing whole dumps makes a single
// coloured cell anywhere on the screen fail the test.
const std::string allPlain = PcVideo().dumpAttributes();

// Rows not listed must be blank.
void expectRows(const PcVideo& video, const std::vector<std::pair<uint8_t, std::string>>& rows) {
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        std::string expected;
        // The scan doesn't stop at a match, so if a row number is listed twice the last text wins.
        // A number at or beyond screenRows is never compared.
        for (const auto& [number, text] : rows) {
            if (number == row) {
                expected = text;
            }
        }
        // int{row} makes the message print a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(trimmed(video.rowText(row)), expected) << "row " << int{row};
    }
}

void expectEndedCleanly(const StartupPc& pc) {
    EXPECT_EQ(pc.video.cursorRow(), 23);
    EXPECT_EQ(pc.video.cursorColumn(), 0);
    // An exitCode that was never set compares unequal to 0, so a run that returns without
    // terminating fails here too.
    EXPECT_EQ(pc.exitCode, std::optional<uint8_t>(0));
    EXPECT_EQ(pc.callsAfterTerminate, 0u);
    EXPECT_EQ(pc.video.outOfGridAccesses(), 0u);
}

TEST(Startup, BannerWithFinalCountInPlainAttribute) {
    for (const Adapter& adapter : adapters) {
        SCOPED_TRACE(adapter.name);
        ReaderRun run(adapter.monochrome);
        run.pc.addFile("README.DAT", "one\r\ntwo\r\nthree\r\n");
        run.pc.pressKeys({fake::keyEsc});
        run.start();
        ASSERT_TRUE(run.pc.atSettle);
        const PcVideo& banner = *run.pc.atSettle;
        // The notice row is read from the screen and handed back as its own expected text, so
        // expectRows can't fail on row 3. The two checks after it are what test its content.
        const std::string notice = trimmed(banner.rowText(3));
        expectRows(banner, {{2, "TEXT FILE READER  Version 1.12"},
                            {3, notice},
                            {5, "Loading text data: README.DAT"},
                            {8, "    Lines: 3"}});
        EXPECT_NE(notice.find("Mavrolin Ent"), std::string::npos) << notice;
        EXPECT_NE(notice.front(), ' ');
        EXPECT_EQ(banner.dumpAttributes(), allPlain);
    }
}

// A patched name without its zero shows all 15 bytes and nothing of the next field.
TEST(Startup, BannerShowsUnterminatedFileNameWhole) {
    ReaderRun run;
    // The literal is the 15 letters A to O plus a zero. Copying just fileNameCapacity bytes leaves
    // that zero out and overwrites the whole field, so no terminator remains in it.
    std::memcpy(run.config.fileName, "ABCDEFGHIJKLMNO", config::fileNameCapacity);
    // The file needs the same 15-letter name: a failed load never reads the clock, and atSettle
    // would then stay empty.
    run.pc.addFile("ABCDEFGHIJKLMNO", "text\r\n");
    run.pc.pressKeys({fake::keyEsc});
    run.start();
    ASSERT_TRUE(run.pc.atSettle);
    EXPECT_EQ(trimmed(run.pc.atSettle->rowText(5)), "Loading text data: ABCDEFGHIJKLMNO");
}

TEST(Startup, AdapterChoosesModeSegmentAndTitleAttribute) {
    std::optional<PcVideo> colourViewer;
    for (const Adapter& adapter : adapters) {
        SCOPED_TRACE(adapter.name);
        ReaderRun run(adapter.monochrome);
        run.pc.addFile("README.DAT", fake::numberedLines(30));
        run.pc.pressKeys({fake::keyEsc});
        run.start();
        // Comparing with a one-element vector checks the number of calls as well as the value:
        // setting the mode twice fails even if both modes are right. The segment check below works
        // the same way.
        EXPECT_EQ(run.pc.modes, std::vector<uint8_t>{adapter.mode});
        EXPECT_EQ(run.pc.segments, std::vector<uint16_t>{adapter.segment});
        EXPECT_EQ(run.pc.video.mode(), adapter.mode);
        EXPECT_EQ(run.config.titleAttribute, adapter.titleAttribute);
        ASSERT_TRUE(run.pc.atKeyRead);
        const PcVideo& viewer = *run.pc.atKeyRead;
        EXPECT_EQ(viewer.cursorRow(), 22);
        EXPECT_EQ(viewer.cursorColumn(), 3);
        // The default title bar covers columns 30-48 of row 0.
        EXPECT_EQ(viewer.cell(0, 29).attribute, 0x1F);
        // The bar is 48 - 30 + 1 = 19 cells wide. The checks on columns 29 and 49 pin its edges,
        // so a bar one cell too wide or shifted by one is caught.
        for (uint8_t column = 30; column <= 48; ++column) {
            EXPECT_EQ(viewer.cell(0, column).attribute, adapter.titleAttribute) << int{column};
        }
        EXPECT_EQ(viewer.cell(0, 49).attribute, 0x1F);
        // 31 blanks and the two that begin the title text put the degree sign in column 33.
        EXPECT_EQ(trimmed(viewer.rowText(0)), std::string(31, ' ') + "  °Mavrolin Ent");
        // The first adapter's screen is only stored; the second pass compares against it. Adapters
        // added to the list would be compared with that first one as well.
        if (!colourViewer) {
            colourViewer = viewer;
            continue;
        }
        // Every cell outside the title bar looks the same on both adapters.
        for (uint8_t row = 0; row < platform::screenRows; ++row) {
            for (uint8_t column = 0; column < platform::screenColumns; ++column) {
                if (row != 0 || column < 30 || column > 48) {
                    EXPECT_EQ(viewer.cell(row, column), colourViewer->cell(row, column))
                        << int{row} << "," << int{column};
                }
            }
        }
    }
}

// After Esc the viewer stays, one row higher, above a blank row 24.
TEST(Startup, ShutdownAfterViewerMovesScreenUpOneRow) {
    const std::string frameBottom = "╘" + [] {
        std::string line;
        // The line is built in a loop because the glyph takes several bytes in the source string,
        // which std::string(78, c) can't repeat. With the two corners it fills 80 columns.
        for (int i = 0; i < 78; ++i) {
            line += "═";
        }
        return line;
    }() + "╛";
    for (const Adapter& adapter : adapters) {
        SCOPED_TRACE(adapter.name);
        ReaderRun run(adapter.monochrome);
        run.pc.addFile("README.DAT", fake::numberedLines(30));
        run.pc.pressKeys({fake::keyEsc});
        run.start();
        EXPECT_FALSE(run.pc.keysRanOut);
        ASSERT_TRUE(run.pc.atKeyRead);
        const PcVideo& viewer = *run.pc.atKeyRead;
        const PcVideo& after = run.pc.video;
        // The loop stops at row 23 because it reads row + 1 from the viewer. The viewer's own row
        // 0, the title bar, has scrolled off and has no counterpart.
        for (uint8_t row = 0; row + 1 < platform::screenRows; ++row) {
            for (uint8_t column = 0; column < platform::screenColumns; ++column) {
                ASSERT_EQ(after.cell(row, column),
                          viewer.cell(static_cast<uint8_t>(row + 1), column))
                    << int{row} << "," << int{column};
            }
        }
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            // The parentheses around Cell{...} are needed: braces don't shield a comma from the
            // preprocessor, which would otherwise see an extra macro argument.
            EXPECT_EQ(after.cell(24, column), (Cell{' ', 0x07})) << int{column};
        }
        EXPECT_EQ(after.rowText(22), frameBottom);
        EXPECT_EQ(trimmed(after.rowText(23)),
                  "  ↑↓→←-Scroll  HOME-Go top  END-Go end  ESC-Exit  F9-Print page  F10-Print all");
        // The first text line, drawn from column 4, now on row 2.
        EXPECT_EQ(after.rowText(2), "│   Line 1" + std::string(69, ' ') + "│");
        expectEndedCleanly(run.pc);
    }
}

// A failed load skips the viewer: the banner and the message move up one row.
TEST(Startup, ShutdownAfterTextFileError) {
    struct Case {
        const char* name;
        bool exists;
        std::string file;
    };
    for (const Adapter& adapter : adapters) {
        for (const Case& c : {Case{"missing file", false, ""}, Case{"empty file", true, ""}}) {
            SCOPED_TRACE(std::string(adapter.name) + ", " + c.name);
            ReaderRun run(adapter.monochrome);
            if (c.exists) {
                run.pc.addFile("README.DAT", c.file);
            }
            // No key is queued, since this path must end without reading one; keyReads is checked
            // below. The banner rows 2, 3, 5 and 8 of the first test are expected one higher, at
            // 1, 2, 4 and 7.
            run.start();
            const std::string notice = trimmed(run.pc.video.rowText(2));
            expectRows(run.pc.video, {{1, "TEXT FILE READER  Version 1.12"},
                                      {2, notice},
                                      {4, "Loading text data: README.DAT"},
                                      {7, "    Lines:"},
                                      {22, " -- TEXT FILE ERROR, Program abort !"}});
            EXPECT_NE(notice.find("Mavrolin Ent"), std::string::npos) << notice;
            EXPECT_EQ(run.pc.video.dumpAttributes(), allPlain);
            EXPECT_EQ(run.pc.beeps(), 1u);
            EXPECT_EQ(run.pc.keyReads, 0u);
            // Zero clock readings show that the settle delay is skipped after a failed load.
            EXPECT_EQ(run.pc.secondsReadings, 0u);
            EXPECT_EQ(run.pc.video.mode(), adapter.mode);
            expectEndedCleanly(run.pc);
        }
    }
}

} // namespace
} // namespace reader
