// Checks that the bytes each terminal sends for a key come out as the scan code
// and character a US PC keyboard gives for it, and that the Esc delay, split
// reads, UTF-8 and garbage never lose a key nor leave the decoder stuck.
#include "hosts/terminal/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/key_printing.h"

namespace {

using platform::Key;
using terminal::KeyDecoder;
using terminal::unmappedKey;

constexpr Key unmapped = unmappedKey;
constexpr Key esc{0x01, 0x1B};
// Milliseconds. The tests hand every time to the decoder themselves, so no real waiting is
// involved and the value only has to be a common origin.
constexpr uint64_t start = 1000;

// Feeds `bytes` `gapMs` apart from `start`, then calls expire() once when the
// delay after the last byte has run out, which must leave nothing pending.
std::vector<Key> decode(std::string_view bytes, uint32_t delayMs = 50, uint64_t gapMs = 1) {
    KeyDecoder decoder(delayMs);
    std::vector<Key> keys;
    uint64_t now = start;
    for (char byte : bytes) {
        if (const auto key = decoder.feed(static_cast<uint8_t>(byte), now)) {
            keys.push_back(*key);
        }
        now += gapMs;
    }
    const uint64_t quiet = now - gapMs + delayMs;
    if (decoder.pending()) {
        EXPECT_LE(decoder.deadlineMs(), quiet);
    }
    if (const auto key = decoder.expire(quiet)) {
        keys.push_back(*key);
    }
    EXPECT_FALSE(decoder.pending()) << "still pending after the delay";
    return keys;
}

struct Case {
    std::string_view bytes;
    Key key;
};

void expectEach(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(decode(c.bytes), std::vector<Key>{c.key});
    }
}

// Keys every terminal sends the same way.
constexpr Key enter{0x1C, 0x0D};
constexpr Key backspace{0x0E, 0x08};
constexpr Key up{0x48, 0}, down{0x50, 0}, left{0x4B, 0}, right{0x4D, 0};
constexpr Key home{0x47, 0}, end{0x4F, 0}, pageUp{0x49, 0}, pageDown{0x51, 0};
constexpr Key insert{0x52, 0}, del{0x53, 0};
constexpr Key f1{0x3B, 0}, f2{0x3C, 0}, f3{0x3D, 0}, f4{0x3E, 0}, f5{0x3F, 0};
constexpr Key f6{0x40, 0}, f7{0x41, 0}, f8{0x42, 0}, f9{0x43, 0}, f10{0x44, 0};
constexpr Key f11{0x85, 0}, f12{0x86, 0};

// The numbers before "~" have gaps: 15 is F5 but 17 is F6, and 21 is F10 but 23 is F11. The lone
// Esc byte becomes a key only through the expire() call in decode().
TEST(KeyDecoderTerminals, XtermNormalMode) {
    expectEach({
        {"\x1b[A", up},      {"\x1b[B", down},      {"\x1b[C", right},   {"\x1b[D", left},
        {"\x1b[H", home},    {"\x1b[F", end},       {"\x1b[2~", insert}, {"\x1b[3~", del},
        {"\x1b[5~", pageUp}, {"\x1b[6~", pageDown}, {"\x1bOP", f1},      {"\x1bOQ", f2},
        {"\x1bOR", f3},      {"\x1bOS", f4},        {"\x1b[15~", f5},    {"\x1b[17~", f6},
        {"\x1b[18~", f7},    {"\x1b[19~", f8},      {"\x1b[20~", f9},    {"\x1b[21~", f10},
        {"\x1b[23~", f11},   {"\x1b[24~", f12},     {"\x1b", esc},       {"\r", enter},
        {"\x7f", backspace},
    });
}

// The cursor keys arrive with "\x1bO" in place of "\x1b[" and must give the same keys as in normal
// mode.
TEST(KeyDecoderTerminals, XtermApplicationMode) {
    expectEach({
        {"\x1bOA", up},
        {"\x1bOB", down},
        {"\x1bOC", right},
        {"\x1bOD", left},
        {"\x1bOH", home},
        {"\x1bOF", end},
        {"\x1bOM", enter},
    });
}

// In "\x1b[[A" the second "[" would otherwise be a valid final byte; here it must be held until
// one more letter tells which function key it is. "\x1b[G" is the keypad's 5 without a character.
TEST(KeyDecoderTerminals, LinuxConsole) {
    expectEach({
        {"\x1b[[A", f1},       {"\x1b[[B", f2},     {"\x1b[[C", f3},       {"\x1b[[D", f4},
        {"\x1b[[E", f5},       {"\x1b[17~", f6},    {"\x1b[21~", f10},     {"\x1b[23~", f11},
        {"\x1b[24~", f12},     {"\x1b[1~", home},   {"\x1b[4~", end},      {"\x1b[2~", insert},
        {"\x1b[3~", del},      {"\x1b[5~", pageUp}, {"\x1b[6~", pageDown}, {"\x1b[A", up},
        {"\x1b[B", down},      {"\x1b[C", right},   {"\x1b[D", left},      {"\x1bOA", up},
        {"\x1b[G", {0x4C, 0}}, {"\x7f", backspace}, {"\r", enter},
    });
}

// Home and End are 7 and 8 here but 1 and 4 on the Linux console, and both pairs have to work at
// once, as the decoder is not told which terminal it serves.
TEST(KeyDecoderTerminals, Rxvt) {
    expectEach({
        {"\x1b[11~", f1},
        {"\x1b[12~", f2},
        {"\x1b[13~", f3},
        {"\x1b[14~", f4},
        {"\x1b[15~", f5},
        {"\x1b[19~", f8},
        {"\x1b[23~", f11},
        {"\x1b[24~", f12},
        {"\x1b[7~", home},
        {"\x1b[8~", end},
        {"\x1b[2~", insert},
        {"\x1b[3~", del},
        {"\x1b[5~", pageUp},
        {"\x1b[6~", pageDown},
        {"\x1b[A", up},
        {"\x1bOD", left},
        {"\x08", backspace},
        {"\x1b", esc},
    });
}

TEST(KeyDecoderTerminals, ScreenAndTmux) {
    expectEach({
        {"\x1b[1~", home},
        {"\x1b[4~", end},
        {"\x1b[A", up},
        {"\x1bOB", down},
        {"\x1b[5~", pageUp},
        {"\x1b[6~", pageDown},
        {"\x1bOP", f1},
        {"\x1bOS", f4},
        {"\x1b[15~", f5},
        {"\x1b[24~", f12},
        {"\x1b[2~", insert},
        {"\x1b[3~", del},
        {"\x1b[1;5D", {0x73, 0}},
        {"\r", enter},
    });
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 7 is 1 + 2 +
// 4, Alt and Ctrl, and gives the Ctrl code; 4 is 1 + 1 + 2, Shift and Alt, and gives the Alt code.
// The highest sum is 16, so 17 and 80 are no modifiers and the whole sequence is unmapped.
TEST(KeyDecoderModifiers, XtermParameterForms) {
    // F1 to F10 run on from 5Eh with Ctrl and from 68h with Alt: Ctrl-F5 is 5Eh + 4 = 62h, Alt-F10
    // is 68h + 9 = 71h. F11 and F12 lie outside both runs.
    expectEach({
        // Shift is the plain key.
        {"\x1b[1;2A", up},
        {"\x1b[6;2~", pageDown},
        {"\x1b[1;2P", f1},
        {"\x1b[24;2~", f12},
        {"\x1b[1;1B", down},
        // Ctrl.
        {"\x1b[1;5A", {0x8D, 0}},
        {"\x1b[1;5B", {0x91, 0}},
        {"\x1b[1;5C", {0x74, 0}},
        {"\x1b[1;5D", {0x73, 0}},
        {"\x1b[1;5H", {0x77, 0}},
        {"\x1b[1;5F", {0x75, 0}},
        {"\x1b[5;5~", {0x84, 0}},
        {"\x1b[6;5~", {0x76, 0}},
        {"\x1b[2;5~", {0x92, 0}},
        {"\x1b[3;5~", {0x93, 0}},
        // Alt, and Meta counted as Alt.
        {"\x1b[1;3A", {0x98, 0}},
        {"\x1b[1;3B", {0xA0, 0}},
        {"\x1b[1;3D", {0x9B, 0}},
        {"\x1b[1;3C", {0x9D, 0}},
        {"\x1b[1;3H", {0x97, 0}},
        {"\x1b[1;3F", {0x9F, 0}},
        {"\x1b[5;3~", {0x99, 0}},
        {"\x1b[6;3~", {0xA1, 0}},
        {"\x1b[1;9A", {0x98, 0}},
        {"\x1b[6;4~", {0xA1, 0}},
        // Ctrl wins over Alt, Shift and Meta.
        {"\x1b[1;7A", {0x8D, 0}},
        {"\x1b[1;8C", {0x74, 0}},
        {"\x1b[6;13~", {0x76, 0}},
        {"\x1b[1;16D", {0x73, 0}},
        // Function keys.
        {"\x1b[1;5P", {0x5E, 0}},
        {"\x1b[1;3S", {0x6B, 0}},
        {"\x1b[15;5~", {0x62, 0}},
        {"\x1b[21;5~", {0x67, 0}},
        {"\x1b[21;3~", {0x71, 0}},
        {"\x1b[17;3~", {0x6D, 0}},
        {"\x1b[23;5~", {0x89, 0}},
        {"\x1b[24;5~", {0x8A, 0}},
        {"\x1b[23;3~", {0x8B, 0}},
        {"\x1b[24;3~", {0x8C, 0}},
        // Older xterm put the modifier alone.
        {"\x1bO5A", {0x8D, 0}},
        {"\x1bO2P", f1},
        {"\x1bO5P", {0x5E, 0}},
        // A modifier no xterm sends.
        {"\x1b[1;17A", unmapped},
        {"\x1b[24;80R", unmapped},
    });
}

// Here the last byte carries the modifier: "$" for Shift, "^" for Ctrl, "@" for both, where Ctrl
// wins. "$" has to end the sequence although it lies in the range of intermediate bytes, unlike
// the space in "\x1b[1 q" further down. Shifted function keys come under other numbers, so 25 is
// F3 and 34 is F10.
TEST(KeyDecoderModifiers, RxvtForms) {
    expectEach({
        {"\x1b[2$", insert},     {"\x1b[3$", del},        {"\x1b[5$", pageUp},
        {"\x1b[6$", pageDown},   {"\x1b[7$", home},       {"\x1b[8$", end},
        {"\x1b[23$", f11},       {"\x1b[a", up},          {"\x1b[b", down},
        {"\x1b[c", right},       {"\x1b[d", left},        {"\x1b[25~", f3},
        {"\x1b[26~", f4},        {"\x1b[28~", f5},        {"\x1b[34~", f10},
        {"\x1b[5^", {0x84, 0}},  {"\x1b[6^", {0x76, 0}},  {"\x1b[7^", {0x77, 0}},
        {"\x1b[8^", {0x75, 0}},  {"\x1b[2^", {0x92, 0}},  {"\x1b[11^", {0x5E, 0}},
        {"\x1b[21^", {0x67, 0}}, {"\x1b[24^", {0x8A, 0}}, {"\x1b[6@", {0x76, 0}},
        {"\x1bOa", {0x8D, 0}},   {"\x1bOb", {0x91, 0}},   {"\x1bOc", {0x74, 0}},
        {"\x1bOd", {0x73, 0}},   {"\x1b[Z", {0x0F, 0}},
    });
}

// The letter is the character's code plus 40h: "p" (70h) is '0' (30h) and "o" (6Fh) is '/' (2Fh).
// The exception is "l", which by that sum would be a comma but gives the plus key. The scan codes
// are the keypad's, so '1' is 4Fh here and 02h on the main row.
TEST(KeyDecoderKeypad, ApplicationModeWithNumLock) {
    expectEach({
        {"\x1bOp", {0x52, '0'}},
        {"\x1bOq", {0x4F, '1'}},
        {"\x1bOr", {0x50, '2'}},
        {"\x1bOs", {0x51, '3'}},
        {"\x1bOt", {0x4B, '4'}},
        {"\x1bOu", {0x4C, '5'}},
        {"\x1bOv", {0x4D, '6'}},
        {"\x1bOw", {0x47, '7'}},
        {"\x1bOx", {0x48, '8'}},
        {"\x1bOy", {0x49, '9'}},
        {"\x1bOn", {0x53, '.'}},
        {"\x1bOj", {0x37, '*'}},
        {"\x1bOk", {0x4E, '+'}},
        {"\x1bOl", {0x4E, '+'}},
        {"\x1bOm", {0x4A, '-'}},
        {"\x1bOo", {0x35, '/'}},
        {"\x1bOM", enter},
    });
}

// The key in the middle of the keypad has a scan code of its own even without a digit, and
// another, 8Fh, with Ctrl.
TEST(KeyDecoderKeypad, FiveWithoutNumLock) {
    expectEach({{"\x1bOE", {0x4C, 0}}, {"\x1b[E", {0x4C, 0}}, {"\x1b[1;5E", {0x8F, 0}}});
}

// A control code keeps the scan code of the letter typed with Ctrl: 01h comes with 1Eh, the key of
// A. Codes that have a key of their own take that one instead, so 09h is Tab and not Ctrl-I. Both
// 7Fh and 08h are Backspace, as terminals differ in what they send for it.
TEST(KeyDecoderBytes, ControlCodes) {
    expectEach({
        {"\r", enter},
        {"\n", {0x1C, 0x0A}},
        {"\t", {0x0F, 0x09}},
        {"\x7f", backspace},
        {"\x08", backspace},
        {" ", {0x39, 0x20}},
        {"\x01", {0x1E, 0x01}},
        {"\x03", {0x2E, 0x03}},
        {"\x0c", {0x26, 0x0C}},
        {"\x11", {0x10, 0x11}},
        {"\x1a", {0x2C, 0x1A}},
    });
}

// A run of keys with consecutive scan codes, both cases.
void expectRun(std::string_view lower, std::string_view upper, uint8_t firstScan) {
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const auto scan = static_cast<uint8_t>(firstScan + i);
        for (const char c : {lower[i], upper[i]}) {
            SCOPED_TRACE(std::string(1, c));
            const std::vector<Key> expected{{scan, static_cast<uint8_t>(c)}};
            EXPECT_EQ(decode(std::string(1, c)), expected);
        }
    }
}

// The zero stands after the nine because that is its place on the keyboard: 02h + 9 = 0Bh.
TEST(KeyDecoderBytes, LettersAndDigitsKeepTheirKeysScanCode) {
    expectRun("1234567890", "!@#$%^&*()", 0x02);
    expectRun("qwertyuiop", "QWERTYUIOP", 0x10);
    expectRun("asdfghjkl", "ASDFGHJKL", 0x1E);
    expectRun("zxcvbnm", "ZXCVBNM", 0x2C);
}

// Without an Esc before it, "[" is ordinary text and must not be taken for the start of a
// sequence.
TEST(KeyDecoderBytes, Punctuation) {
    expectEach({
        {"-", {0x0C, '-'}}, {"_", {0x0C, '_'}}, {"=", {0x0D, '='}},   {"+", {0x0D, '+'}},
        {"[", {0x1A, '['}}, {"{", {0x1A, '{'}}, {"]", {0x1B, ']'}},   {"}", {0x1B, '}'}},
        {";", {0x27, ';'}}, {":", {0x27, ':'}}, {"'", {0x28, '\''}},  {"\"", {0x28, '"'}},
        {"`", {0x29, '`'}}, {"~", {0x29, '~'}}, {"\\", {0x2B, '\\'}}, {"|", {0x2B, '|'}},
        {",", {0x33, ','}}, {"<", {0x33, '<'}}, {".", {0x34, '.'}},   {">", {0x34, '>'}},
        {"/", {0x35, '/'}}, {"?", {0x35, '?'}},
    });
}

TEST(KeyDecoderEscape, LoneEscWaitsExactlyTheDelay) {
    for (const uint32_t delay : {50U, 200U}) {
        SCOPED_TRACE(delay);
        KeyDecoder decoder(delay);
        EXPECT_FALSE(decoder.feed(0x1B, start));
        EXPECT_TRUE(decoder.pending());
        EXPECT_EQ(decoder.deadlineMs(), start + delay);
        EXPECT_FALSE(decoder.expire(start + delay - 1));
        EXPECT_TRUE(decoder.pending());
        const auto key = decoder.expire(start + delay);
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, esc);
        EXPECT_FALSE(decoder.pending());
    }
}

TEST(KeyDecoderEscape, ByteJustInsideTheDelayIsAlt) {
    for (const uint32_t delay : {50U, 200U}) {
        SCOPED_TRACE(delay);
        KeyDecoder decoder(delay);
        decoder.feed(0x1B, start);
        const auto key = decoder.feed('x', start + delay - 1);
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, (Key{0x2D, 0x00}));
        EXPECT_FALSE(decoder.pending());
    }
}

// The byte that ends a waiting Esc is kept, not lost: feed() gives the Esc and
// the byte's own key follows from expire(), or from feed() before newer keys.
TEST(KeyDecoderEscape, LateByteFollowsTheEsc) {
    KeyDecoder decoder(50);
    decoder.feed(0x1B, start);
    const auto first = decoder.feed('x', start + 50);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, esc);
    ASSERT_TRUE(decoder.pending());
    EXPECT_LE(decoder.deadlineMs(), start + 50);
    const auto second = decoder.expire(start + 50);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (Key{0x2D, 'x'}));
    EXPECT_FALSE(decoder.pending());

    decoder.feed(0x1B, start + 100);
    EXPECT_EQ(*decoder.feed('a', start + 200), esc);
    EXPECT_EQ(*decoder.feed('b', start + 201), (Key{0x1E, 'a'}));
    EXPECT_EQ(*decoder.expire(start + 201), (Key{0x30, 'b'}));
    EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoderEscape, LateEscStartsAnotherWait) {
    KeyDecoder decoder(50);
    decoder.feed(0x1B, start);
    EXPECT_EQ(*decoder.feed(0x1B, start + 80), esc);
    EXPECT_FALSE(decoder.expire(start + 129));
    EXPECT_EQ(*decoder.expire(start + 130), esc);
}

// Some literals are split because a hex escape takes in every hex digit after it, so "\x1b"
// directly followed by "a" would be one escape. "\x1bO" and "\x1b[" also begin sequences and
// become Alt-O and Alt-[ only when the delay runs out with nothing following. The digits, "-" and
// "=" have separate Alt codes: 78h for 1 up to 81h for 0, then 82h and 83h.
TEST(KeyDecoderEscape, AltForms) {
    expectEach({
        {"\x1bx", {0x2D, 0}},
        {"\x1bX", {0x2D, 0}},
        {"\x1b"
         "a",
         {0x1E, 0}},
        {"\x1b"
         "b",
         {0x30, 0}},
        {"\x1b;", {0x27, 0}},
        {"\x1b/", {0x35, 0}},
        {"\x1b"
         "1",
         {0x78, 0}},
        {"\x1b!", {0x78, 0}},
        {"\x1b"
         "0",
         {0x81, 0}},
        {"\x1b-", {0x82, 0}},
        {"\x1b=", {0x83, 0}},
        {"\x1b\r", {0x1C, 0}},
        {"\x1b\x7f", {0x0E, 0}},
        {"\x1b\t", {0xA5, 0}},
        {"\x1b\x01", {0x1E, 0}},
        {"\x1bO", {0x18, 0}},
        {"\x1b[", {0x1A, 0}},
    });
}

// Alt with a key that sends a sequence comes as ESC and the whole sequence
// (urxvt): one key with Alt, which no table holds, never Esc and then the key.
// Two ESCs alone within the delay are Alt+Esc: one Esc.
TEST(KeyDecoderEscape, AltWithASequenceIsOneUnmappedKey) {
    expectEach({
        {"\x1b\x1b[A", unmapped},
        {"\x1b\x1b[B", unmapped},
        {"\x1b\x1b[6~", unmapped},
        {"\x1b\x1b[5~", unmapped},
        {"\x1b\x1b[20~", unmapped},
        {"\x1b\x1b[21~", unmapped},
        {"\x1b\x1bOB", unmapped},
        {"\x1b\x1b[1;2H", unmapped},
        {"\x1b\x1b[[E", unmapped},
        {"\x1b\x1b[7$", unmapped},
        {"\x1b\x1b[", unmapped},
        {"\x1b\x1bO", unmapped},
        {"\x1b\x1b", esc},
    });
    // The Alt's ESC and the sequence each within the delay of the byte before.
    EXPECT_EQ(decode("\x1b\x1b[6~", 50, 49), std::vector<Key>{unmapped});
}

TEST(KeyDecoderEscape, EscBeforeWhatIsNoSequenceStaysEsc) {
    EXPECT_EQ(decode("\x1b\x1bx"), (std::vector<Key>{esc, {0x2D, 0}}));
    EXPECT_EQ(decode("\x1b\x1b\r"), (std::vector<Key>{esc, {0x1C, 0}}));
    EXPECT_EQ(decode("\x1b\x1b\xc3\xa9"), (std::vector<Key>{esc, unmapped}));
    EXPECT_EQ(decode("\x1b\x1b\x1b"), (std::vector<Key>{esc, esc}));
    EXPECT_EQ(decode("\x1b\x1b\x1b[B"), (std::vector<Key>{esc, unmapped}));
    EXPECT_EQ(decode("\x1b\x1b[I"), std::vector<Key>{esc}); // a focus report after Esc
    EXPECT_EQ(decode("\x1b\x1b[\r"), (std::vector<Key>{unmapped, enter}));
    // Bytes further apart than the delay are keys of their own.
    EXPECT_EQ(decode("\x1b\x1b[B", 50, 50), (std::vector<Key>{esc, esc, {0x1A, '['}, {0x30, 'B'}}));
}

TEST(KeyDecoderEscape, SequenceOfSeveralKeys) {
    EXPECT_EQ(decode("\x1bO\x1b"), (std::vector<Key>{{0x18, 0}, esc}));
    EXPECT_EQ(decode("\x1b[\r"), (std::vector<Key>{{0x1A, 0}, enter}));
    EXPECT_EQ(decode("\x1b[6~\x1b[B\r"
                     "a"),
              (std::vector<Key>{pageDown, down, enter, {0x1E, 'a'}}));
}

TEST(KeyDecoderTiming, SplitDeliveryWithGapsInsideTheDelay) {
    for (const std::string_view bytes : {"\x1b[6~", "\x1b[1;5A", "\x1bOs", "\x1b[[E"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
        const std::vector<Key> keys = decode(bytes, 50, 49);
        EXPECT_EQ(keys.size(), 1U);
        EXPECT_NE(keys.front(), esc);
        EXPECT_NE(keys.front(), unmapped);
    }
    EXPECT_EQ(decode("\x1b[6~", 50, 30), std::vector<Key>{pageDown});
}

TEST(KeyDecoderTiming, SequenceCutByTheDelay) {
    KeyDecoder decoder(50);
    for (const char byte : std::string_view("\x1b[1;5")) {
        EXPECT_FALSE(decoder.feed(static_cast<uint8_t>(byte), start));
    }
    EXPECT_FALSE(decoder.expire(start + 49));
    EXPECT_EQ(*decoder.expire(start + 50), unmapped);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(*decoder.feed('A', start + 60), (Key{0x1E, 'A'}));

    // The rest arriving too late is read afresh: the cut prefix, then its bytes.
    decoder.feed(0x1B, start + 100);
    decoder.feed('[', start + 101);
    EXPECT_EQ(*decoder.feed('B', start + 151), (Key{0x1A, 0}));
    EXPECT_EQ(*decoder.expire(start + 151), (Key{0x30, 'B'}));
    EXPECT_FALSE(decoder.pending());
}

// Bytes that come together (one read, one time) are never parted by the
// delay, 0 included: a whole sequence is its key, and only what is left
// waiting at the end of them, a lone Esc, waits the delay, here none at all.
TEST(KeyDecoderTiming, BytesThatComeTogetherAreOneKeyWhateverTheDelay) {
    const struct {
        std::string_view bytes;
        std::vector<Key> keys;
    } cases[] = {
        {"\x1b[6~", {pageDown}},
        {"\x1bOB", {down}},
        {"\x1b[F", {end}},
        {"\x1b[1;2B", {down}},
        {"\x1b[B\x1b[A\x1b", {down, up, esc}},
        {"\x1b\x1b[B", {unmapped}},
        {"\x1b", {esc}},
    };
    for (const uint32_t delay : {0U, 1U, 50U}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)) + " delay " +
                         std::to_string(delay));
            EXPECT_EQ(decode(c.bytes, delay, 0), c.keys);
        }
    }
    // Bytes a millisecond apart are parted by a delay of 0, and not by one of 2.
    EXPECT_EQ(decode("\x1bOB", 0, 1), (std::vector<Key>{esc, {0x18, 'O'}, {0x30, 'B'}}));
    EXPECT_EQ(decode("\x1bOB", 2, 1), std::vector<Key>{down});
}

// A read's bytes fed at a stand-in time and then told when they came act
// as if fed at that time: the same keys now, the same deadline, and the same
// keys before it, at it, and from a byte after it. Whole keys leave nothing
// pending and need no time at all.
TEST(KeyDecoderTiming, BytesToldLaterWhenTheyCameActAsFedThen) {
    const std::string_view reads[] = {
        "\x1b",       "\x1b[",     "\x1b[1;5",  "\x1bO",  "\x1b\x1b", "\xc3",
        "\x1b[B\x1b", "\x1b[\x01", "\x1bO\x1b", "\x1b[B", "a",        "\x1b[1;5A",
    };
    for (const uint32_t delay : {0U, 50U}) {
        for (const std::string_view bytes : reads) {
            SCOPED_TRACE(::testing::PrintToString(std::string(bytes)) + " delay " +
                         std::to_string(delay));
            const auto run = [&](bool toldLater, uint64_t next, bool byteAfter) {
                KeyDecoder decoder(delay);
                std::vector<Key> keys;
                for (const char byte : bytes) {
                    if (const auto key =
                            decoder.feed(static_cast<uint8_t>(byte), toldLater ? 0 : start)) {
                        keys.push_back(*key);
                    }
                }
                if (toldLater && decoder.pending()) {
                    decoder.cameAt(start);
                }
                keys.push_back(Key{0xFF, 0xFF}); // what came at once ends here
                if (decoder.pending()) {
                    keys.push_back(Key{0xFE, static_cast<uint8_t>(decoder.deadlineMs() - start)});
                }
                const auto key = byteAfter ? decoder.feed('x', next) : decoder.expire(next);
                if (key) {
                    keys.push_back(*key);
                }
                if (const auto more = decoder.expire(next)) {
                    keys.push_back(*more);
                }
                return keys;
            };
            for (const uint64_t next : {start + delay - (delay > 0 ? 1 : 0), start + delay}) {
                for (const bool byteAfter : {false, true}) {
                    EXPECT_EQ(run(true, next, byteAfter), run(false, next, byteAfter))
                        << "at " << next - start << (byteAfter ? " with a byte" : "");
                }
            }
        }
    }
}

TEST(KeyDecoderText, Utf8CharactersAreOneUnmappedKey) {
    const std::vector<Key> one{unmapped};
    EXPECT_EQ(decode("\xc3\xa9"), one);         // é
    EXPECT_EQ(decode("\xe2\x82\xac"), one);     // €
    EXPECT_EQ(decode("\xf0\x9f\x98\x80"), one); // an emoji
    EXPECT_EQ(decode("\x1b\xc3\xa9"), one);     // Alt-é
    EXPECT_EQ(decode("\xe2\x82"), one);         // cut short by the delay
    EXPECT_EQ(decode("\x80"), one);             // stray continuation
    EXPECT_EQ(decode("\xff"), one);
    EXPECT_EQ(decode("\xc0"), one);
    EXPECT_EQ(decode("\xc3\xa9z\xc3"), (std::vector<Key>{unmapped, {0x2C, 'z'}, unmapped}));
    EXPECT_EQ(decode("\xe2q"), (std::vector<Key>{unmapped, {0x10, 'q'}}));
    EXPECT_EQ(decode("\xc3\x1b[A"), (std::vector<Key>{unmapped, up}));
}

TEST(KeyDecoderSequences, ReportsAndUnknownSequences) {
    const std::vector<Key> one{unmapped};
    EXPECT_EQ(decode("\x1b[M !!"), one);          // X10 mouse press
    EXPECT_EQ(decode("\x1b[M\xff\xfe\xfd"), one); // ... far right and down
    EXPECT_EQ(decode("\x1b[<0;10;5M"), one);      // SGR mouse press
    EXPECT_EQ(decode("\x1b[<0;10;5m"), one);      // ... and release
    EXPECT_EQ(decode("\x1b[?1;2c"), one);         // device attributes reply
    EXPECT_EQ(decode("\x1b[99~"), one);
    EXPECT_EQ(decode("\x1b[1;5u"), one);
    EXPECT_EQ(decode("\x1b[1 q"), one); // with an intermediate byte
    EXPECT_EQ(decode("\x1bOz"), one);
    EXPECT_EQ(decode("\x1b[[Z"), one);
    EXPECT_EQ(decode("\x1b[1;5\r"), (std::vector<Key>{unmapped, enter}));
    EXPECT_EQ(decode("\x1b[M!\n"), (std::vector<Key>{unmapped, {0x1C, 0x0A}}));
}

TEST(KeyDecoderSequences, FocusAndPasteMarkersGiveNoKey) {
    EXPECT_TRUE(decode("\x1b[I").empty());
    EXPECT_TRUE(decode("\x1b[O").empty());
    EXPECT_EQ(decode("\x1b[200~hi\x1b[201~"), (std::vector<Key>{{0x23, 'h'}, {0x17, 'i'}}));
}

TEST(KeyDecoderSequences, OverLongSequenceIsOneUnmappedKey) {
    const std::string digits(100, '1');
    EXPECT_EQ(decode("\x1b[" + digits + "~x"), (std::vector<Key>{unmapped, {0x2D, 'x'}}));
    EXPECT_EQ(decode("\x1bO" + digits + "\r"), (std::vector<Key>{unmapped, enter}));
    EXPECT_EQ(decode("\x1b[" + digits), std::vector<Key>{unmapped});
    EXPECT_EQ(decode("\x1b[" + std::string(100, ';') + "\x1b[B"),
              (std::vector<Key>{unmapped, down}));
}

// Random bytes, weighted towards those that start and continue sequences, with
// random gaps: no stream may leave anything pending once the delay has passed,
// and no stream gives more keys than it has bytes.
TEST(KeyDecoderSequences, GarbageNeverStalls) {
    // Bytes that are repeated here are drawn more often, which makes whole and broken sequences
    // common enough to be tried.
    constexpr std::string_view likely = "\x1b\x1b\x1b[[OO0123456789;;<?$^@~AMPu\r\xc3\xe2\x80\xbf";
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failing round comes out the same on
    // every run. The unsigned product may wrap; the upper bits are used because the low ones
    // repeat after short periods.
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) & 0x7FFFU;
    };
    for (int round = 0; round < 2000; ++round) {
        KeyDecoder decoder(50);
        std::size_t keyCount = 0;
        const std::size_t length = 1 + next() % 80;
        uint64_t now = start;
        for (std::size_t i = 0; i < length; ++i) {
            // About half the bytes come from `likely`, the rest may have any value.
            const auto byte = static_cast<uint8_t>(next() % 2 == 0 ? likely[next() % likely.size()]
                                                                   : static_cast<char>(next()));
            // Time stands still for about three bytes in four and otherwise moves by 0 to 69 ms,
            // so gaps fall on both sides of the 50 ms delay.
            now += next() % 4 == 0 ? next() % 70 : 0;
            keyCount += decoder.feed(byte, now) ? 1U : 0U;
            ASSERT_TRUE(!decoder.pending() || decoder.deadlineMs() <= now + 50);
        }
        // A single expire() has to be enough, so at most one key may be held back after any byte.
        // This is also what lets decode() call it only once.
        keyCount += decoder.expire(now + 50) ? 1U : 0U;
        ASSERT_FALSE(decoder.pending()) << "round " << round;
        ASSERT_LE(keyCount, length) << "round " << round;
    }
}

} // namespace
