// The Markdown layout on small texts laid out for a 40-column window: one
// case per kind of block or inline, and the promise that no word is lost:
// every word of the parser's own plain rendering is in ours, in order.
#include "markdown/markdown_layout.h"

#include "support/laid_out_words.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace markdown {
namespace {

// Runs Markdown sources through the layout and checks the result in two ways: byte for byte
// against fixed expectations, and word for word against the plain text the parser itself gives.
// The second check needs no expected text, so it also covers random documents and tables of
// awkward widths. Sources go in as strings, and the helpers here return strings too, holding UTF-8
// in which a frame or rule glyph takes three bytes. The window is 40 columns wide unless a test
// asks for another width.
std::string layOut(const std::string& source, uint16_t width = 40) {
    preparation::LayoutOptions options;
    options.width = width;
    // The output can be far longer than its source: a rule of three asterisks becomes 40 glyphs of
    // three bytes, 120 bytes in all. The fixed 1024 bytes cover such growth in short texts, and
    // also give an empty source a real buffer.
    std::vector<uint8_t> buffer(source.size() * 8 + 1024);
    preparation::OutputBuffer out{buffer.data(), buffer.size()};
    preparation::LayoutReport report;
    // A refused layout is recorded as a failure but does not stop the test, so the text written so
    // far still reaches the caller's comparison.
    EXPECT_TRUE(layOutMarkdown(reinterpret_cast<const uint8_t*>(source.data()), source.size(),
                               options, out, report));
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
}

std::string parsersPlainText(const std::string& source) {
    return laid_out_words::parsersPlainText(source.data(), source.size());
}

// One source and its exact layout at 40 columns. The name becomes part of the test's name, so it
// must be unique and made of letters and digits. Both texts end at their first NUL, so neither can
// contain one.
struct Case {
    const char* name;
    const char* source;
    const char* expected;
};

// Expected texts are spelled in escapes so that the glyph counts can be checked. The bar under
// "Title" has five glyphs, as many as the word has letters. In the table, "long" makes its column
// four wide, and a space on either side makes the frame above it six. A link target used twice
// keeps one number, and a link within the document gets none.
const Case cases[] = {
    {"HeadingsSetOff", "# Title\n\n## Section\n\n### Sub\ntext\n",
     "Title\n\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90\n\n"
     "Section\n\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\n\nSub\n\ntext\n"},
    {"ParagraphsWrappedAndMarkersDropped",
     "Some *emphasis*, **strong**, `code` and ~~struck~~ words in a\nparagraph wider than "
     "forty columns.\n",
     "Some emphasis, strong, code and struck\nwords in a paragraph wider than forty\n"
     "columns.\n"},
    {"HardBreaksKept", "one  \ntwo\\\nthree\n", "one\ntwo\nthree\n"},
    {"BulletsHangAndNest", "- an item long enough to wrap under its own text\n- two\n  - nested\n",
     "\xe2\x88\x99 an item long enough to wrap under its\n  own text\n\xe2\x88\x99 two\n"
     "  - nested\n"},
    {"NumbersAsWrittenAndAligned", "9. nine\n10. ten\n", " 9. nine\n10. ten\n"},
    {"LooseListsKeepTheirBlankLines", "1) one\n\n2) two\n", "1) one\n\n2) two\n"},
    {"TaskItems", "- [x] done\n- [ ] to do\n", "\xe2\x88\x99 [x] done\n\xe2\x88\x99 [ ] to do\n"},
    {"QuotesBarred", "> a quote\n>\n> in two paragraphs\n",
     "\xe2\x94\x82 a quote\n\xe2\x94\x82\n\xe2\x94\x82 in two paragraphs\n"},
    {"RuleAcrossTheWidth", "a\n\n***\n\nb\n",
     "a\n\n"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n\nb\n"},
    {"CodeVerbatimAndSetIn", "```sh\nmake  all   # never wrapped\n```\n",
     "    make  all   # never wrapped\n"},
    {"WideCodeNotWrappedAndSetInByTwo", "    a code line of fifty columns that fits no window\n",
     "  a code line of fifty columns that fits no window\n"},
    {"LinksNumberedAndListed",
     "See [the site](https://x.org), <https://y.org> and [again](https://x.org) or "
     "[below](#usage).\n",
     "See the site[1], https://y.org and\nagain[1] or below.\n\nLinks\n"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n\n[1] https://x.org\n"},
    {"ImagesByTheirAltText", "[![Build](https://ci/b.svg)](https://ci) ![logo](l.png)\n",
     "Build[1] logo\n\nLinks\n\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\n\n"
     "[1] https://ci\n"},
    {"HtmlReducedToItsText",
     "<p align=\"center\"><img alt=\"Logo\" src=\"x\"><br>Made &amp; kept</p>\n\n"
     "<!-- a comment -->\n\n<details><summary>More</summary>\n\nInside.\n</details>\n\n"
     "Inline <b>bold</b> and a<br>break.\n",
     "Logo\nMade & kept\n\nMore\n\nInside.\n\nInline bold and a\nbreak.\n"},
    {"TablesDrawnAndAligned", "| a | b | c |\n|:-|:-:|-:|\n| x | y | zz |\n| long | | 3 |\n",
     "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\xac\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90\n"
     "\xe2\x94\x82 a    \xe2\x94\x82 b \xe2\x94\x82  c \xe2\x94\x82\n"
     "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\xbc\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\xbc\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4\n"
     "\xe2\x94\x82 x    \xe2\x94\x82 y \xe2\x94\x82 zz \xe2\x94\x82\n"
     "\xe2\x94\x82 long \xe2\x94\x82   \xe2\x94\x82  3 \xe2\x94\x82\n"
     "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x80"
     "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x98\n"},
};

// Adds nothing to the base; it exists so that both parameterised tests below run over the same
// cases.
class MarkdownLayoutCase : public testing::TestWithParam<Case> {};

TEST_P(MarkdownLayoutCase, LaysOutAsATypistWould) {
    EXPECT_EQ(layOut(GetParam().source), GetParam().expected);
}

// Compares with the parser and not with the expected text, so a mistake made in both the layout
// and its expectation can still be caught here.
TEST_P(MarkdownLayoutCase, KeepsEveryWordOfTheParsersPlainText) {
    const std::string source = GetParam().source;
    EXPECT_TRUE(laid_out_words::keepsWordsInOrder(parsersPlainText(source), layOut(source)))
        << parsersPlainText(source) << "\n--\n"
        << layOut(source);
}

// The lambda names a test after its case, so a failure reads as HeadingsSetOff instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Texts, MarkdownLayoutCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& each) { return each.param.name; });

// A table too wide for the window wraps its cells within their columns and
// fits; one whose words can't fit keeps them whole, out to the reach.
TEST(MarkdownLayout, WideTablesFitTheWindowWhereTheyCan) {
    const std::string words = "| a | text |\n|-|-|\n| x | " +
                              std::string("many words in one cell ") + "that go on and on |\n";
    // The first table can be wrapped at its spaces to fit 30 columns. The second has a word of 60
    // letters, which is wider than the window by itself.
    for (const std::string& source : {words, "| " + std::string(60, 'w') + " | b |\n|-|-|\n"}) {
        const std::string text = layOut(source, 30);
        std::size_t widest = 0;
        // Walks the text line by line and relies on the last line ending in a newline too, since
        // the next line is taken to start just after the one found.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            std::size_t columns = 0;
            for (std::size_t i = at; i < end; ++i) {
                // Counts the bytes that begin a character and passes over UTF-8 continuation
                // bytes, which have 10 as their top bits. A bar, a space and "a" are five bytes
                // but three columns.
                columns += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1u : 0u;
            }
            widest = std::max(widest, columns);
            at = end + 1;
        }
        const bool fits = source == words;
        // Checks both directions: the first table must stay within 30 columns, and the second must
        // go beyond them, since fitting would mean its word was broken.
        EXPECT_EQ(widest <= 30, fits) << text;
        EXPECT_LE(widest, preparation::shiftReach) << text;
        EXPECT_TRUE(laid_out_words::keepsWordsInOrder(parsersPlainText(source), text)) << text;
    }
}

TEST(MarkdownLayout, NamesThatSayMarkdown) {
    for (const char* name : {"README.md", "notes.MD", "a.markdown"}) {
        EXPECT_TRUE(isMarkdownName(name, std::string(name).size())) << name;
    }
    // The ending must match whole and follow a dot, so "md" alone and "readme.mdx" are both
    // refused, while the case of the letters does not matter.
    for (const char* name : {"README", "md", "readme.mdx", "notes.txt"}) {
        EXPECT_FALSE(isMarkdownName(name, std::string(name).size())) << name;
    }
}

// Random documents of Markdown's marks and words: no word of the parser's
// plain text is lost or moved.
TEST(MarkdownLayout, KeepsEveryWordOnRandomTexts) {
    // The fixed seed makes the same documents on each run. The standard defines this generator's
    // output, and the plain remainders below keep library-specific distributions out of it.
    std::mt19937 random(34);
    // Many pieces are half of a pair, such as "**", "</b>" or a code fence, so the documents are
    // full of marks that are left open or closed without a start.
    const char* pieces[] = {"word",
                            "other",
                            "# ",
                            "## ",
                            "- ",
                            "1. ",
                            "> ",
                            "*",
                            "**",
                            "`",
                            "[a](http://x.y/z)",
                            "![alt](i.png)",
                            "<b>",
                            "</b>",
                            "<br>",
                            "<!-- c -->",
                            "| a | b |\n|-|-|\n",
                            "```\n",
                            "    ",
                            "\n",
                            "\n\n",
                            "&amp;",
                            "\xc3\xa9t\xc3\xa9",
                            "---\n",
                            "<https://u.v/w>",
                            "~~"};
    for (int text = 0; text < 300; ++text) {
        std::string source;
        // From 0 to 79 pieces; a length of 0 gives an empty document.
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) {
            source += pieces[random() % std::size(pieces)];
            // About one piece in three is joined to the next without a space, which lets marks
            // touch words and form real emphasis or code.
            source += random() % 3 == 0 ? "" : " ";
        }
        const std::string laidOut = layOut(source);
        // Stops at the first failing document and prints it with its layout, which is enough to
        // make a fixed case from it.
        ASSERT_TRUE(laid_out_words::keepsWordsInOrder(parsersPlainText(source), laidOut))
            << source << "\n--\n"
            << laidOut;
    }
}

} // namespace
} // namespace markdown
