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
        OutputBuffer out{buffer.data(), buffer.size()};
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
        // Greek words, one with a decomposed accent, and a lone pi.
        "\xCE\xB5\xCF\x85\xCF\x87\xCE\xB1\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCF\x89\xCC\x81 "
        "2\xCF\x80r "
        "\xCE\x9F\xCE\xA5\xCE\xA7",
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
    EXPECT_EQ(prepareInPieces(sources[3], 100, 4096, replacing).bytes,
              "efcharisto 2\xE3r OUCH\r\n");
}

TEST(Preparer, AFullOutputStopsAtACharacter) {
    Preparer preparer({}, nullptr, nullptr);
    uint8_t bytes[3];
    OutputBuffer out{bytes, sizeof bytes};
    const std::string source = "ab\xE2\x80\x94\n";
    const std::size_t taken =
        preparer.prepare(reinterpret_cast<const uint8_t*>(source.data()), source.size(), true, out);
    EXPECT_EQ(taken, 2u); // the dash's two hyphens don't fit in the one byte left
    EXPECT_TRUE(out.full);
    EXPECT_EQ(std::string(bytes, bytes + out.size), "ab");
}

// Both tables are sorted for the binary search, and every fold is of bytes
// the window shows.
TEST(FoldTable, SortedAndShown) {
    struct Table {
        const char32_t* points;
        const uint16_t* starts;
        const uint8_t* bytes;
        std::size_t count;
        Fold (*find)(char32_t);
    };
    ASSERT_GT(foldCount, 1000u);
    ASSERT_GT(greekCount, 48u);
    for (const Table& table :
         {Table{foldPoints, foldStarts, foldBytes, foldCount, foldOf},
          Table{greekPoints, greekStarts, greekBytes, greekCount, greekInWordFold}}) {
        for (std::size_t at = 0; at < table.count; ++at) {
            const auto point = static_cast<uint32_t>(table.points[at]);
            if (at > 0) {
                EXPECT_LT(static_cast<uint32_t>(table.points[at - 1]), point);
            }
            EXPECT_LE(table.starts[at], table.starts[at + 1]);
            for (uint16_t byte = table.starts[at]; byte < table.starts[at + 1]; ++byte) {
                EXPECT_GE(table.bytes[byte], 0x20) << std::hex << point;
            }
            EXPECT_TRUE(table.find(table.points[at]).found);
        }
    }
    EXPECT_FALSE(foldOf(0x4E2D).found);
    EXPECT_FALSE(foldOf(0x1F600).found);
    EXPECT_FALSE(greekInWordFold(U'a').found);
}

} // namespace
} // namespace preparation
