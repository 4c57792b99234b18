// The browser names keys by their meaning (KeyboardEvent.key: "PageDown", "a",
// "Enter") and by their place (KeyboardEvent.code: "Numpad3"). The meaning
// gives the PC key, as a terminal's bytes do, and pc/keyboard its pair; the
// place is needed only to tell the keypad's digits and signs, which carry scan
// codes of their own.
#include "hosts/web/web_keys.h"

#include <cstddef>
#include <cstdint>

#include "pc/keyboard.h"

namespace web {
namespace {

struct BrowserKey {
    std::string_view name; // KeyboardEvent.key
    platform::Key key;
    bool browserKeepsMeaning;
};

platform::Key named(pc::NamedKey key) {
    return pc::namedKey(key, pc::Modifier::None);
}

// Keys the browser names. The function keys other than the reader's F9 and
// F10 keep their browser meaning (F5 reloads, F11 is full screen, F12 the
// developer tools); they still reach the reader, which ignores them.
const BrowserKey browserKeys[] = {
    {"ArrowUp", named(pc::UpKey), false},
    {"ArrowDown", named(pc::DownKey), false},
    {"ArrowLeft", named(pc::LeftKey), false},
    {"ArrowRight", named(pc::RightKey), false},
    {"Home", named(pc::HomeKey), false},
    {"End", named(pc::EndKey), false},
    {"PageUp", named(pc::PageUpKey), false},
    {"PageDown", named(pc::PageDownKey), false},
    {"Insert", named(pc::InsertKey), false},
    {"Delete", named(pc::DeleteKey), false},
    {"Clear", named(pc::CentreKey), false}, // keypad 5 without Num Lock
    {"Escape", pc::escKey, false},
    {"Enter", pc::plainKey('\r'), false},
    {"Backspace", pc::plainKey('\b'), false},
    {"Tab", pc::plainKey('\t'), true},
    {"F1", named(pc::functionKey(1)), true},
    {"F2", named(pc::functionKey(2)), true},
    {"F3", named(pc::functionKey(3)), true},
    {"F4", named(pc::functionKey(4)), true},
    {"F5", named(pc::functionKey(5)), true},
    {"F6", named(pc::functionKey(6)), true},
    {"F7", named(pc::functionKey(7)), true},
    {"F8", named(pc::functionKey(8)), true},
    {"F9", named(pc::functionKey(9)), false},
    {"F10", named(pc::functionKey(10)), false},
    {"F11", named(pc::functionKey(11)), true},
    {"F12", named(pc::functionKey(12)), true},
};

// The keypad with Num Lock on: the navigation key's scan code with the
// character typed; its signs have scan codes of their own.
struct PadKey {
    std::string_view code;
    uint8_t scan;
};
constexpr PadKey padKeys[] = {
    {"Numpad0", 0x52},        {"Numpad1", 0x4F},   {"Numpad2", 0x50},        {"Numpad3", 0x51},
    {"Numpad4", 0x4B},        {"Numpad5", 0x4C},   {"Numpad6", 0x4D},        {"Numpad7", 0x47},
    {"Numpad8", 0x48},        {"Numpad9", 0x49},   {"NumpadDecimal", 0x53},  {"NumpadComma", 0x53},
    {"NumpadMultiply", 0x37}, {"NumpadAdd", 0x4E}, {"NumpadSubtract", 0x4A}, {"NumpadDivide", 0x35},
    {"NumpadEqual", 0x0D},
};

// The number of code points in a UTF-8 string, up to 2 (enough to tell one
// character from a key name).
std::size_t codePointsUpToTwo(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<uint8_t>(byte) & 0xC0) != 0x80 && ++count == 2) {
            break;
        }
    }
    return count;
}

} // namespace

std::optional<WebKey> keyForEvent(std::string_view code, std::string_view key, bool shift) {
    for (const BrowserKey& browserKey : browserKeys) {
        if (browserKey.name == key) {
            // Shift-Tab is the PC's back tab: Tab's scan code without a character.
            if (key == "Tab" && shift) {
                return WebKey{{browserKey.key.scan, 0x00}, true};
            }
            return WebKey{browserKey.key, browserKey.browserKeepsMeaning};
        }
    }
    if (codePointsUpToTwo(key) != 1) {
        return std::nullopt; // Shift, CapsLock, Dead, Unidentified, media keys...
    }
    const auto character = static_cast<uint8_t>(key[0]);
    if (key.size() > 1 || character < 0x20 || character > 0x7E) {
        return WebKey{unmappedKey, false};
    }
    for (const PadKey& pad : padKeys) {
        if (pad.code == code) {
            return WebKey{{pad.scan, character}, false};
        }
    }
    return WebKey{pc::plainKey(character), false};
}

} // namespace web
