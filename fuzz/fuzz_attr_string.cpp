// Fuzzes the attribute-string writer with any string, start cell and capacity.
// The string lives in a heap block of exactly `capacity` bytes, so a read past
// the capacity is an AddressSanitizer finding.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/screen/screen_grid.h"
#include "fuzz_input.h"
#include "support/fake_pc.h"

namespace {

// No string can store a zero: the grid starts as zeros so every stored cell shows.
constexpr uint8_t untouched = 0x00;

struct Case {
    uint8_t row;
    uint8_t column;
    uint16_t capacity;
    std::vector<uint8_t> text;
};

// Input: row, column, capacity (2 bytes), a filler byte, then the string. A
// string shorter than the capacity is filled up with the filler, which may be
// zero (a terminated string) or not (one that runs to the capacity).
Case decode(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes in(data, size);
    Case c{in.byte(), in.byte(), in.word(), {}};
    const uint8_t filler = in.byte();
    c.text = in.rest(c.capacity);
    c.text.resize(c.capacity, filler);
    return c;
}

void prepareGrid(fake::FakePc& pc, const std::vector<uint8_t>& attributes) {
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            pc.storeCharacter(row, column, untouched);
            const std::size_t cell = row * platform::screenColumns + column;
            pc.storeAttribute(row, column,
                              attributes.empty() ? uint8_t{0x07}
                                                 : attributes[cell % attributes.size()]);
        }
    }
}

// Rows above the start are never reached; nothing stored is a zero, an
// attribute escape or a line feed; no more cells change than bytes were given;
// a string without escapes writes in the attribute its first cell had.
void checkGrid(const fake::FakePc& pc, const Case& c, uint8_t startAttribute) {
    const bool escapes =
        std::find(c.text.begin(), c.text.end(), screen::attributeEscape) != c.text.end();
    fuzz::require(pc.video.outOfGridAccesses() == 0, "a cell outside the 80x25 grid");
    std::size_t changed = 0;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            const uint8_t character = pc.video.cell(row, column).character;
            if (character == untouched) {
                continue;
            }
            ++changed;
            fuzz::require(c.row < platform::screenRows && c.column < platform::screenColumns,
                          "a string from outside the grid stored something");
            fuzz::require(row >= c.row, "a cell above the starting row");
            fuzz::require(character != screen::attributeEscape && character != 0x0A,
                          "an escape or line feed stored as a character");
            fuzz::require(escapes || pc.video.cell(row, column).attribute == startAttribute,
                          "a string without escapes changed the attribute");
        }
    }
    fuzz::require(changed <= c.capacity, "more cells than bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Case c = decode(data, size);
    const auto text = std::make_unique<uint8_t[]>(c.capacity);
    std::copy(c.text.begin(), c.text.end(), text.get());
    fake::FakePc pc;
    prepareGrid(pc, c.text);
    const bool inGrid = c.row < platform::screenRows && c.column < platform::screenColumns;
    const uint8_t startAttribute = inGrid ? pc.video.cell(c.row, c.column).attribute : uint8_t{0};
    screen::writeAttrString(pc, c.row, c.column, text.get(), c.capacity);
    checkGrid(pc, c, startAttribute);
    return 0;
}
