// The shared preparation as the reader uses it: the source in pieces of any
// size and an output buffer that fills, with the same bytes and the same
// characters told as in one piece; and the fold table's own soundness.
#include "preparation/preparer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preparation/fold_table.h"

namespace preparation {
namespace {

struct Told {
    Event::Kind kind;
    std::size_t line;
    std::size_t column;
    char32_t point;
    bool operator==(const Told&) const = default;
};

void keep(void* context, const Event& event) {
    static_cast<std::vector<Told>*>(context)->push_back(
        {event.kind, event.at.line, event.at.column, event.point});
}

struct Prepared {
    std::string bytes;
    std::vector<Told> told;
};

// Feeds `source` in pieces of `piece` bytes into an output of `room` bytes,
// emptied each time it fills, as the reader's file reads do.
Prepared prepareInPieces(const std::string& source, std::size_t piece, std::size_t room,
                         Options options = {}) {
    Prepared result;
    Preparer preparer(options, keep, &result.told);
    std::vector<uint8_t> buffer(room);
    std::string pending;
    std::size_t next = 0;
    while (true) {
        pending += source.substr(next, piece);
        next = std::min(source.size(), next + piece);
        const bool ends = next == source.size();
        Output out{buffer.data(), buffer.size()};
        const std::size_t taken = preparer.prepare(reinterpret_cast<const uint8_t*>(pending.data()),
                                                   pending.size(), ends, out);
        pending.erase(0, taken);
        bool finished = false;
        if (ends && pending.empty() && !out.full) {
            finished = preparer.finish(out);
        }
        result.bytes.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
        if (finished) {
            return result;
        }
    }
}

TEST(Preparer, PiecesAndAFullOutputChangeNothing) {
    const std::string sources[] = {
        "\xEF\xBB\xBF"
        "Caf\xC3\xA9\tit\xE2\x80\x99s\r\n"
        "cafe\xCC\x81 \xE2\x80\x94 \xD0\xA9\r"
        "\n\xE4\xB8\xAD\xE2\x82 \xFFx\n\x1A",
        "a\r\rb\tc\xE2\x80\xA6",
        "\xEF\xBB",
    };
    Options replacing;
    replacing.replace = true;
    replacing.replacement = reinterpret_cast<const uint8_t*>("[?]");
    replacing.replacementLength = 3;
    for (const std::string& source : sources) {
        const Prepared whole = prepareInPieces(source, source.size() + 1, 4096, replacing);
        for (std::size_t piece = 1; piece <= 5; ++piece) {
            for (std::size_t room : {8u, 9u, 13u, 4096u}) {
                const Prepared split = prepareInPieces(source, piece, room, replacing);
                EXPECT_EQ(split.bytes, whole.bytes) << piece << " " << room;
                EXPECT_EQ(split.told, whole.told) << piece << " " << room;
            }
        }
    }
    const Prepared first = prepareInPieces(sources[0], 100, 4096, replacing);
    EXPECT_EQ(first.bytes, "Caf\x82    it's\r\ncaf\x82 -- Shch\r\n[?][?] [?]x\r\n");
    EXPECT_EQ(first.told.size(), 6u);
}

TEST(Preparer, AFullOutputStopsAtACharacter) {
    Preparer preparer({}, nullptr, nullptr);
    uint8_t bytes[3];
    Output out{bytes, sizeof bytes};
    const std::string source = "ab\xE2\x80\x94\n";
    const std::size_t taken =
        preparer.prepare(reinterpret_cast<const uint8_t*>(source.data()), source.size(), true, out);
    EXPECT_EQ(taken, 2u); // the dash's two hyphens don't fit in the one byte left
    EXPECT_TRUE(out.full);
    EXPECT_EQ(std::string(bytes, bytes + out.size), "ab");
}

// The table is sorted for the binary search, and every fold is of bytes the
// window shows.
TEST(FoldTable, SortedAndShown) {
    ASSERT_GT(foldCount, 1000u);
    for (std::size_t at = 0; at < foldCount; ++at) {
        if (at > 0) {
            EXPECT_LT(foldPoints[at - 1], foldPoints[at]);
        }
        EXPECT_LE(foldStarts[at], foldStarts[at + 1]);
        for (uint16_t byte = foldStarts[at]; byte < foldStarts[at + 1]; ++byte) {
            EXPECT_GE(foldBytes[byte], 0x20) << std::hex << foldPoints[at];
        }
        EXPECT_TRUE(foldOf(foldPoints[at]).found);
    }
    EXPECT_FALSE(foldOf(0x4E2D).found);
    EXPECT_FALSE(foldOf(0x1F600).found);
}

} // namespace
} // namespace preparation
