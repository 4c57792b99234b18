// The US keyboard's scan codes: runs of keys with consecutive codes for the
// characters, a table for the named keys.
#include "pc/keyboard.h"

#include <array>
#include <cstddef>

namespace pc {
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
    // Ctrl with a letter sends the control code and keeps the letter's scan code.
    for (std::size_t code = 0x01; code <= 0x1A; ++code) {
        scans[code] = scans['a' + code - 1];
    }
    scans[0x00] = 0x03; // Ctrl-2, the PC's NUL key
    scans[0x08] = 0x0E; // Backspace
    scans[0x09] = 0x0F; // Tab
    scans[0x0A] = 0x1C; // Ctrl-Enter
    scans[0x0D] = 0x1C; // Enter
    scans[0x1B] = 0x01; // Esc
    scans[0x1C] = 0x2B; // Ctrl-Backslash
    scans[0x1D] = 0x1B; // Ctrl-]
    scans[0x1E] = 0x07; // Ctrl-6
    scans[0x1F] = 0x0C; // Ctrl-minus
    scans[0x20] = 0x39;
    scans[0x7F] = 0x0E; // the Backspace most terminals send
    return scans;
}
constexpr std::array<uint8_t, 128> scanCodes = makeScanCodes();

struct NamedCodes {
    uint8_t plain;
    uint8_t ctrl;
    uint8_t alt;
};

constexpr std::array<NamedCodes, NamedKeyCount> makeNamedCodes() {
    std::array<NamedCodes, NamedKeyCount> codes{};
    codes[UpKey] = {0x48, 0x8D, 0x98};
    codes[DownKey] = {0x50, 0x91, 0xA0};
    codes[RightKey] = {0x4D, 0x74, 0x9D};
    codes[LeftKey] = {0x4B, 0x73, 0x9B};
    codes[HomeKey] = {0x47, 0x77, 0x97};
    codes[EndKey] = {0x4F, 0x75, 0x9F};
    codes[PageUpKey] = {0x49, 0x84, 0x99};
    codes[PageDownKey] = {0x51, 0x76, 0xA1};
    codes[InsertKey] = {0x52, 0x92, 0xA2};
    codes[DeleteKey] = {0x53, 0x93, 0xA3};
    codes[CentreKey] = {0x4C, 0x8F, 0x00}; // Alt with the keypad types a code, not a key
    for (uint8_t i = 0; i < 10; ++i) {
        codes[static_cast<std::size_t>(F1Key + i)] = {static_cast<uint8_t>(0x3B + i),
                                                      static_cast<uint8_t>(0x5E + i),
                                                      static_cast<uint8_t>(0x68 + i)};
    }
    codes[F11Key] = {0x85, 0x89, 0x8B};
    codes[F12Key] = {0x86, 0x8A, 0x8C};
    return codes;
}
constexpr std::array<NamedCodes, NamedKeyCount> namedCodes = makeNamedCodes();

} // namespace

platform::Key plainKey(uint8_t byte) {
    // Both of the terminal's Backspace bytes are the PC's Backspace, 0Eh/08h.
    const uint8_t character = byte == 0x7F ? uint8_t{0x08} : byte;
    return {scanCodes[byte], character};
}

// Alt with a key: the BIOS reports the scan code and character 00h, except that
// Alt with the top row's 1..= has scan codes of its own (78h-83h), Alt-Tab is
// A5h and Alt-Space comes through as a plain space.
platform::Key altKey(uint8_t byte) {
    const uint8_t scan = scanCodes[byte];
    if (byte == ' ') {
        return plainKey(byte);
    }
    if (byte == '\t') {
        return {0xA5, 0x00};
    }
    if (byte > ' ' && scan >= 0x02 && scan <= 0x0D) {
        return {static_cast<uint8_t>(scan + 0x76), 0x00};
    }
    return {scan, 0x00};
}

platform::Key namedKey(NamedKey key, Modifier modifier) {
    const NamedCodes& codes = namedCodes[key];
    switch (modifier) {
    case Modifier::Ctrl:
        return {codes.ctrl, 0x00};
    case Modifier::Alt:
        return {codes.alt, 0x00};
    case Modifier::None:
        break;
    }
    return {codes.plain, 0x00};
}

NamedKey functionKey(unsigned number) {
    return static_cast<NamedKey>(F1Key + number - 1);
}

} // namespace pc
