// The PC keys the tests press, each once: scan code and character as the BIOS
// keyboard service gives them, and the names the key scripts use for them
// ("PgDn,PgDn,Esc"). Plain C++ on the core's platform header only, so that
// the DOS helper that types keys into DOSBox reads the same table.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"

namespace fake {

inline constexpr platform::Key keyPgDn{0x51, 0x00};
inline constexpr platform::Key keyPgUp{0x49, 0x00};
inline constexpr platform::Key keyDown{0x50, 0x00};
inline constexpr platform::Key keyUp{0x48, 0x00};
inline constexpr platform::Key keyLeft{0x4B, 0x00};
inline constexpr platform::Key keyRight{0x4D, 0x00};
inline constexpr platform::Key keyHome{0x47, 0x00};
inline constexpr platform::Key keyEnd{0x4F, 0x00};
inline constexpr platform::Key keyF9{0x43, 0x00};
inline constexpr platform::Key keyF10{0x44, 0x00};
inline constexpr platform::Key keyEsc{0x01, 0x1B};
inline constexpr platform::Key keyEnter{0x1C, 0x0D};
inline constexpr platform::Key keyPadEnter{0xE0, 0x0D};
inline constexpr platform::Key keySpace{0x39, 0x20};
inline constexpr platform::Key keyA{0x1E, 0x61};

struct KeyName {
    const char* name;
    platform::Key key;
};

inline constexpr KeyName keyNames[] = {
    {"PgDn", keyPgDn},
    {"PgUp", keyPgUp},
    {"Down", keyDown},
    {"Up", keyUp},
    {"Left", keyLeft},
    {"Right", keyRight},
    {"Home", keyHome},
    {"End", keyEnd},
    {"F9", keyF9},
    {"F10", keyF10},
    {"Esc", keyEsc},
    {"Enter", keyEnter},
    {"PadEnter", keyPadEnter},
    {"Space", keySpace},
    {"a", keyA},
};

// The key named `name`, `length` characters, its letters in either case (DOS
// may give a command line in capitals); false when no key has that name.
inline bool keyNamed(const char* name, uint8_t length, platform::Key& key) {
    const auto folded = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (const KeyName& entry : keyNames) {
        uint8_t at = 0;
        while (at < length && entry.name[at] != 0 && folded(entry.name[at]) == folded(name[at])) {
            ++at;
        }
        if (at == length && entry.name[at] == 0) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

} // namespace fake
