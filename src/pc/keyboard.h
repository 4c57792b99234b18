// The (scan code, character code) pairs that the PC BIOS keyboard service
// reports for the keys of a US keyboard, plain and with Ctrl or Alt: what each
// host turns its own key events into, so that the core sees the same keys on
// every host.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"

namespace pc {

inline constexpr platform::Key escKey{0x01, 0x1B};

// The keys that have no character of their own. The PC reports each plain, with
// Ctrl and with Alt as a scan code with character 00h (scan 00h where it has none).
enum NamedKey : uint8_t {
    UpKey,
    DownKey,
    RightKey,
    LeftKey,
    HomeKey,
    EndKey,
    PageUpKey,
    PageDownKey,
    InsertKey,
    DeleteKey,
    CentreKey, // keypad 5 without NumLock
    F1Key,
    F5Key = F1Key + 4,
    F11Key = F1Key + 10,
    F12Key,
    NamedKeyCount,
};

enum class Modifier : uint8_t { None, Ctrl, Alt };

// A key with no modifier, from a byte below 80h: a character, or a control code
// as Ctrl with a letter, Enter, Tab, Backspace or Esc send it.
platform::Key plainKey(uint8_t byte);

// Alt with the key of a byte below 80h.
platform::Key altKey(uint8_t byte);

// A named key, plain or with Ctrl or Alt.
platform::Key namedKey(NamedKey key, Modifier modifier);

// F1 to F12 by number.
NamedKey functionKey(unsigned number);

} // namespace pc
