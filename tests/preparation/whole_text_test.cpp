// A text held whole in memory, as the web page and the Windows console read
// a FILE: judged on its bytes, then prepared, laid out first where a line is
// wider than the window.
#include "preparation/whole_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the two steps a text in memory goes through: judgeWholeText decides from the bytes alone
// whether to prepare the text and whether to lay it out first, and prepareWholeText acts on that
// judgement. One table covers the judgement by itself. The helper prepared() chains both steps,
// and the last two tests compare its output when the scratch buffer is large enough and when it is
// too small.
const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// 129 characters and a newline, so it cannot fit the window's 72 columns.
const std::string wide = "A paragraph whose one line runs on far past the seventy-two columns "
                         "the window shows of it, as a text wrapped at a hundred would.\n";

// Ten tabs and an "x" are only 11 bytes, so that case is wide only if tabs count as the columns
// they span.
TEST(WholeText, JudgesUtf8TabsAndWideLines) {
    struct Case {
        const char* what;
        std::string text;
        bool cutShort;
        bool prepare;
        bool layOut;
    } cases[] = {
        {"plain ASCII that fits stays", "plain\nlast\n", false, false, false},
        {"UTF-8 beyond ASCII", "caf\xC3\xA9\n", false, true, false},
        {"a tab", "a\tb\n", false, true, false},
        {"a line wider than the window", wide, false, true, true},
        {"a wide line made of tabs", std::string(10, '\t') + "x\n", false, true, true},
        {"not UTF-8 stays, wide or not", wide + "Caf\x82\n", false, false, false},
        {"a character cut by the end of what was read", "caf\xC3", true, true, false},
        {"... is bad UTF-8 at the text's own end", "caf\xC3", false, false, false},
    };
    for (const Case& c : cases) {
        // The last two cases hold the same bytes: C3 opens a two-byte character, so cutShort alone
        // decides whether its missing second byte is forgiven.
        const preparation::WholeTextJudgement judgement =
            preparation::judgeWholeText(bytesOf(c.text), c.text.size(), c.cutShort);
        EXPECT_EQ(judgement.prepare, c.prepare) << c.what;
        EXPECT_EQ(judgement.layOut, c.layOut) << c.what;
    }
}

std::string prepared(const std::string& source, std::size_t scratchSize, bool& full) {
    std::vector<uint8_t> scratch(scratchSize);
    std::vector<uint8_t> out(4096);
    const preparation::WholeTextJudgement judgement =
        preparation::judgeWholeText(bytesOf(source), source.size(), false);
    const std::size_t size =
        preparation::prepareWholeText(bytesOf(source), source.size(), true, judgement,
                                      scratch.data(), scratch.size(), out.data(), out.size(), full);
    // The buffer keeps its 4096 bytes; only the first `size` of them are the result.
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(WholeText, AWideParagraphIsWrappedBeforeItIsPrepared) {
    // Starts true so that the check below proves the call cleared it.
    bool full = true;
    const std::string made = prepared(wide + "\nnext \xE2\x80\x94 end", 4096, full);
    EXPECT_FALSE(full);
    // The first line ends after "the" at 71 columns; " window" would take it to 78. The last
    // source line has no newline, yet gains a CR LF.
    EXPECT_EQ(made, "A paragraph whose one line runs on far past the seventy-two columns the\r\n"
                    "window shows of it, as a text wrapped at a hundred would.\r\n"
                    "\r\n"
                    "next -- end\r\n");
}

TEST(WholeText, WithoutRoomToLayOutTheTextIsPreparedAsItStands) {
    bool full = true;
    // 16 bytes of scratch can't hold the 130-byte text, so the line stays whole and only its
    // newline becomes CR LF.
    EXPECT_EQ(prepared(wide, 16, full), wide.substr(0, wide.size() - 1) + "\r\n");
    EXPECT_FALSE(full);
}

} // namespace
