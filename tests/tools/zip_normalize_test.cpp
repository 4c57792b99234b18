// zip-normalize on small archives built here: the fields it rewrites, those it
// leaves, DOS times, and damaged archives refused without a read past the end.
#include "zip_normalize/zip_normalize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds zip archives byte by byte, runs normalize over them in place and reads header fields back
// at fixed offsets. makeZip records where each header and the end record start, and the tests
// address bytes through those records, so the layout written by extraFields and makeZip must stay
// in step with the offsets the tests add. The DOS time test needs no archive and unpacks
// dosDateTime's result bit by bit.
constexpr std::uint32_t releaseTime = 1797935255; // 2026-12-22 10:27:35 UTC

// Appends the low `width` bytes, lowest first, as zip stores numbers: 0x04034B50 with width 4
// becomes 50 4B 03 04. Width must not exceed 4, since shifting a 32-bit value by 32 is undefined.
void put(Bytes& bytes, std::uint32_t value, int width) {
    for (int index = 0; index < width; ++index) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    }
}

// Undoes put by starting at the highest byte: 34 12 gives 0x1234. The index is unchecked, so
// offset + width must lie inside the bytes.
std::uint32_t get(const Bytes& bytes, std::size_t offset, int width) {
    std::uint32_t value = 0;
    for (int index = width - 1; index >= 0; --index) {
        value = value << 8 | bytes[offset + static_cast<std::size_t>(index)];
    }
    return value;
}

// An extended-timestamp field with `count` times, and a Unix owner field, as
// `cmake -E tar` writes them.
Bytes extraFields(int count, std::uint32_t time, std::uint32_t owner) {
    Bytes extra;
    put(extra, 0x5455, 2);
    // The size leaves out the id and itself: one flag byte and four per time, so 13 for three
    // times and 5 for one.
    put(extra, static_cast<std::uint32_t>(1 + 4 * count), 2);
    // The flags announce three times even when count is 1: a central header carries only the
    // modification time, while its flags describe the local field.
    extra.push_back(0x07);
    for (int index = 0; index < count; ++index) {
        put(extra, time + static_cast<std::uint32_t>(index), 4);
    }
    put(extra, 0x7875, 2);
    put(extra, 11, 2);
    extra.push_back(1);
    extra.push_back(4);
    put(extra, owner, 4);
    extra.push_back(4);
    put(extra, owner + 1, 4);
    return extra;
}

struct Entry {
    std::string name;
    std::uint32_t mode;
};

// A zip of stored, empty entries, with the layout offsets of each header.
struct TestZip {
    Bytes bytes;
    std::vector<std::size_t> locals;
    std::vector<std::size_t> centrals;
    std::size_t end = 0;
};

// Works in two passes because a central header needs the offset of its local header. For the
// single entry A.TXT the local part takes 30 + 5 + 32 = 67 bytes and the central part 46 + 5 + 24
// = 75, so the end record starts at 142.
TestZip makeZip(const std::vector<Entry>& entries) {
    TestZip zip;
    const Bytes localExtra = extraFields(3, 1234567890, 1000);
    const Bytes centralExtra = extraFields(1, 1234567890, 1000);
    for (const Entry& entry : entries) {
        zip.locals.push_back(zip.bytes.size());
        put(zip.bytes, 0x04034B50, 4);
        put(zip.bytes, 20, 2);     // version needed
        put(zip.bytes, 0, 2);      // flags
        put(zip.bytes, 0, 2);      // stored
        put(zip.bytes, 0x1234, 2); // time
        put(zip.bytes, 0x5678, 2); // date
        put(zip.bytes, 0, 4);      // CRC of nothing
        put(zip.bytes, 0, 4);
        put(zip.bytes, 0, 4);
        put(zip.bytes, static_cast<std::uint32_t>(entry.name.size()), 2);
        put(zip.bytes, static_cast<std::uint32_t>(localExtra.size()), 2);
        zip.bytes.insert(zip.bytes.end(), entry.name.begin(), entry.name.end());
        zip.bytes.insert(zip.bytes.end(), localExtra.begin(), localExtra.end());
    }
    const std::size_t directory = zip.bytes.size();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        zip.centrals.push_back(zip.bytes.size());
        put(zip.bytes, 0x02014B50, 4);
        put(zip.bytes, 3 << 8 | 20, 2); // made by Unix
        put(zip.bytes, 20, 2);
        put(zip.bytes, 0, 2);
        put(zip.bytes, 0, 2);
        put(zip.bytes, 0x1234, 2);
        put(zip.bytes, 0x5678, 2);
        put(zip.bytes, 0, 4);
        put(zip.bytes, 0, 4);
        put(zip.bytes, 0, 4);
        put(zip.bytes, static_cast<std::uint32_t>(entries[index].name.size()), 2);
        put(zip.bytes, static_cast<std::uint32_t>(centralExtra.size()), 2);
        put(zip.bytes, 0, 2); // comment
        put(zip.bytes, 0, 2); // disk
        put(zip.bytes, 0, 2); // internal attributes
        // With Unix as the maker, the upper 16 bits of the external attributes hold the file mode:
        // 0100664 is 0x81B4, stored as 0x81B40000.
        put(zip.bytes, entries[index].mode << 16, 4);
        put(zip.bytes, static_cast<std::uint32_t>(zip.locals[index]), 4);
        zip.bytes.insert(zip.bytes.end(), entries[index].name.begin(), entries[index].name.end());
        zip.bytes.insert(zip.bytes.end(), centralExtra.begin(), centralExtra.end());
    }
    zip.end = zip.bytes.size();
    put(zip.bytes, 0x06054B50, 4);
    put(zip.bytes, 0, 4);
    put(zip.bytes, static_cast<std::uint32_t>(entries.size()), 2);
    put(zip.bytes, static_cast<std::uint32_t>(entries.size()), 2);
    put(zip.bytes, static_cast<std::uint32_t>(zip.end - directory), 4);
    put(zip.bytes, static_cast<std::uint32_t>(directory), 4);
    put(zip.bytes, 0, 2);
    return zip;
}

TEST(ZipNormalize, SetsTimesOwnersAndModesInEveryHeader) {
    TestZip zip = makeZip({{"BIN/READER.COM", 0100664}, {"tools/run", 0100775}, {"DOC/", 040700}});
    const Bytes before = zip.bytes;
    ASSERT_EQ(zip_normalize::normalize(zip.bytes, releaseTime), "");
    // The offsets from makeZip stay usable only while no header grows or shrinks, so a changed
    // size ends the test here.
    ASSERT_EQ(zip.bytes.size(), before.size());

    const std::uint32_t dos = zip_normalize::dosDateTime(releaseTime);
    const std::uint32_t modes[] = {0100644, 0100755, 040755};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::size_t local = zip.locals[index];
        const std::size_t central = zip.centrals[index];
        // Time and date are neighbouring 16-bit fields; read as one number, the date falls in the
        // upper half, as in dosDateTime's result.
        EXPECT_EQ(get(zip.bytes, local + 10, 4), dos);
        EXPECT_EQ(get(zip.bytes, central + 12, 4), dos);
        EXPECT_EQ(get(zip.bytes, central + 38, 4) >> 16, modes[index]);

        const std::size_t localExtra = local + 30 + get(zip.bytes, local + 26, 2);
        for (std::size_t time = 0; time < 3; ++time) {
            // Offset 5 skips the id, the size and the flag byte. BIN/READER.COM has 14 characters,
            // so its times stand at 49, 53 and 57.
            EXPECT_EQ(get(zip.bytes, localExtra + 5 + 4 * time, 4), releaseTime);
        }
        const std::size_t centralExtra = central + 46 + get(zip.bytes, central + 28, 2);
        EXPECT_EQ(get(zip.bytes, centralExtra + 5, 4), releaseTime);
        // The owner field follows the timestamp field, which is 17 bytes long in a local header
        // and 9 in a central one.
        for (const std::size_t extra : {localExtra + 5 + 12, centralExtra + 5 + 4}) {
            EXPECT_EQ(get(zip.bytes, extra, 2), 0x7875u);
            // Four bytes of id and size, a version and a length byte precede the owner id; the
            // group id follows it behind another length byte, at 11.
            EXPECT_EQ(get(zip.bytes, extra + 6, 4), 0u) << "owner";
            EXPECT_EQ(get(zip.bytes, extra + 11, 4), 0u) << "group";
        }
        // Names, sizes and CRCs are left as they were.
        EXPECT_EQ(get(zip.bytes, local + 14, 4), get(before, local + 14, 4));
        EXPECT_EQ(get(zip.bytes, central + 42, 4), get(before, central + 42, 4));
    }
}

TEST(ZipNormalize, DosTimesAreUtcInTwoSecondSteps) {
    struct Case {
        std::uint32_t epoch;
        unsigned year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {315532800, 1980, 1, 1, 0, 0, 0},     // the first DOS time
        {0, 1980, 1, 1, 0, 0, 0},             // earlier times clamp to it
        {951868799, 2000, 2, 29, 23, 59, 58}, // a leap day, odd second rounded down
        {releaseTime, 2026, 12, 22, 10, 27, 34},
        {4102444800, 2100, 1, 1, 0, 0, 0}, // no leap day in 2100
    };
    for (const Case& c : cases) {
        // For releaseTime the date is 46 << 9 | 12 << 5 | 22 = 0x5D96 and the time 10 << 11 | 27
        // << 5 | 17 = 0x5371, so the value is 0x5D965371.
        const std::uint32_t value = zip_normalize::dosDateTime(c.epoch);
        const std::uint32_t date = value >> 16;
        const std::uint32_t time = value & 0xFFFF;
        EXPECT_EQ(date >> 9, c.year - 1980) << c.epoch;
        EXPECT_EQ(date >> 5 & 15, c.month) << c.epoch;
        EXPECT_EQ(date & 31, c.day) << c.epoch;
        EXPECT_EQ(time >> 11, c.hour) << c.epoch;
        EXPECT_EQ(time >> 5 & 63, c.minute) << c.epoch;
        // Five bits hold half the second, so 35 is stored as 17 and read back as 34.
        EXPECT_EQ((time & 31) * 2, c.second) << c.epoch;
    }
}

TEST(ZipNormalize, RefusesDamagedArchives) {
    const TestZip good = makeZip({{"A.TXT", 0100644}});
    struct Damage {
        const char* what;
        void (*apply)(TestZip&);
    };
    // In the end record, byte 19 is the top of the directory offset and byte 10 the low byte of
    // the entry count. In the local header, 30 + 5 skips the fixed part and the name A.TXT, and 17
    // more skips the timestamp field.
    const Damage damages[] = {
        {"empty", [](TestZip& zip) { zip.bytes.clear(); }},
        {"cut inside the end record", [](TestZip& zip) { zip.bytes.resize(zip.end + 10); }},
        {"directory past the end", [](TestZip& zip) { zip.bytes[zip.end + 19] = 0x7F; }},
        {"more entries than the directory holds",
         [](TestZip& zip) { zip.bytes[zip.end + 10] = 2; }},
        {"central extra past the directory",
         [](TestZip& zip) { zip.bytes[zip.centrals[0] + 31] = 0x40; }},
        {"local header offset past the end",
         [](TestZip& zip) { zip.bytes[zip.centrals[0] + 45] = 0x40; }},
        {"local extra past the end", [](TestZip& zip) { zip.bytes[zip.locals[0] + 29] = 0x7F; }},
        {"extra field longer than its block",
         [](TestZip& zip) { zip.bytes[zip.locals[0] + 30 + 5 + 3] = 0x40; }},
        {"owner id longer than its field",
         [](TestZip& zip) { zip.bytes[zip.locals[0] + 30 + 5 + 17 + 5] = 0x30; }},
    };
    for (const Damage& damage : damages) {
        // A fresh copy for each case keeps one damage from being refused because of another.
        TestZip zip = good;
        damage.apply(zip);
        EXPECT_NE(zip_normalize::normalize(zip.bytes, releaseTime), "") << damage.what;
    }
}

} // namespace
