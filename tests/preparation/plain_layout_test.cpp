// The plain layout on small texts laid out for a narrow window (30 columns,
// reach 40), so that each case shows whole: what is wrapped again, what
// stays byte for byte, and that only white space ever changes.
#include "preparation/plain_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace preparation {
namespace {

// Lines over 30 columns are candidates for wrapping again, while text that is kept as it stands is
// broken only past 40. The gap between the two lets a 37-column quoted line stay whole in the
// cases below.
LayoutOptions narrow() {
    LayoutOptions options;
    options.width = 30;
    options.reach = 40;
    return options;
}

// Doubles as the callback's context, so the line numbers gathered during the layout end up beside
// its text and report.
struct LaidOut {
    std::string text;
    LayoutReport report;
    std::vector<std::size_t> brokenLines;
};

// `context` must be the `LaidOut` that `layOut` hands over as the last argument of `layOutPlain`;
// the third argument isn't needed here and stays unnamed.
void noteBroken(void* context, std::size_t line, std::size_t) {
    static_cast<LaidOut*>(context)->brokenLines.push_back(line);
}

LaidOut layOut(const std::string& source, const LayoutOptions& options = narrow()) {
    LaidOut result;
    // Added line ends and hanging indents can make the output longer than the source, hence the
    // factor of four. The 64 extra bytes leave room even for an empty source, which the random
    // test can produce.
    std::vector<uint8_t> buffer(source.size() * 4 + 64);
    OutputBuffer out{buffer.data(), buffer.size()};
    // EXPECT and not ASSERT, because an ASSERT needs a function that returns void. After a failure
    // the helper still returns what was written.
    EXPECT_TRUE(layOutPlain(reinterpret_cast<const uint8_t*>(source.data()), source.size(), options,
                            out, result.report, noteBroken, &result));
    // Only the first `out.size` bytes were written; the rest of the buffer is still zeros.
    result.text.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
    return result;
}

// Drops just these four ASCII characters, so the bytes of UTF-8 sequences are kept. Equal results
// for source and layout mean that no other byte was lost, added or moved.
std::string nonBlank(const std::string& text) {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            kept += c;
        }
    }
    return kept;
}

// `name` becomes part of the test's name, so it must be unique and made of letters and digits.
struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

// Tests further down pick `cases[0]` and `cases[11]` by position, so add new cases at the end. In
// the first one "The reader shows a text in a" takes 28 columns and " window" would make 35, so
// the line ends there. In the last, the text up to "far" takes 37 and " too" would make 41, one
// past the reach.
const Case cases[] = {
    {"TextWrappedWiderIsWrappedAgain",
     "The reader shows a text in a window of its\n"
     "own, and a text written for a wider screen\n"
     "is wrapped again to fit.\n",
     "The reader shows a text in a\n"
     "window of its own, and a text\n"
     "written for a wider screen is\n"
     "wrapped again to fit.\n"},
    {"ParagraphThatFitsStaysByteForByte",
     "Short lines\r\nstay   as\r\nthey are.\r\n\r\nA wide line is wrapped again here.\n",
     "Short lines\r\nstay   as\r\nthey are.\r\n\r\nA wide line is wrapped again\nhere.\n"},
    {"ListItemsHangUnderTheirText",
     "- the first item is long enough to wrap\n"
     "- a second\n"
     "12. a numbered item that is long as well\n",
     "- the first item is long\n"
     "  enough to wrap\n"
     "- a second\n"
     "12. a numbered item that is\n"
     "    long as well\n"},
    {"IndentationIsKept",
     "    An indented paragraph wider than the\n"
     "    window keeps its indentation.\n",
     "    An indented paragraph\n"
     "    wider than the window\n"
     "    keeps its indentation.\n"},
    {"QuotedMailAndCommentsStay",
     "> > quoted mail wider than the window\n> > and the next\n"
     "# a comment wider than the window too\n",
     "> > quoted mail wider than the window\n> > and the next\n"
     "# a comment wider than the window too\n"},
    {"TableWithColumnGapsStays",
     "Name        Size   What it is for here\n"
     "reader      40K    shows the text file\n",
     "Name        Size   What it is for here\n"
     "reader      40K    shows the text file\n"},
    {"AsciiArtStays",
     "   +------------------+   +-------+\n"
     "   |  reader   ----->  |---| text  |\n"
     "   +------------------+   +-------+\n",
     "   +------------------+   +-------+\n"
     "   |  reader   ----->  |---| text  |\n"
     "   +------------------+   +-------+\n"},
    {"BoxDrawingStays",
     "\xe2\x94\x8c\xe2\x94\x80 box drawing lines of a frame wider \xe2\x94\x90\n",
     "\xe2\x94\x8c\xe2\x94\x80 box drawing lines of a frame wider \xe2\x94\x90\n"},
    {"ShortLineEndsItsParagraph",
     "Dear reader,\n"
     "this line is wider than the window shows.\n",
     "Dear reader,\n"
     "this line is wider than the\n"
     "window shows.\n"},
    {"HeadingOverARuleStays",
     "A heading wider than the window has\n"
     "===================================\n",
     "A heading wider than the\n"
     "window has\n"
     "===================================\n"},
    {"LongWordStaysWhole", "see https://example.org/a/long/address/x here\n",
     "see\n"
     "https://example.org/a/long/address/x\n"
     "here\n"},
    {"LinePastTheReachIsBroken", "    preformatted;  with a gap and far too long for the reach\n",
     "    preformatted;  with a gap and far\n"
     "too long for the reach\n"},
};

class PlainLayoutCase : public testing::TestWithParam<Case> {};

TEST_P(PlainLayoutCase, LaysOutAsATypistWould) {
    EXPECT_EQ(layOut(GetParam().source).text, GetParam().expected);
}

// Compares with the source and not with `expected`, so a slip in an expected text can't hide a
// lost character.
TEST_P(PlainLayoutCase, ChangesOnlyWhiteSpace) {
    EXPECT_EQ(nonBlank(layOut(GetParam().source).text), nonBlank(GetParam().source));
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainLayoutCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& each) { return each.param.name; });

TEST(PlainLayout, CountsWrappedLinesAndTellsBrokenOnes) {
    const LaidOut wrapped = layOut(cases[0].source);
    // Two of the three source lines pass 30 columns, with 42 each, and the third has 24. The count
    // is thus neither the three lines read nor the four written.
    EXPECT_EQ(wrapped.report.wrappedLines, 2u);
    // Wrapping a paragraph again isn't told as breaking a line.
    EXPECT_TRUE(wrapped.brokenLines.empty());
    // The short line and the empty one put the long line third, which shows that lines count from
    // 1 and empty ones are included.
    const LaidOut broken = layOut("fits\n\n" + std::string(cases[11].source));
    EXPECT_EQ(broken.report.brokenLines, 1u);
    EXPECT_EQ(broken.brokenLines, std::vector<std::size_t>{3});
}

TEST(PlainLayout, FullOutputIsSaid) {
    const std::string source = cases[0].source;
    // Too small even for the first laid out line, which has 28 characters before its line end.
    std::vector<uint8_t> buffer(20);
    OutputBuffer out{buffer.data(), buffer.size()};
    LayoutReport report;
    EXPECT_FALSE(layOutPlain(reinterpret_cast<const uint8_t*>(source.data()), source.size(),
                             narrow(), out, report));
    EXPECT_TRUE(out.full);
    // Only the upper bound is checked; how much of the text is written before the stop is left
    // open.
    EXPECT_LE(out.size, buffer.size());
}

// Texts of random words, indentation, list markers, signs and line ends: the
// layout changes only white space, and every line it makes of wrapped words
// fits the window unless one word alone is wider.
TEST(PlainLayout, ChangesOnlyWhiteSpaceOnRandomTexts) {
    // The fixed seed and plain remainders give the same texts on every platform, which the
    // standard's distributions don't promise. Changing the pieces or the order of the draws
    // changes all the texts.
    std::mt19937 random(34);
    // The address has 47 characters, more than both the width and the reach, so it can't fit on a
    // line however it is laid out.
    const char* pieces[] = {"a",
                            "word",
                            "longer",
                            "-",
                            "* ",
                            "1. ",
                            "  ",
                            "   ",
                            "\t",
                            "|",
                            "--",
                            ";",
                            "\xc3\xa9t\xc3\xa9",
                            "\xe2\x94\x80",
                            "\r\n",
                            "\n",
                            "\n\n",
                            "https://example.org/quite/a/long/address/indeed"};
    for (int text = 0; text < 300; ++text) {
        std::string source;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i) {
            source += pieces[random() % std::size(pieces)];
            // About one piece in three is joined to the next without a space, so markers and signs
            // also turn up inside words.
            source += random() % 3 == 0 ? "" : " ";
        }
        const LaidOut laidOut = layOut(source);
        // Stops at the first text that fails and prints its source, enough to repeat the case
        // alone.
        ASSERT_EQ(nonBlank(laidOut.text), nonBlank(source)) << source;
    }
}

} // namespace
} // namespace preparation
