// Turns a browser's keyboard event into the (scan code, character code) pair a
// US PC keyboard gives for the same key, as the terminal host does for the
// bytes a terminal sends. Pure code, so the table is tested on its own.
#pragma once

#include <optional>
#include <string_view>

#include "core/platform/pc_services.h"

namespace web {

struct WebKey {
    platform::Key key;
    // Whether the browser keeps its own meaning of the key (F5 reloads, Tab
    // moves the focus); the reader's keys (PgDn, the arrows, F10, ...) lose it.
    bool browserKeepsMeaning = false;
};

// The pair for a keydown event with KeyboardEvent.code `code` and .key `key`,
// Shift held or not; nothing for keys that are no key to a PC program (Shift
// itself, Caps Lock, dead keys). Ctrl, Alt and Meta combinations are left to
// the browser before this is asked.
std::optional<WebKey> keyForEvent(std::string_view code, std::string_view key, bool shift);

// The pair that no command table holds: a character the US keyboard lacks.
inline constexpr platform::Key unmappedKey{0x00, 0x00};

} // namespace web
