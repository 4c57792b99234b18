// Decodes what xterm, the Linux console, rxvt, screen and tmux send for keys,
// and UTF-8 text, into the scan code / character pairs the PC BIOS keyboard
// service returns for the same keys on a US keyboard.
#include "hosts/terminal/key_decoder.h"

#include <array>

namespace terminal {
namespace {

constexpr uint8_t escByte = 0x1B;
constexpr platform::Key escKey{0x01, 0x1B};
// ESC [ and ESC O left alone are what a terminal sends for Alt-[ and Alt-O.
constexpr platform::Key altBracketKey{0x1A, 0x00};
constexpr platform::Key altOKey{0x18, 0x00};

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

// A key with no modifier, from a byte below 80h.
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

// The keys that terminals send as sequences, and what the PC reports for each
// plain, with Ctrl and with Alt (character 00h; scan 00h where the PC has none).
enum NamedKey : uint8_t {
    upKey,
    downKey,
    rightKey,
    leftKey,
    homeKey,
    endKey,
    pageUpKey,
    pageDownKey,
    insertKey,
    deleteKey,
    centreKey, // keypad 5 without NumLock
    f1Key,
    f5Key = f1Key + 4,
    f11Key = f1Key + 10,
    f12Key,
    namedKeyCount,
};

struct NamedCodes {
    uint8_t plain;
    uint8_t ctrl;
    uint8_t alt;
};

constexpr std::array<NamedCodes, namedKeyCount> makeNamedCodes() {
    std::array<NamedCodes, namedKeyCount> codes{};
    codes[upKey] = {0x48, 0x8D, 0x98};
    codes[downKey] = {0x50, 0x91, 0xA0};
    codes[rightKey] = {0x4D, 0x74, 0x9D};
    codes[leftKey] = {0x4B, 0x73, 0x9B};
    codes[homeKey] = {0x47, 0x77, 0x97};
    codes[endKey] = {0x4F, 0x75, 0x9F};
    codes[pageUpKey] = {0x49, 0x84, 0x99};
    codes[pageDownKey] = {0x51, 0x76, 0xA1};
    codes[insertKey] = {0x52, 0x92, 0xA2};
    codes[deleteKey] = {0x53, 0x93, 0xA3};
    codes[centreKey] = {0x4C, 0x8F, 0x00}; // Alt with the keypad types a code, not a key
    for (uint8_t i = 0; i < 10; ++i) {
        codes[static_cast<std::size_t>(f1Key + i)] = {static_cast<uint8_t>(0x3B + i),
                                                      static_cast<uint8_t>(0x5E + i),
                                                      static_cast<uint8_t>(0x68 + i)};
    }
    codes[f11Key] = {0x85, 0x89, 0x8B};
    codes[f12Key] = {0x86, 0x8A, 0x8C};
    return codes;
}
constexpr std::array<NamedCodes, namedKeyCount> namedCodes = makeNamedCodes();

NamedKey functionKey(unsigned number) {
    return static_cast<NamedKey>(f1Key + number - 1);
}

enum class Modifier : uint8_t { none, ctrl, alt };

// The xterm modifier parameter is 1 plus bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
// Shift changes none of the viewer's keys, Meta counts as Alt, and Ctrl wins
// over Alt as the PC's keyboard service gives Ctrl's code for Ctrl-Alt.
std::optional<Modifier> modifierOf(unsigned parameter) {
    if (parameter == 0) {
        parameter = 1; // left empty
    }
    if (parameter > 16) {
        return std::nullopt;
    }
    const unsigned bits = parameter - 1;
    if ((bits & 4U) != 0) {
        return Modifier::ctrl;
    }
    return (bits & 10U) != 0 ? Modifier::alt : Modifier::none;
}

platform::Key namedKey(NamedKey key, Modifier modifier) {
    const NamedCodes& codes = namedCodes[key];
    switch (modifier) {
    case Modifier::ctrl:
        return {codes.ctrl, 0x00};
    case Modifier::alt:
        return {codes.alt, 0x00};
    case Modifier::none:
        break;
    }
    return {codes.plain, 0x00};
}

platform::Key namedKey(NamedKey key, unsigned modifierParameter) {
    const std::optional<Modifier> modifier = modifierOf(modifierParameter);
    return modifier ? namedKey(key, *modifier) : unmappedKey;
}

// The decimal parameters of a sequence. Private markers (< = > ?), sub-parameters
// and intermediate bytes belong to mouse reports and replies, never to a key.
constexpr std::size_t maxParameters = 4;
struct Parameters {
    unsigned values[maxParameters] = {};
    std::size_t count = 0;
};

std::optional<Parameters> parseParameters(const uint8_t* bytes, std::size_t length) {
    Parameters parameters;
    if (length > 0) {
        parameters.count = 1;
    }
    for (std::size_t i = 0; i < length; ++i) {
        unsigned& value = parameters.values[parameters.count - 1];
        if (bytes[i] >= '0' && bytes[i] <= '9') {
            value = value < 10000 ? value * 10 + static_cast<unsigned>(bytes[i] - '0') : value;
        } else if (bytes[i] == ';' && parameters.count < maxParameters) {
            ++parameters.count;
        } else {
            return std::nullopt;
        }
    }
    return parameters;
}

// The modifier of a letter-final sequence: ESC [ 1 ; m X from xterm, or the
// single parameter of the older ESC O m X and ESC [ m X forms.
unsigned letterModifier(const Parameters& parameters) {
    constexpr unsigned invalid = 0xFFFF;
    switch (parameters.count) {
    case 0:
        return 1;
    case 1:
        return parameters.values[0];
    case 2:
        return parameters.values[0] <= 1 ? parameters.values[1] : invalid;
    default:
        return invalid;
    }
}

std::optional<NamedKey> letterKey(uint8_t final) {
    switch (final) {
    case 'A':
        return upKey;
    case 'B':
        return downKey;
    case 'C':
        return rightKey;
    case 'D':
        return leftKey;
    case 'H':
        return homeKey;
    case 'F':
        return endKey;
    case 'E': // xterm's keypad 5
    case 'G': // the Linux console's keypad 5
        return centreKey;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return functionKey(static_cast<unsigned>(final - 'P' + 1));
    default:
        return std::nullopt;
    }
}

// rxvt's lower-case finals: ESC [ a..d is Shift with an arrow, ESC O a..d Ctrl.
std::optional<NamedKey> rxvtArrow(uint8_t final) {
    constexpr NamedKey arrows[] = {upKey, downKey, rightKey, leftKey};
    if (final >= 'a' && final <= 'd') {
        return arrows[final - 'a'];
    }
    return std::nullopt;
}

// ESC [ n ~ numbers. 1 and 4 are the VT220 Find and Select keys that screen,
// tmux and the Linux console send for Home and End; 7 and 8 are rxvt's Home and
// End. 25-34 are rxvt's Shift-F3..F10 (it sends 23 and 24, F11 and F12, for
// Shift-F1 and F2).
std::optional<NamedKey> numberedKey(unsigned number) {
    switch (number) {
    case 1:
    case 7:
        return homeKey;
    case 2:
        return insertKey;
    case 3:
        return deleteKey;
    case 4:
    case 8:
        return endKey;
    case 5:
        return pageUpKey;
    case 6:
        return pageDownKey;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return functionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return functionKey(number - 11);
    case 23:
    case 24:
        return functionKey(number - 12);
    case 25:
    case 26:
        return functionKey(number - 22);
    case 28:
    case 29:
        return functionKey(number - 23);
    case 31:
    case 32:
    case 33:
    case 34:
        return functionKey(number - 24);
    default:
        return std::nullopt;
    }
}

// Bracketed-paste markers frame pasted text; they are no keystroke.
constexpr unsigned pasteStart = 200;
constexpr unsigned pasteEnd = 201;

std::optional<platform::Key> tildeSequenceKey(const Parameters& parameters) {
    if (parameters.count == 1 &&
        (parameters.values[0] == pasteStart || parameters.values[0] == pasteEnd)) {
        return std::nullopt;
    }
    const std::optional<NamedKey> key = numberedKey(parameters.values[0]);
    if (!key || parameters.count == 0 || parameters.count > 2) {
        return unmappedKey;
    }
    return namedKey(*key, parameters.count == 2 ? parameters.values[1] : 1U);
}

// rxvt's ESC [ n $ (Shift), ESC [ n ^ (Ctrl) and ESC [ n @ (Ctrl-Shift).
platform::Key rxvtNumberedKey(const Parameters& parameters, Modifier modifier) {
    const std::optional<NamedKey> key =
        parameters.count == 1 ? numberedKey(parameters.values[0]) : std::nullopt;
    return key ? namedKey(*key, modifier) : unmappedKey;
}

// The key an ESC [ sequence stands for: nothing for focus reports and paste
// markers, unmappedKey for a sequence no PC key matches.
std::optional<platform::Key> csiKey(const uint8_t* bytes, std::size_t length, uint8_t final) {
    const std::optional<Parameters> parameters = parseParameters(bytes, length);
    if (!parameters) {
        return unmappedKey;
    }
    const bool bare = parameters->count == 0;
    switch (final) {
    case '~':
        return tildeSequenceKey(*parameters);
    case '$':
        return rxvtNumberedKey(*parameters, Modifier::none);
    case '^':
    case '@':
        return rxvtNumberedKey(*parameters, Modifier::ctrl);
    case 'Z': // Shift-Tab
        return bare ? platform::Key{0x0F, 0x00} : unmappedKey;
    case 'I': // focus in
    case 'O': // focus out
        return bare ? std::nullopt : std::optional<platform::Key>{unmappedKey};
    default:
        break;
    }
    if (const std::optional<NamedKey> arrow = rxvtArrow(final)) {
        return bare ? namedKey(*arrow, Modifier::none) : unmappedKey;
    }
    if (const std::optional<NamedKey> key = letterKey(final)) {
        return namedKey(*key, letterModifier(*parameters));
    }
    return unmappedKey;
}

// The application keypad (ESC O p..y and the like). On a PC the keypad with
// NumLock gives the navigation key's scan code with the character typed.
std::optional<platform::Key> keypadKey(uint8_t final) {
    constexpr uint8_t digitScans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (final >= 'p' && final <= 'y') {
        const auto digit = static_cast<uint8_t>(final - 'p');
        return platform::Key{digitScans[digit], static_cast<uint8_t>('0' + digit)};
    }
    switch (final) {
    case 'M':
        return platform::Key{0x1C, 0x0D};
    case 'j':
        return platform::Key{0x37, '*'};
    case 'k':
    case 'l': // the DEC keypad's comma, where the PC keypad has its + (Linux console, VT220 mode)
        return platform::Key{0x4E, '+'};
    case 'm':
        return platform::Key{0x4A, '-'};
    case 'n':
        return platform::Key{0x53, '.'};
    case 'o':
        return platform::Key{0x35, '/'};
    case 'X': // keypad =
        return platform::Key{0x0D, '='};
    default:
        return std::nullopt;
    }
}

// The key an ESC O sequence stands for: the application cursor keys, F1-F4,
// the keypad, and rxvt's Ctrl arrows.
platform::Key ss3Key(const uint8_t* bytes, std::size_t length, uint8_t final) {
    const std::optional<Parameters> parameters = parseParameters(bytes, length);
    if (!parameters) {
        return unmappedKey;
    }
    if (const std::optional<platform::Key> key = keypadKey(final)) {
        return *key;
    }
    if (const std::optional<NamedKey> arrow = rxvtArrow(final)) {
        return parameters->count == 0 ? namedKey(*arrow, Modifier::ctrl) : unmappedKey;
    }
    if (const std::optional<NamedKey> key = letterKey(final)) {
        return namedKey(*key, letterModifier(*parameters));
    }
    return unmappedKey;
}

// ECMA-48 byte classes of a control sequence.
bool isFinalByte(uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isParameterOrIntermediate(uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that
// cannot start a character (continuations, C0h/C1h, F5h-FFh).
uint8_t utf8Continuations(uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    return byte >= 0xF0 && byte <= 0xF4 ? uint8_t{3} : uint8_t{0};
}

bool isUtf8Continuation(uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

KeyDecoder::KeyDecoder(uint32_t escapeDelayMs) : escapeDelayMs_(escapeDelayMs) {}

void KeyDecoder::Keys::add(platform::Key key) {
    if (count < 2) {
        keys[count++] = key;
    }
}

std::optional<platform::Key> KeyDecoder::feed(uint8_t byte, uint64_t nowMs) {
    Keys out;
    if (ready_) {
        out.add(*ready_);
        ready_.reset();
    }
    if (phase_ != Phase::ground && nowMs >= deadlineMs()) {
        if (const std::optional<platform::Key> key = timeOut()) {
            out.add(*key);
        }
    }
    step(byte, nowMs, out);
    if (out.count == 2) {
        ready_ = out.keys[1];
        readyMs_ = nowMs;
    }
    return out.count > 0 ? std::optional<platform::Key>{out.keys[0]} : std::nullopt;
}

std::optional<platform::Key> KeyDecoder::expire(uint64_t nowMs) {
    if (ready_) {
        const std::optional<platform::Key> key = ready_;
        ready_.reset();
        return key;
    }
    if (phase_ == Phase::ground || nowMs < deadlineMs()) {
        return std::nullopt;
    }
    return timeOut();
}

bool KeyDecoder::pending() const {
    return phase_ != Phase::ground || ready_.has_value();
}

uint64_t KeyDecoder::deadlineMs() const {
    return ready_ ? readyMs_ : lastByteMs_ + escapeDelayMs_;
}

void KeyDecoder::step(uint8_t byte, uint64_t nowMs, Keys& out) {
    switch (phase_) {
    case Phase::ground:
        return stepGround(byte, nowMs, out);
    case Phase::escape:
        return stepEscape(byte, nowMs, out);
    case Phase::csi:
        return stepCsi(byte, nowMs, out);
    case Phase::consoleKey:
        return stepConsoleKey(byte, nowMs, out);
    case Phase::x10Mouse:
        return stepX10Mouse(byte, nowMs, out);
    case Phase::ss3:
        return stepSs3(byte, nowMs, out);
    case Phase::utf8:
        return stepUtf8(byte, nowMs, out);
    case Phase::skipping:
        return stepSkipping(byte, nowMs, out);
    }
}

void KeyDecoder::stepGround(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte == escByte) {
        return begin(Phase::escape, byte, nowMs);
    }
    if (byte < 0x80) {
        return out.add(plainKey(byte));
    }
    bytesToCome_ = utf8Continuations(byte);
    if (bytesToCome_ == 0) {
        return out.add(unmappedKey);
    }
    begin(Phase::utf8, byte, nowMs);
}

// Terminals send Alt with a key as ESC before the key's own byte.
void KeyDecoder::stepEscape(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte == '[' || byte == 'O') {
        phase_ = byte == '[' ? Phase::csi : Phase::ss3;
        return hold(byte, nowMs);
    }
    if (byte == escByte) {
        out.add(escKey);
        return begin(Phase::escape, byte, nowMs);
    }
    if (byte < 0x80) {
        return finishSequence(altKey(byte), out);
    }
    bytesToCome_ = utf8Continuations(byte);
    if (bytesToCome_ == 0) {
        return finishSequence(unmappedKey, out);
    }
    // Alt with a character the US keyboard lacks: read the character whole.
    phase_ = Phase::utf8;
    hold(byte, nowMs);
}

void KeyDecoder::stepCsi(uint8_t byte, uint64_t nowMs, Keys& out) {
    const bool first = sequenceLength() == 0;
    if (first && byte == '[') {
        phase_ = Phase::consoleKey;
        return hold(byte, nowMs);
    }
    if (first && byte == 'M') {
        phase_ = Phase::x10Mouse;
        bytesToCome_ = 3;
        return hold(byte, nowMs);
    }
    // '$' is an intermediate byte to ECMA-48, but ends rxvt's Shift sequences.
    const bool rxvtShift = byte == '$' && parseParameters(held_ + 2, sequenceLength()).has_value();
    if (isFinalByte(byte) || rxvtShift) {
        return finishSequence(csiKey(held_ + 2, sequenceLength(), byte), out);
    }
    if (isParameterOrIntermediate(byte)) {
        return holdOrSkip(byte, nowMs, out);
    }
    abandon(first ? altBracketKey : unmappedKey, byte, nowMs, out);
}

void KeyDecoder::stepConsoleKey(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte >= 'A' && byte <= 'E') {
        return finishSequence(
            namedKey(functionKey(static_cast<unsigned>(byte - 'A') + 1U), Modifier::none), out);
    }
    if (isFinalByte(byte)) {
        return finishSequence(unmappedKey, out);
    }
    abandon(unmappedKey, byte, nowMs, out);
}

// An X10 mouse report carries its button and position as three raw bytes of
// 20h and above.
void KeyDecoder::stepX10Mouse(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte < 0x20) {
        return abandon(unmappedKey, byte, nowMs, out);
    }
    hold(byte, nowMs);
    if (--bytesToCome_ == 0) {
        finishSequence(unmappedKey, out);
    }
}

void KeyDecoder::stepSs3(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (isFinalByte(byte)) {
        return finishSequence(ss3Key(held_ + 2, sequenceLength(), byte), out);
    }
    if (isParameterOrIntermediate(byte)) {
        return holdOrSkip(byte, nowMs, out);
    }
    abandon(sequenceLength() == 0 ? altOKey : unmappedKey, byte, nowMs, out);
}

// A character beyond ASCII has no key on the US keyboard: it is read whole and
// answered as unmapped, so its bytes do not turn into stray keys.
void KeyDecoder::stepUtf8(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (!isUtf8Continuation(byte)) {
        return abandon(unmappedKey, byte, nowMs, out);
    }
    hold(byte, nowMs);
    if (--bytesToCome_ == 0) {
        finishSequence(unmappedKey, out);
    }
}

// The rest of an over-long sequence is swallowed up to its final byte, so that
// its parameters do not come out as digit keys.
void KeyDecoder::stepSkipping(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (isParameterOrIntermediate(byte)) {
        lastByteMs_ = nowMs;
        return;
    }
    finishSequence(std::nullopt, out);
    if (!isFinalByte(byte)) {
        stepGround(byte, nowMs, out);
    }
}

void KeyDecoder::finishSequence(std::optional<platform::Key> key, Keys& out) {
    phase_ = Phase::ground;
    heldCount_ = 0;
    if (key) {
        out.add(*key);
    }
}

// A byte that cannot continue the held sequence ends it as `key` and then counts
// on its own.
void KeyDecoder::abandon(platform::Key key, uint8_t byte, uint64_t nowMs, Keys& out) {
    finishSequence(key, out);
    stepGround(byte, nowMs, out);
}

void KeyDecoder::begin(Phase phase, uint8_t byte, uint64_t nowMs) {
    phase_ = phase;
    heldCount_ = 0;
    hold(byte, nowMs);
}

void KeyDecoder::hold(uint8_t byte, uint64_t nowMs) {
    held_[heldCount_++] = byte;
    lastByteMs_ = nowMs;
}

void KeyDecoder::holdOrSkip(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (heldCount_ < maxHeld) {
        return hold(byte, nowMs);
    }
    out.add(unmappedKey);
    phase_ = Phase::skipping;
    heldCount_ = 0;
    lastByteMs_ = nowMs;
}

// What a held prefix stands for when the rest never came.
std::optional<platform::Key> KeyDecoder::timeOut() {
    const Phase phase = phase_;
    const std::size_t length = heldCount_;
    phase_ = Phase::ground;
    heldCount_ = 0;
    switch (phase) {
    case Phase::escape:
        return escKey;
    case Phase::csi:
        return length == 2 ? altBracketKey : unmappedKey;
    case Phase::ss3:
        return length == 2 ? altOKey : unmappedKey;
    case Phase::skipping:
        return std::nullopt;
    default:
        return unmappedKey;
    }
}

} // namespace terminal
