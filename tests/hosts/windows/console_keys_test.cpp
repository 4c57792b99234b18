// The console's key events as PC keys: the reader's own keys from the grey
// block and from the keypad (with and without NumLock, with Shift), the
// enhanced-key flag, characters with their scan codes, Ctrl and Alt, and the
// events that are no key to a PC program.
#include "hosts/windows/keys/console_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/key_printing.h"

namespace {

using windows::KeyEvent;
namespace vk = windows::vk;
namespace state = windows::state;

struct KeyCase {
    const char* name;
    KeyEvent event;
    std::optional<platform::Key> expected;
};

constexpr uint32_t grey = state::enhanced;
constexpr uint32_t numLock = state::numLock;

const KeyCase keyCases[] = {
    // The reader's keys, grey and from the keypad without NumLock alike.
    {"GreyPageDown", {true, vk::pageDown, 0x51, 0, grey}, platform::Key{0x51, 0x00}},
    {"KeypadPageDown", {true, vk::pageDown, 0x51, 0, 0}, platform::Key{0x51, 0x00}},
    {"GreyPageUp", {true, vk::pageUp, 0x49, 0, grey}, platform::Key{0x49, 0x00}},
    {"GreyDown", {true, vk::down, 0x50, 0, grey}, platform::Key{0x50, 0x00}},
    {"GreyUp", {true, vk::up, 0x48, 0, grey}, platform::Key{0x48, 0x00}},
    {"GreyRight", {true, vk::right, 0x4D, 0, grey}, platform::Key{0x4D, 0x00}},
    {"GreyLeft", {true, vk::left, 0x4B, 0, grey}, platform::Key{0x4B, 0x00}},
    {"GreyHome", {true, vk::home, 0x47, 0, grey}, platform::Key{0x47, 0x00}},
    {"KeypadEnd", {true, vk::end, 0x4F, 0, 0}, platform::Key{0x4F, 0x00}},
    {"F9", {true, vk::f1 + 8, 0x43, 0, 0}, platform::Key{0x43, 0x00}},
    {"F10", {true, vk::f1 + 9, 0x44, 0, 0}, platform::Key{0x44, 0x00}},
    // Esc and Enter whatever character the console gives with them.
    {"Esc", {true, vk::escape, 0x01, 0x1B, 0}, platform::Key{0x01, 0x1B}},
    {"EscWithoutCharacter", {true, vk::escape, 0x01, 0, 0}, platform::Key{0x01, 0x1B}},
    {"Enter", {true, vk::enter, 0x1C, 0x0D, 0}, platform::Key{0x1C, 0x0D}},
    {"KeypadEnter", {true, vk::enter, 0x1C, 0x0D, grey}, platform::Key{0x1C, 0x0D}},
    // The keypad with NumLock types digits with its own scan codes; Shift
    // turns NumLock round, but never on the grey keys.
    {"KeypadThreeNumLock", {true, vk::numpad0 + 3, 0x51, '3', numLock}, platform::Key{0x51, '3'}},
    {"KeypadPointNumLock", {true, 0x6E, 0x53, '.', numLock}, platform::Key{0x53, '.'}},
    {"ShiftKeypadPageDown", {true, vk::pageDown, 0x51, 0, state::shift}, platform::Key{0x51, '3'}},
    {"ShiftGreyPageDown",
     {true, vk::pageDown, 0x51, 0, grey | state::shift},
     platform::Key{0x51, 0x00}},
    {"KeypadFiveWithoutNumLock", {true, vk::clear, 0x4C, 0, 0}, platform::Key{0x4C, 0x00}},
    // Ctrl, Alt and Shift forms of the named keys.
    {"CtrlPageDown",
     {true, vk::pageDown, 0x51, 0, grey | state::leftCtrl},
     platform::Key{0x76, 0x00}},
    {"AltHome", {true, vk::home, 0x47, 0, grey | state::leftAlt}, platform::Key{0x97, 0x00}},
    {"ShiftF1", {true, vk::f1, 0x3B, 0, state::shift}, platform::Key{0x54, 0x00}},
    {"ShiftF12", {true, vk::f12, 0x58, 0, state::shift}, platform::Key{0x88, 0x00}},
    {"CtrlF10", {true, vk::f1 + 9, 0x44, 0, state::rightCtrl}, platform::Key{0x67, 0x00}},
    // Characters: the console's scan code, control codes with Ctrl, Alt's
    // scan code alone, AltGr's character, code page 437 beyond ASCII.
    {"LetterA", {true, 0x41, 0x1E, 'a', 0}, platform::Key{0x1E, 'a'}},
    {"LetterZOnAGermanKeyboard", {true, 0x5A, 0x15, 'z', 0}, platform::Key{0x15, 'z'}},
    {"CtrlA", {true, 0x41, 0x1E, 0x01, state::leftCtrl}, platform::Key{0x1E, 0x01}},
    {"AltX", {true, 0x58, 0x2D, 'x', state::leftAlt}, platform::Key{0x2D, 0x00}},
    {"AltGrAt",
     {true, 0x51, 0x10, '@', state::rightAlt | state::leftCtrl},
     platform::Key{0x10, '@'}},
    {"UmlautA", {true, 0xDE, 0x28, u'\u00E4', 0}, platform::Key{0x28, 0x84}},
    {"Backspace", {true, vk::back, 0x0E, 0x08, 0}, platform::Key{0x0E, 0x08}},
    {"ShiftTab", {true, vk::tab, 0x0F, 0x09, state::shift}, platform::Key{0x0F, 0x00}},
    // No key: releases, modifiers alone, characters code page 437 lacks.
    {"Release", {false, vk::pageDown, 0x51, 0, grey}, std::nullopt},
    {"ShiftAlone", {true, vk::shift, 0x2A, 0, state::shift}, std::nullopt},
    {"CtrlAlone", {true, vk::control, 0x1D, 0, state::leftCtrl}, std::nullopt},
    {"Euro", {true, 0x45, 0x12, u'\u20AC', state::rightAlt | state::leftCtrl}, std::nullopt},
    {"UnknownKeyWithoutCharacter", {true, 0xAD, 0x00, 0, 0}, std::nullopt},
};

class ConsoleKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeys, GiveThePcsKey) {
    EXPECT_EQ(windows::pcKeyFor(GetParam().event), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleKeys, testing::ValuesIn(keyCases),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
