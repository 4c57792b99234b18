// What SNAP.COM saves from a DOSBox run, and what the host program writes from
// the Linux build's run of the same case: one file of this layout, compared
// field by field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos_record {

inline constexpr uint16_t screenBytes = 4000; // 80 x 25 cells: character, attribute

struct Screen {
    uint8_t cells[screenBytes];
    uint8_t cursorRow;
    uint8_t cursorColumn;
    uint8_t videoMode;
};

inline constexpr uint8_t takenAtTimeRead = 0x01;
inline constexpr uint8_t takenAtKeyRead = 0x02;

struct Snapshot {
    uint8_t taken;    // which of the two screens during the run were taken
    uint8_t keysLeft; // keys still in the keyboard buffer when the program ended
    uint8_t exitCode;
    uint8_t exitType;  // 0: the program ended itself
    Screen final;      // when the program had ended
    Screen atTimeRead; // at its first clock read: the banner with the final count
    Screen atKeyRead;  // at the chosen key read, before the key is taken
};

static_assert(sizeof(Screen) == 4003);
static_assert(offsetof(Snapshot, final) == 4);
static_assert(offsetof(Snapshot, atTimeRead) == 4007);
static_assert(offsetof(Snapshot, atKeyRead) == 8010);
static_assert(sizeof(Snapshot) == 12013);

} // namespace dos_record
