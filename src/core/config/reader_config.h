// The configuration block: everything one copy of the reader may set
// differently from another, 105 bytes at a fixed place in the program file.
// Its layout is described once, in configFields, for the reader, the
// distributor's tool and the tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace config {

inline constexpr std::size_t fileNameCapacity = 15;  // 14 characters and a zero
inline constexpr std::size_t titleTextCapacity = 80; // 79 bytes and a zero

struct ReaderConfig {
    uint8_t reserved0;
    uint8_t reserved1;
    uint8_t windowAttribute;
    uint8_t titleAttribute;
    uint8_t reserved4;
    uint8_t reserved5;
    uint8_t fileName[fileNameCapacity];
    uint8_t titleLength;
    uint8_t titleText[titleTextCapacity];
    uint8_t textMask;
    // Little-endian 16-bit key, kept as bytes so that the record has no padding.
    uint8_t scrambleKeyBytes[2];

    uint16_t scrambleKey() const {
        return static_cast<uint16_t>(scrambleKeyBytes[0] | (scrambleKeyBytes[1] << 8));
    }
};

inline constexpr std::size_t configBlockSize = 105;
static_assert(sizeof(ReaderConfig) == configBlockSize);
static_assert(offsetof(ReaderConfig, windowAttribute) == 2);
static_assert(offsetof(ReaderConfig, titleAttribute) == 3);
static_assert(offsetof(ReaderConfig, fileName) == 6);
static_assert(offsetof(ReaderConfig, titleLength) == 21);
static_assert(offsetof(ReaderConfig, titleText) == 22);
static_assert(offsetof(ReaderConfig, textMask) == 102);
static_assert(offsetof(ReaderConfig, scrambleKeyBytes) == 103);

enum class FieldKind : uint8_t { Reserved, Byte, Name, Title, Word };

struct ConfigField {
    const char* name;
    uint8_t offset;
    uint8_t width;
    FieldKind kind;
};

inline constexpr std::array<ConfigField, 11> configFields{{
    {"reserved", 0, 1, FieldKind::Reserved},
    {"reserved", 1, 1, FieldKind::Reserved},
    {"windowAttribute", 2, 1, FieldKind::Byte},
    {"titleAttribute", 3, 1, FieldKind::Byte},
    {"reserved", 4, 1, FieldKind::Reserved},
    {"reserved", 5, 1, FieldKind::Reserved},
    {"fileName", 6, 15, FieldKind::Name},
    {"titleLength", 21, 1, FieldKind::Byte},
    {"titleText", 22, 80, FieldKind::Title},
    {"textMask", 102, 1, FieldKind::Byte},
    {"scrambleKey", 103, 2, FieldKind::Word},
}};

// The block every copy starts with: light green text on black, a bright white on
// red title bar 17 cells wide, "README.DAT", no mask, no scrambling.
inline constexpr ReaderConfig defaultConfig{
    0x00,
    0x02,
    0x0A,
    0x4F,
    0x0C,
    0x0A,
    {'R', 'E', 'A', 'D', 'M', 'E', '.', 'D', 'A', 'T'},
    17,
    {' ', ' ', 0xF8, 'M', 'a', 'v', 'r', 'o', 'l', 'i', 'n', ' ', 'E', 'n', 't'},
    0xFF,
    {0x00, 0x00},
};

// The number of characters of fileName before its zero byte. A patched block
// whose field holds no zero counts all 15 bytes, so no read runs past the field.
constexpr uint8_t fileNameLength(const ReaderConfig& config) {
    uint8_t length = 0;
    while (length < fileNameCapacity && config.fileName[length] != 0) {
        ++length;
    }
    return length;
}

// The copy carried in this program file (see reader_config_block.cpp).
extern ReaderConfig programConfig;

} // namespace config
