// The browser names keys by their meaning (KeyboardEvent.key: "PageDown", "a",
// "Enter") and by their place (KeyboardEvent.code: "Numpad3"). The meaning
// gives the PC key, as a terminal's bytes do; the place is needed only to tell
// the keypad's digits and signs, which carry scan codes of their own.
#include "hosts/web/web_keys.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace web {
namespace {

// Runs of US-keyboard keys with consecutive scan codes, unshifted and shifted:
// the shifted character keeps its key's scan code.
struct KeyRun {
    const char* characters;
    uint8_t firstScan;
};
constexpr KeyRun keyRuns[] = {
    {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E}, {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},
};

constexpr std::array<uint8_t, 128> makeScanCodes() {
    std::array<uint8_t, 128> scans{};
    for (const KeyRun& run : keyRuns) {
        for (std::size_t i = 0; run.characters[i] != '\0'; ++i) {
            scans[static_cast<uint8_t>(run.characters[i])] =
                static_cast<uint8_t>(run.firstScan + i);
        }
    }
    scans[' '] = 0x39;
    return scans;
}
constexpr std::array<uint8_t, 128> scanCodes = makeScanCodes();

struct NamedKey {
    std::string_view name;
    platform::Key key;
    bool browserKeepsMeaning;
};

// Keys the browser names. The function keys other than the reader's F9 and
// F10 keep their browser meaning (F5 reloads, F11 is full screen, F12 the
// developer tools); they still reach the reader, which ignores them.
constexpr NamedKey namedKeys[] = {
    {"ArrowUp", {0x48, 0x00}, false},   {"ArrowDown", {0x50, 0x00}, false},
    {"ArrowLeft", {0x4B, 0x00}, false}, {"ArrowRight", {0x4D, 0x00}, false},
    {"Home", {0x47, 0x00}, false},      {"End", {0x4F, 0x00}, false},
    {"PageUp", {0x49, 0x00}, false},    {"PageDown", {0x51, 0x00}, false},
    {"Insert", {0x52, 0x00}, false},    {"Delete", {0x53, 0x00}, false},
    {"Clear", {0x4C, 0x00}, false}, // keypad 5 without Num Lock
    {"Escape", {0x01, 0x1B}, false},    {"Enter", {0x1C, 0x0D}, false},
    {"Backspace", {0x0E, 0x08}, false}, {"Tab", {0x0F, 0x09}, true},
    {"F1", {0x3B, 0x00}, true},         {"F2", {0x3C, 0x00}, true},
    {"F3", {0x3D, 0x00}, true},         {"F4", {0x3E, 0x00}, true},
    {"F5", {0x3F, 0x00}, true},         {"F6", {0x40, 0x00}, true},
    {"F7", {0x41, 0x00}, true},         {"F8", {0x42, 0x00}, true},
    {"F9", {0x43, 0x00}, false},        {"F10", {0x44, 0x00}, false},
    {"F11", {0x85, 0x00}, true},        {"F12", {0x86, 0x00}, true},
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
    for (const NamedKey& named : namedKeys) {
        if (named.name == key) {
            // Shift-Tab is the PC's back tab: Tab's scan code without a character.
            if (key == "Tab" && shift) {
                return WebKey{{0x0F, 0x00}, true};
            }
            return WebKey{named.key, named.browserKeepsMeaning};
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
    return WebKey{{scanCodes[character], character}, false};
}

} // namespace web
