// Line moves over small texts: the ends of the text, empty first lines, lines
// holding only CR LF, and paging near either end.
#include "core/text/line_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace text {
namespace {

enum class Move { Next, Previous, AdvancePage, RetreatPage };

const char* moveName(Move move) {
    switch (move) {
    case Move::Next:
        return "nextLine";
    case Move::Previous:
        return "previousLine";
    case Move::AdvancePage:
        return "advancePage";
    case Move::RetreatPage:
        return "retreatPage";
    }
    return "";
}

uint16_t apply(Move move, const TextBuffer& text, uint16_t p) {
    switch (move) {
    case Move::Next:
        return nextLine(text, p);
    case Move::Previous:
        return previousLine(text, p);
    case Move::AdvancePage:
        return advancePage(text, p);
    case Move::RetreatPage:
        return retreatPage(text, p);
    }
    return p;
}

// A buffer holding `text` as a loaded text ending at `textEnd`, followed by
// `after`, bytes past the text end that no move may treat as text.
std::unique_ptr<TextBuffer> bufferOf(const std::string& text, const std::string& after = "") {
    auto buffer = std::make_unique<TextBuffer>();
    const std::string bytes = text + after;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        buffer->put(static_cast<uint16_t>(i), static_cast<uint8_t>(bytes[i]));
    }
    buffer->setTextEnd(static_cast<uint16_t>(text.size()));
    return buffer;
}

struct Case {
    Move move;
    uint16_t from;
    uint16_t to;
};

void expectMoves(const std::string& text, const std::string& after,
                 const std::vector<Case>& cases) {
    const auto buffer = bufferOf(text, after);
    for (const Case& c : cases) {
        EXPECT_EQ(apply(c.move, *buffer, c.from), c.to) << moveName(c.move) << "(" << c.from << ")";
    }
}

// Line starts 0, 2, 5; textEnd 9.
TEST(LineNavigation, MovesWithinAndAtTheEnds) {
    expectMoves("A\nBB\nCCC\n", "stale\n",
                {
                    {Move::Next, 0, 2},
                    {Move::Next, 2, 5},
                    {Move::Next, 5, 9},
                    {Move::Next, 9, 9},
                    {Move::Next, 12, 12},
                    {Move::Previous, 0, 0},
                    {Move::Previous, 2, 0},
                    {Move::Previous, 5, 2},
                    {Move::Previous, 9, 5},
                });
}

// An empty first line: line starts 0, 1, 3; textEnd 5.
TEST(LineNavigation, TextStartingWithLineFeed) {
    expectMoves("\nB\nC\n", "",
                {
                    {Move::Next, 0, 1},
                    {Move::Next, 1, 3},
                    {Move::Previous, 3, 1},
                    {Move::Previous, 1, 0},
                    {Move::Previous, 5, 3},
                });
}

// Lines of CR LF alone: line starts 0, 2, 4, 7; textEnd 9.
TEST(LineNavigation, LinesHoldingOnlyCrLf) {
    expectMoves("\r\n\r\nX\r\n\r\n", "",
                {
                    {Move::Next, 0, 2},
                    {Move::Next, 2, 4},
                    {Move::Next, 4, 7},
                    {Move::Next, 7, 9},
                    {Move::Previous, 9, 7},
                    {Move::Previous, 7, 4},
                    {Move::Previous, 4, 2},
                    {Move::Previous, 2, 0},
                });
}

// A text whose mask removed every line feed is one line up to textEnd; the
// line feed stored past it is not part of the text.
TEST(LineNavigation, TextWithoutLineFeedIsOneLine) {
    expectMoves("A\r\bB\r\b", "\n\n",
                {
                    {Move::Next, 0, 6},
                    {Move::AdvancePage, 0, 6},
                    {Move::Previous, 6, 0},
                    {Move::RetreatPage, 6, 0},
                });
}

// The longest text, 65,535 bytes: moves reach its end without wrapping round.
TEST(LineNavigation, LongestTextEndsAt65535) {
    expectMoves("\n" + std::string(65533, 'a') + "\n", "",
                {
                    {Move::Next, 1, 65535},
                    {Move::Next, 65535, 65535},
                    {Move::AdvancePage, 0, 65535},
                    {Move::Previous, 65535, 1},
                    {Move::RetreatPage, 65535, 0},
                });
}

TEST(LineNavigation, PagesOf19LinesStopAtTheEnds) {
    std::string text;
    std::vector<uint16_t> starts;
    for (int i = 0; i < 40; ++i) {
        starts.push_back(static_cast<uint16_t>(text.size()));
        text += "line " + std::to_string(i) + "\r\n";
    }
    const auto end = static_cast<uint16_t>(text.size());
    expectMoves(text, "",
                {
                    {Move::AdvancePage, starts[0], starts[19]},
                    {Move::AdvancePage, starts[20], starts[39]},
                    {Move::AdvancePage, starts[21], end},
                    {Move::AdvancePage, starts[30], end},
                    {Move::AdvancePage, end, end},
                    {Move::RetreatPage, end, starts[21]},
                    {Move::RetreatPage, starts[30], starts[11]},
                    {Move::RetreatPage, starts[19], starts[0]},
                    {Move::RetreatPage, starts[10], 0},
                    {Move::RetreatPage, 0, 0},
                });
}

} // namespace
} // namespace text
