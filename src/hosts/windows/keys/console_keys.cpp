// Named keys by their virtual-key code, characters by the code page 437 byte
// of their UTF-16 unit, each with the scan code of the key pressed.
#include "hosts/windows/keys/console_keys.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace windows {
namespace {

pc::Modifier modifierOf(uint32_t controlState) {
    if ((controlState & (state::leftCtrl | state::rightCtrl)) != 0) {
        return pc::Modifier::Ctrl;
    }
    if ((controlState & (state::leftAlt | state::rightAlt)) != 0) {
        return pc::Modifier::Alt;
    }
    return pc::Modifier::None;
}

struct KeypadKey {
    uint16_t virtualKey;
    pc::NamedKey named;
    uint8_t digit; // what the key types with NumLock: its digit or the decimal point
    uint8_t scan;  // the keypad key's own scan code
};

constexpr KeypadKey keypadKeys[] = {
    {vk::home, pc::HomeKey, '7', 0x47},         {vk::up, pc::UpKey, '8', 0x48},
    {vk::pageUp, pc::PageUpKey, '9', 0x49},     {vk::left, pc::LeftKey, '4', 0x4B},
    {vk::clear, pc::CentreKey, '5', 0x4C},      {vk::right, pc::RightKey, '6', 0x4D},
    {vk::end, pc::EndKey, '1', 0x4F},           {vk::down, pc::DownKey, '2', 0x50},
    {vk::pageDown, pc::PageDownKey, '3', 0x51}, {vk::insert, pc::InsertKey, '0', 0x52},
    {vk::del, pc::DeleteKey, '.', 0x53},
};

const KeypadKey* keypadKey(uint16_t virtualKey) {
    for (const KeypadKey& key : keypadKeys) {
        if (key.virtualKey == virtualKey) {
            return &key;
        }
    }
    return nullptr;
}

// The keypad's digits with NumLock on come as their own virtual keys.
const KeypadKey* keypadDigit(uint16_t virtualKey) {
    if (virtualKey == vk::decimal) {
        return keypadKey(vk::del);
    }
    if (virtualKey < vk::numpad0 || virtualKey > vk::numpad9) {
        return nullptr;
    }
    const auto digit = static_cast<uint8_t>('0' + (virtualKey - vk::numpad0));
    for (const KeypadKey& key : keypadKeys) {
        if (key.digit == digit) {
            return &key;
        }
    }
    return nullptr;
}

// F1-F10 with Shift have codes of their own (54h-5Dh), F11 and F12 87h and 88h.
platform::Key functionKey(unsigned number, uint32_t controlState) {
    const pc::Modifier modifier = modifierOf(controlState);
    if (modifier == pc::Modifier::None && (controlState & state::shift) != 0) {
        const auto scan = number <= 10 ? static_cast<uint8_t>(0x54 + number - 1)
                                       : static_cast<uint8_t>(0x87 + number - 11);
        return {scan, 0x00};
    }
    return pc::namedKey(pc::functionKey(number), modifier);
}

// A key that types a character: the code page 437 byte of its character (a
// control code with Ctrl) and the scan code the console gives, else the US
// keyboard's.
std::optional<platform::Key> characterKey(const KeyEvent& event) {
    const char16_t unit = event.character;
    const pc::Modifier modifier = modifierOf(event.controlState);
    // AltGr is Ctrl and right Alt together, and types the layout's character.
    const bool altGr = (event.controlState & state::rightAlt) != 0 &&
                       (event.controlState & (state::leftCtrl | state::rightCtrl)) != 0;
    if (unit < 0x80) {
        const auto byte = static_cast<uint8_t>(unit);
        if (modifier == pc::Modifier::Alt && !altGr) {
            return pc::altKey(byte);
        }
        platform::Key key = pc::plainKey(byte);
        if (event.scanCode != 0 && event.scanCode < 0x80 && byte >= 0x20) {
            key.scan = static_cast<uint8_t>(event.scanCode);
        }
        return key;
    }
    const int code = pc::unicodeToCp437(unit);
    if (code < 0) {
        return std::nullopt;
    }
    return platform::Key{static_cast<uint8_t>(event.scanCode < 0x80 ? event.scanCode : 0),
                         static_cast<uint8_t>(code)};
}

} // namespace

std::optional<platform::Key> pcKeyFor(const KeyEvent& event) {
    if (!event.down) {
        return std::nullopt;
    }
    const uint16_t key = event.virtualKey;
    const uint32_t controls = event.controlState;
    if (key == vk::shift || key == vk::control || key == vk::menu) {
        return std::nullopt;
    }
    if (key == vk::escape) {
        return pc::escKey;
    }
    if (key >= vk::f1 && key <= vk::f12) {
        return functionKey(static_cast<unsigned>(key - vk::f1 + 1), controls);
    }
    if (const KeypadKey* digit = keypadDigit(key)) {
        return platform::Key{digit->scan, digit->digit};
    }
    if (const KeypadKey* named = keypadKey(key)) {
        const bool grey = (controls & state::enhanced) != 0;
        const bool shifted = (controls & state::shift) != 0;
        const bool numLock = (controls & state::numLock) != 0;
        // Shift turns the keypad's NumLock round, as on a PC; the grey keys
        // have no digits.
        if (!grey && shifted && !numLock && modifierOf(controls) == pc::Modifier::None) {
            return platform::Key{named->scan, named->digit};
        }
        return pc::namedKey(named->named, modifierOf(controls));
    }
    if (key == vk::enter) {
        return pc::plainKey(0x0D);
    }
    if (key == vk::back) {
        return pc::plainKey(0x08);
    }
    if (key == vk::tab) {
        return (controls & state::shift) != 0 ? platform::Key{0x0F, 0x00} : pc::plainKey('\t');
    }
    if (event.character != 0) {
        return characterKey(event);
    }
    return std::nullopt;
}

} // namespace windows
