// The paper a printer makes of a job's bytes, as the web host hands it to the
// print dialog: the reader's margins, line ends, overstrikes, tabs, form feeds
// and code page 437 glyphs.
#include "hosts/web/print_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes go in one at a time and the paper is asked for only after the last one, so every case sees
// a finished job.
std::string paperOf(const std::string& bytes) {
    web::PrintJob job;
    for (const char byte : bytes) {
        job.add(static_cast<uint8_t>(byte));
    }
    return job.paperText();
}

struct PaperCase {
    const char* what;
    std::string bytes;
    std::string paper;
};

TEST(PrintJob, PaperShowsWhatAPrinterWouldPrint) {
    // In the margins case the two spaces after CR leave the column at 2 and LF keeps it, so B
    // lands under A with no margin of its own. In the tab case A fills column 0 and the tab moves
    // on to column 8. The literal is split after \x7f because a B following it would be read as
    // another hex digit.
    const PaperCase cases[] = {
        {"nothing", "", ""},
        {"the reader's margins after CR", "  A\r  \nB\r  \nC\r  \n", "  A\n  B\n  C\n"},
        {"a bare LF keeps the column", "  AB\nC", "  AB\n    C\n"},
        {"a last line without LF", "AB", "AB\n"},
        {"overstrike replaces, a space leaves", "AB\r_ ", "_B\n"},
        {"backspace steps back", "A\bB", "B\n"},
        {"tab to the next multiple of 8", "A\tB\r\n\tC", "A       B\n        C\n"},
        {"form feed starts a page", "A\r\n\fB\fC", "A\n\fB\n\fC\n"},
        {"other control codes print nothing",
         "A\x01\x1b\x07\x7f"
         "B",
         "AB\n"},
        {"trailing spaces go", "A   \r\n", "A\n"},
        {"code page 437 as Unicode", "\xCD\xB3\xF8\x82",
         "\xE2\x95\x90\xE2\x94\x82\xC2\xB0\xC3\xA9\n"},
    };
    for (const PaperCase& test : cases) {
        EXPECT_EQ(paperOf(test.bytes), test.paper) << test.what;
    }
}

TEST(PrintJob, TheLongestJobOfShortLinesBecomesTheirPaper) {
    web::PrintJob job;
    // The column stays 0 throughout, so x gets no padding: 65535 line feeds, x and its closing LF
    // make 65537.
    for (int i = 0; i < 65535; ++i) {
        job.add('\n');
    }
    job.add('x');
    const std::string paper = job.paperText();
    EXPECT_EQ(paper.size(), 65535u + 2u);
    EXPECT_EQ(paper.substr(paper.size() - 3), "\nx\n");
}

TEST(PrintJob, KeepsTheBytesAsSent) {
    web::PrintJob job;
    // CR, NUL and FFh must come back raw, uninterpreted.
    for (const uint8_t byte : std::vector<uint8_t>{0x20, 0x0D, 0x00, 0xFF}) {
        job.add(byte);
    }
    EXPECT_EQ(job.bytes(), (std::vector<uint8_t>{0x20, 0x0D, 0x00, 0xFF}));
    job.clear();
    EXPECT_TRUE(job.empty());
}

} // namespace
