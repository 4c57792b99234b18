// The web host's key table: the reader's keys, the keypad with and without Num
// Lock, characters by their meaning whatever the layout, which keys keep their
// browser meaning, and keys that are no key to a PC program; and the same
// pairs as the terminal host gives for the same keys.
#include "hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/terminal/keys/key_decoder.h"
#include "support/key_printing.h"

namespace {

struct EventCase {
    const char* code;
    const char* key;
    bool shift;
    platform::Key pair;
    bool browserKeepsMeaning;
};

constexpr EventCase eventCases[] = {
    // The reader's keys; the browser's scrolling, menu and stop lose them.
    {"PageDown", "PageDown", false, {0x51, 0x00}, false},
    {"PageUp", "PageUp", false, {0x49, 0x00}, false},
    {"ArrowDown", "ArrowDown", false, {0x50, 0x00}, false},
    {"ArrowUp", "ArrowUp", false, {0x48, 0x00}, false},
    {"ArrowLeft", "ArrowLeft", false, {0x4B, 0x00}, false},
    {"ArrowRight", "ArrowRight", false, {0x4D, 0x00}, false},
    {"Home", "Home", false, {0x47, 0x00}, false},
    {"End", "End", false, {0x4F, 0x00}, false},
    {"F9", "F9", false, {0x43, 0x00}, false},
    {"F10", "F10", false, {0x44, 0x00}, false},
    {"Escape", "Escape", false, {0x01, 0x1B}, false},
    {"Enter", "Enter", false, {0x1C, 0x0D}, false},
    {"NumpadEnter", "Enter", false, {0x1C, 0x0D}, false},
    // Shifted and keypad forms give the same scan code.
    {"ArrowDown", "ArrowDown", true, {0x50, 0x00}, false},
    {"Numpad3", "PageDown", false, {0x51, 0x00}, false},
    {"Numpad1", "End", false, {0x4F, 0x00}, false},
    {"Numpad5", "Clear", false, {0x4C, 0x00}, false},
    // Num Lock on: the navigation key's scan code with the character typed.
    {"Numpad3", "3", false, {0x51, '3'}, false},
    {"Numpad0", "0", false, {0x52, '0'}, false},
    {"NumpadDecimal", ".", false, {0x53, '.'}, false},
    {"NumpadAdd", "+", false, {0x4E, '+'}, false},
    {"NumpadMultiply", "*", false, {0x37, '*'}, false},
    // Characters by meaning: the A of a French keyboard is where Q is.
    {"KeyA", "a", false, {0x1E, 'a'}, false},
    {"KeyA", "A", true, {0x1E, 'A'}, false},
    {"KeyQ", "a", false, {0x1E, 'a'}, false},
    {"Digit1", "!", true, {0x02, '!'}, false},
    {"Space", " ", false, {0x39, ' '}, false},
    {"Backspace", "Backspace", false, {0x0E, 0x08}, false},
    {"Delete", "Delete", false, {0x53, 0x00}, false},
    // Keys that keep their browser meaning: Tab moves the focus, F5 reloads.
    {"Tab", "Tab", false, {0x0F, 0x09}, true},
    {"Tab", "Tab", true, {0x0F, 0x00}, true},
    {"F1", "F1", false, {0x3B, 0x00}, true},
    {"F5", "F5", false, {0x3F, 0x00}, true},
    {"F11", "F11", false, {0x85, 0x00}, true},
    {"F12", "F12", false, {0x86, 0x00}, true},
    // A character the US keyboard lacks: the pair no command table holds.
    {"KeyE", "\xC3\xA9", false, {0x00, 0x00}, false},
    {"Digit2", "\xE2\x82\xAC", false, {0x00, 0x00}, false},
};

TEST(WebKeys, EventsGiveTheUsKeyboardsPairs) {
    for (const EventCase& test : eventCases) {
        const auto key = web::keyForEvent(test.code, test.key, test.shift);
        ASSERT_TRUE(key.has_value()) << test.code << " " << test.key;
        EXPECT_EQ(key->key, test.pair)
            << test.code << " " << test.key << (test.shift ? " with Shift" : "");
        EXPECT_EQ(key->browserKeepsMeaning, test.browserKeepsMeaning) << test.code;
    }
}

TEST(WebKeys, KeysThatAreNoKeyToAPcProgramGiveNothing) {
    for (const char* key : {"Shift", "Control", "CapsLock", "NumLock", "Dead", "Unidentified",
                            "Process", "AudioVolumeUp", "ContextMenu", "PrintScreen", ""}) {
        EXPECT_FALSE(web::keyForEvent("", key, false).has_value()) << key;
    }
}

// What the terminal host's decoder gives for `bytes`, one key.
std::optional<platform::Key> terminalPair(const std::string& bytes) {
    terminal::KeyDecoder decoder;
    std::optional<platform::Key> key;
    uint64_t now = 1000;
    for (const char byte : bytes) {
        if (const auto fed = decoder.feed(static_cast<uint8_t>(byte), now++)) {
            key = fed;
        }
    }
    if (const auto late = decoder.expire(now + 100)) {
        key = late;
    }
    return key;
}

struct SameKey {
    const char* terminalBytes;
    const char* code;
    const char* key;
    bool shift;
};

constexpr SameKey sameKeys[] = {
    {"\x1b[6~", "PageDown", "PageDown", false},
    {"\x1b[5~", "PageUp", "PageUp", false},
    {"\x1b[B", "ArrowDown", "ArrowDown", false},
    {"\x1b[A", "ArrowUp", "ArrowUp", false},
    {"\x1b[D", "ArrowLeft", "ArrowLeft", false},
    {"\x1b[C", "ArrowRight", "ArrowRight", false},
    {"\x1b[H", "Home", "Home", false},
    {"\x1b[F", "End", "End", false},
    {"\x1b[20~", "F9", "F9", false},
    {"\x1b[21~", "F10", "F10", false},
    {"\x1b[15~", "F5", "F5", false},
    {"\x1b[24~", "F12", "F12", false},
    {"\x1b", "Escape", "Escape", false},
    {"\r", "Enter", "Enter", false},
    {"\x1bOM", "NumpadEnter", "Enter", false},
    {"\t", "Tab", "Tab", false},
    {"\x1b[Z", "Tab", "Tab", true},
    {"\x7f", "Backspace", "Backspace", false},
    {"\x1b[3~", "Delete", "Delete", false},
    {"a", "KeyA", "a", false},
    {"A", "KeyA", "A", true},
    {"!", "Digit1", "!", true},
    {" ", "Space", " ", false},
    {"\xC3\xA9", "KeyE", "\xC3\xA9", false},
};

TEST(WebKeys, GiveTheTerminalHostsPairsForTheSameKeys) {
    for (const SameKey& test : sameKeys) {
        const auto web = web::keyForEvent(test.code, test.key, test.shift);
        ASSERT_TRUE(web.has_value()) << test.code;
        EXPECT_EQ(std::optional<platform::Key>(web->key), terminalPair(test.terminalBytes))
            << test.code << " " << test.key;
    }
}

} // namespace
