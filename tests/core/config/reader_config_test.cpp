// The 105-byte configuration block: the default record byte for byte, and the
// field table that the reader, the distributor's tool and the tests share.
#include "core/config/reader_config.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace config {
namespace {

// Builds the block by hand, apart from the record's own declaration, so a moved or resized member
// shows up as a byte mismatch. Each resize pads a text field with zeros up to an absolute offset:
// the name fills bytes 6 to 20, the title bytes 22 to 101, and the last three bytes bring the
// total to 105.
std::vector<uint8_t> expectedDefaultBytes() {
    std::vector<uint8_t> bytes{0x00, 0x02, 0x0A, 0x4F, 0x0C, 0x0A};
    const std::string name = "README.DAT";
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.resize(6 + 15, 0x00);
    bytes.push_back(0x11);
    const std::string title = "  \xF8Mavrolin Ent";
    bytes.insert(bytes.end(), title.begin(), title.end());
    bytes.resize(22 + 80, 0x00);
    bytes.insert(bytes.end(), {0xFF, 0x00, 0x00});
    return bytes;
}

TEST(ReaderConfig, DefaultBlockBytes) {
    std::array<uint8_t, configBlockSize> actual{};
    std::memcpy(actual.data(), &defaultConfig, configBlockSize);
    const std::vector<uint8_t> expected = expectedDefaultBytes();
    // Must stop the test on a mismatch, since the loop indexes expected up to configBlockSize.
    ASSERT_EQ(expected.size(), configBlockSize);
    for (std::size_t i = 0; i < configBlockSize; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
    }
    EXPECT_EQ(defaultConfig.scrambleKey(), 0);
    EXPECT_EQ(fileNameLength(defaultConfig), 10);
}

TEST(ReaderConfig, ScrambleKeyIsLittleEndian) {
    ReaderConfig config = defaultConfig;
    // Two different bytes, so reading them in the wrong order would give 3412h.
    config.scrambleKeyBytes[0] = 0x34;
    config.scrambleKeyBytes[1] = 0x12;
    EXPECT_EQ(config.scrambleKey(), 0x1234);
}

TEST(ConfigFields, CoverTheBlockInOrderWithoutGaps) {
    // Holds the end of the previous field: a gap or an overlap makes the next offset differ from
    // it.
    std::size_t next = 0;
    for (const ConfigField& field : configFields) {
        EXPECT_EQ(field.offset, next) << field.name;
        // A field of width 0 would leave the running offset unchanged and so pass the offset
        // check.
        EXPECT_GT(field.width, 0) << field.name;
        next = static_cast<std::size_t>(field.offset) + field.width;
    }
    // Catches fields absent from the end of the table, which the loop can't notice.
    EXPECT_EQ(next, configBlockSize);
}

// The table and the record must agree, since the tool patches by the table
// and the reader reads by the record.
TEST(ConfigFields, MatchTheRecordsMembers) {
    struct Named {
        const char* name;
        std::size_t offset;
        std::size_t width;
        FieldKind kind;
    };
    const std::vector<Named> named{
        {"windowAttribute", offsetof(ReaderConfig, windowAttribute), 1, FieldKind::Byte},
        {"titleAttribute", offsetof(ReaderConfig, titleAttribute), 1, FieldKind::Byte},
        {"fileName", offsetof(ReaderConfig, fileName), fileNameCapacity, FieldKind::Name},
        {"titleLength", offsetof(ReaderConfig, titleLength), 1, FieldKind::Byte},
        {"titleText", offsetof(ReaderConfig, titleText), titleTextCapacity, FieldKind::Title},
        {"textMask", offsetof(ReaderConfig, textMask), 1, FieldKind::Byte},
        {"scrambleKey", offsetof(ReaderConfig, scrambleKeyBytes), 2, FieldKind::Word},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.name);
        // Counted because a name absent from the table would run none of the comparisons below; a
        // duplicate gives 2.
        std::size_t matches = 0;
        for (const ConfigField& field : configFields) {
            if (std::string(field.name) == n.name) {
                ++matches;
                EXPECT_EQ(field.offset, n.offset);
                EXPECT_EQ(field.width, n.width);
                EXPECT_EQ(field.kind, n.kind);
            }
        }
        EXPECT_EQ(matches, 1u);
    }
    // The named fields take 101 bytes (1+1+15+1+80+1+2), so four reserved ones of a byte each
    // complete the 105.
    std::size_t reserved = 0;
    for (const ConfigField& field : configFields) {
        if (field.kind == FieldKind::Reserved) {
            ++reserved;
            EXPECT_EQ(field.width, 1) << "at " << int{field.offset};
            EXPECT_TRUE(field.offset <= 1 || field.offset == 4 || field.offset == 5)
                << "at " << int{field.offset};
        }
    }
    EXPECT_EQ(reserved, 4u);
}

TEST(FileNameLength, StopsAtZeroOrTheFieldsEnd) {
    struct Case {
        std::string field;
        uint8_t length;
    };
    // The second case passes its length because a plain C string would end at the embedded zero.
    // The last fills all 15 bytes and leaves no terminator, so the length must stop at the field's
    // end.
    for (const Case& c : {Case{std::string(15, '\0'), 0}, Case{std::string("A\0BCD", 5), 1},
                          Case{"ABCDEFGHIJKLMN", 14}, Case{"ABCDEFGHIJKLMNO", 15}}) {
        ReaderConfig config = defaultConfig;
        std::memset(config.fileName, 0, fileNameCapacity);
        // Copies by size: a string copy would stop at the embedded zero, and would write a 16th
        // byte for the full name.
        std::memcpy(config.fileName, c.field.data(), c.field.size());
        EXPECT_EQ(fileNameLength(config), c.length) << c.field;
    }
}

} // namespace
} // namespace config
