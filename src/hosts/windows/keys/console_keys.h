// The Windows console's key events as the PC's keyboard service reports the
// keys: a scan code and a character. Plain values only, so that the table is
// built and tested on any machine; the console layer fills in a KeyEvent from
// its KEY_EVENT_RECORD.
#pragma once

#include <cstdint>
#include <optional>

#include "core/platform/pc_services.h"

namespace windows {

// The console's virtual-key codes of the keys the table knows.
namespace vk {
inline constexpr uint16_t back = 0x08;
inline constexpr uint16_t tab = 0x09;
inline constexpr uint16_t clear = 0x0C; // keypad 5 without NumLock
inline constexpr uint16_t enter = 0x0D;
inline constexpr uint16_t shift = 0x10;
inline constexpr uint16_t control = 0x11;
inline constexpr uint16_t menu = 0x12; // Alt
inline constexpr uint16_t escape = 0x1B;
inline constexpr uint16_t pageUp = 0x21;
inline constexpr uint16_t pageDown = 0x22;
inline constexpr uint16_t end = 0x23;
inline constexpr uint16_t home = 0x24;
inline constexpr uint16_t left = 0x25;
inline constexpr uint16_t up = 0x26;
inline constexpr uint16_t right = 0x27;
inline constexpr uint16_t down = 0x28;
inline constexpr uint16_t insert = 0x2D;
inline constexpr uint16_t del = 0x2E;
inline constexpr uint16_t numpad0 = 0x60;
inline constexpr uint16_t numpad9 = 0x69;
inline constexpr uint16_t decimal = 0x6E;
inline constexpr uint16_t f1 = 0x70;
inline constexpr uint16_t f12 = 0x7B;
} // namespace vk

// The console's control key state bits.
namespace state {
inline constexpr uint32_t rightAlt = 0x0001;
inline constexpr uint32_t leftAlt = 0x0002;
inline constexpr uint32_t rightCtrl = 0x0004;
inline constexpr uint32_t leftCtrl = 0x0008;
inline constexpr uint32_t shift = 0x0010;
inline constexpr uint32_t numLock = 0x0020;
inline constexpr uint32_t enhanced = 0x0100; // a grey key, not the keypad's
} // namespace state

struct KeyEvent {
    bool down = true;
    uint16_t virtualKey = 0;
    uint16_t scanCode = 0;
    char16_t character = 0; // UTF-16 code unit; 0 for a key without one
    uint32_t controlState = 0;
};

// The PC key for one event, or nothing for a key release, a modifier alone,
// or a key the PC keyboard has no code for. The grey keys and the keypad's
// with NumLock off are the same keys to the PC's basic keyboard service; the
// keypad with NumLock on (or Shift with NumLock off) types its digits with
// the keypad's scan codes.
std::optional<platform::Key> pcKeyFor(const KeyEvent& event);

} // namespace windows
