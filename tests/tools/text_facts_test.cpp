// What the reader will make of a text: the counts behind check and the
// warnings (lines, lines beyond reach, control bytes, line ends, UTF-8 left as
// it is), the line where the view of a long text ends, and the tell-tale of a
// text descrambled with the wrong key.
#include "config_tool/text_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "config_tool/scrambling.h"
#include "config_tool/text_preparation.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TextFacts factsOf(const std::string& text) {
    const Bytes bytes = bytesOf(text);
    return inspectText(bytes, bytes, 0);
}

TEST(TextFacts, CountsWhatTheReaderShows) {
    const std::string wide(149, 'w');
    const std::string widest(148, 'w');
    const TextFacts prepared = factsOf("one\r\n" + widest + "\r\n" + wide + "\r\nlast\r\n");
    EXPECT_EQ(prepared.lines, 4u);
    EXPECT_TRUE(prepared.loaded.shown);
    EXPECT_EQ(prepared.loaded.lineCount, 4);
    EXPECT_EQ(prepared.longLines, std::vector<std::size_t>{3});
    EXPECT_EQ(prepared.controlBytes, 0u);
    EXPECT_EQ(prepared.crLfEnds, 4u);
    EXPECT_EQ(prepared.lfEnds, 0u);
    EXPECT_EQ(prepared.unterminatedLine, 0u);
    EXPECT_FALSE(prepared.looksLikeUtf8());
    EXPECT_FALSE(prepared.looksGarbled);

    // Control bytes take no column: 149 letters with a tab among them still
    // make a line beyond reach, 148 with tabs do not.
    const TextFacts source = factsOf("\ta\n" + widest + "\t\x0C\n" + wide + "\x1B\nend");
    EXPECT_EQ(source.lines, 4u);
    EXPECT_EQ(source.loaded.lineCount, 3);
    EXPECT_EQ(source.longLines, std::vector<std::size_t>{3});
    EXPECT_EQ(source.controlBytes, 4u);
    EXPECT_EQ(source.tabs, 2u);
    EXPECT_EQ(source.firstControlLine, 1u);
    EXPECT_EQ(source.firstControlByte, 0x09);
    EXPECT_EQ(source.lfEnds, 3u);
    EXPECT_EQ(source.unterminatedLine, 4u);

    // A CR that ends no line is a control byte the window drops.
    const TextFacts lone = factsOf("a\rb\n");
    EXPECT_EQ(lone.controlBytes, 1u);
    EXPECT_EQ(lone.lfEnds, 1u);
    EXPECT_EQ(factsOf("a\rb\r").loaded.shown, false);
}

TEST(TextFacts, LongLinesAreNamedAFewAtATime) {
    std::string text;
    for (int line = 1; line <= 9; ++line) {
        text += std::string(line % 2 == 0 ? 10 : 200, 'x') + "\r\n";
    }
    const TextFacts facts = factsOf(text);
    EXPECT_EQ(facts.longLineCount, 5u);
    EXPECT_EQ(lineList(facts.longLines, facts.longLineCount), "lines 1, 3, 5, 7 and 9");
    EXPECT_EQ(lineList(std::vector<std::size_t>{4}, 1), "line 4");
    EXPECT_EQ(lineList(std::vector<std::size_t>{1, 3, 5, 7, 9}, 8),
              "lines 1, 3, 5, 7, 9 and 3 more");
}

// Past 65,535 bytes the view ends at the last line feed among them.
TEST(TextFacts, WhereTheViewOfALongTextEnds) {
    std::string text;
    while (text.size() < 70000) {
        text += std::string(98, 'a') + "\r\n"; // 100 bytes a line
    }
    const TextFacts facts = factsOf(text);
    EXPECT_EQ(facts.lines, 700u);
    EXPECT_EQ(facts.loaded.lineCount, 655);
    EXPECT_EQ(facts.bytesBeyondReadLimit, 70000u - 65535u);
    EXPECT_EQ(readingWarnings(facts, true),
              std::vector<std::string>{
                  "the reader's view ends with line 655 of 700; lines 656 to 700 will not show"});
}

TEST(TextFacts, Utf8LeftAsItIs) {
    EXPECT_TRUE(factsOf("Caf\xC3\xA9\n").looksLikeUtf8());
    EXPECT_TRUE(factsOf("\xEF\xBB\xBFplain\n").looksLikeUtf8());
    EXPECT_TRUE(factsOf("box \xE2\x95\x90\xE2\x95\x90\n").looksLikeUtf8());
    EXPECT_FALSE(factsOf("Caf\x82 \xCD\xCD\n").looksLikeUtf8());    // code page 437
    EXPECT_FALSE(factsOf("Caf\xC3\xA9 caf\x82\n").looksLikeUtf8()); // a mix is no UTF-8
    EXPECT_FALSE(factsOf("plain ASCII\n").looksLikeUtf8());
    EXPECT_EQ(readingWarnings(factsOf("Caf\xC3\xA9\r\n"), false).size(), 1u);
    EXPECT_TRUE(readingWarnings(factsOf("Caf\xC3\xA9\r\n"), true).empty());
}

std::string sampleText() {
    const std::string paragraph =
        "The reader shows one text file in a framed window of nineteen lines, under a "
        "centred title bar.\r\nPgDn and PgUp move by page, the arrows by line; Home and End "
        "go to the top and the end.\r\n\r\n";
    std::string text;
    while (text.size() < 1500) {
        text += paragraph;
    }
    return text;
}

// Descrambled with the wrong key, a text is told from a text: for every wrong
// key that shifts the two bytes of each word apart (on a sample of keys), and
// never for the plain text itself. Where both bytes move alike, only a missing
// line feed shows it, which a short text may still hold by chance.
TEST(TextFacts, ATextDescrambledWithTheWrongKeyLooksGarbled) {
    const Bytes plain = bytesOf(sampleText());
    EXPECT_FALSE(inspectText(plain, plain, 0).looksGarbled);
    const Bytes scrambled = scrambleText(plain, 0xBEEF);
    int missed = 0;
    for (unsigned key = 1; key < 0x10000; key += 37) {
        const auto shift =
            static_cast<uint16_t>(text::scrambleSubtrahend(0xBEEF) -
                                  text::scrambleSubtrahend(static_cast<uint16_t>(key)));
        const auto low = static_cast<uint8_t>(shift & 0xFF);
        const auto high = static_cast<uint8_t>(shift >> 8);
        if (high == low || high == static_cast<uint8_t>(low + 1)) {
            continue; // a borrow from the low byte makes the high one shift one less
        }
        const Bytes wrong = descrambleText(scrambled, static_cast<uint16_t>(key));
        if (key != 0xBEEF &&
            !inspectText(wrong, scrambled, static_cast<uint16_t>(key)).looksGarbled) {
            ++missed;
        }
    }
    EXPECT_EQ(missed, 0);
    EXPECT_FALSE(inspectText(descrambleText(scrambled, 0xBEEF), scrambled, 0xBEEF).looksGarbled);
}

// Prepared texts of every kind the conversion table makes are never taken for
// garbled: box art, accents, blank lines, short lines.
TEST(TextFacts, PreparedTextsDoNotLookGarbled) {
    const std::string sources[] = {
        "╔══════════╗\n║ Acme Ltd ║\n╚══════════╝\n",        std::string(40, '\n'),
        "Café au lait, crème brûlée, Ä Ö Ü ß ½ ¼ ° ± ≤ ≥\n", "a\nb\nc\nd\ne\nf\ng\n",
        "Title\n\n\tIndented by a tab\n\t\tand by two\n",
    };
    for (const std::string& source : sources) {
        std::string text;
        while (text.size() < 2000) {
            text += source;
        }
        const Bytes prepared = prepareText(bytesOf(text), {}).bytes;
        EXPECT_FALSE(inspectText(prepared, prepared, 0).looksGarbled) << source;
    }
}

// Texts as DOS programs wrote them: a help file that marks each line with a
// control byte is a text, and a closing end-of-file mark (with the padding of
// whole records after it) ends the text instead of being a last line.
TEST(TextFacts, DosTextsAreTexts) {
    const char* const topics[] = {"Opening a file", "Saving", "Printing the whole text", "Keys",
                                  "Leaving the program and going back to DOS"};
    std::string help;
    for (int topic = 0; topic < 60; ++topic) {
        help += std::string(1, static_cast<char>(1 + topic % 3)) + topics[topic % 5] + ", page " +
                std::to_string(topic) + "\r\n";
    }
    const TextFacts marked = inspectText(bytesOf(help), bytesOf(help), 0);
    EXPECT_FALSE(marked.looksGarbled);
    EXPECT_EQ(marked.controlBytes, 60u);

    for (const std::string& tail :
         {std::string("\x1A"), std::string("\x1A\x1A\x1A"), std::string("\x1A\0\0", 3)}) {
        const Bytes text = bytesOf("one\r\ntwo\r\n" + tail);
        const TextFacts facts = inspectText(text, text, 0);
        EXPECT_TRUE(facts.endOfFileMark);
        EXPECT_EQ(facts.unterminatedLine, 0u);
        EXPECT_EQ(facts.lines, 2u);
        EXPECT_EQ(facts.controlBytes, 0u);
    }
    const Bytes lost = bytesOf("one\r\n\x1Atwo");
    EXPECT_FALSE(inspectText(lost, lost, 0).endOfFileMark);
    EXPECT_EQ(inspectText(lost, lost, 0).unterminatedLine, 2u);
}

} // namespace
} // namespace config_tool
