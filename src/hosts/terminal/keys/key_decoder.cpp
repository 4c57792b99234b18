// Decodes what xterm, the Linux console, rxvt, screen and tmux send for keys,
// and UTF-8 text, into the scan code / character pairs the PC BIOS keyboard
// service returns for the same keys on a US keyboard.
#include "hosts/terminal/keys/key_decoder.h"

#include "hosts/terminal/keys/key_sequences.h"
#include "pc/keyboard.h"

namespace terminal {
namespace {

constexpr uint8_t escByte = 0x1B;
// ESC [ and ESC O left alone are what a terminal sends for Alt-[ and Alt-O.
constexpr platform::Key altBracketKey{0x1A, 0x00};
constexpr platform::Key altOKey{0x18, 0x00};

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
    // A byte that came with the held sequence's latest byte (in the same read)
    // continues it whatever the delay, 0 included: the delay only decides how
    // long what is held waits for more.
    if (phase_ != Phase::Ground && nowMs >= deadlineMs() && nowMs > lastByteMs_) {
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
    if (phase_ == Phase::Ground || nowMs < deadlineMs()) {
        return std::nullopt;
    }
    return timeOut();
}

bool KeyDecoder::pending() const {
    return phase_ != Phase::Ground || ready_.has_value();
}

uint64_t KeyDecoder::deadlineMs() const {
    return ready_ ? readyMs_ : lastByteMs_ + escapeDelayMs_;
}

void KeyDecoder::cameAt(uint64_t nowMs) {
    lastByteMs_ = nowMs;
    readyMs_ = nowMs;
}

void KeyDecoder::step(uint8_t byte, uint64_t nowMs, Keys& out) {
    switch (phase_) {
    case Phase::Ground:
        return stepGround(byte, nowMs, out);
    case Phase::Escape:
        return stepEscape(byte, nowMs, out);
    case Phase::Csi:
        return stepCsi(byte, nowMs, out);
    case Phase::ConsoleKey:
        return stepConsoleKey(byte, nowMs, out);
    case Phase::X10Mouse:
        return stepX10Mouse(byte, nowMs, out);
    case Phase::Ss3:
        return stepSs3(byte, nowMs, out);
    case Phase::Utf8:
        return stepUtf8(byte, nowMs, out);
    case Phase::Skipping:
        return stepSkipping(byte, nowMs, out);
    }
}

void KeyDecoder::stepGround(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte == escByte) {
        return begin(Phase::Escape, byte, nowMs);
    }
    if (byte < 0x80) {
        return out.add(pc::plainKey(byte));
    }
    bytesToCome_ = utf8Continuations(byte);
    if (bytesToCome_ == 0) {
        return out.add(unmappedKey);
    }
    begin(Phase::Utf8, byte, nowMs);
}

// Terminals send Alt with a key as ESC before the key's own byte, and Alt
// with a key that sends a sequence as ESC before the whole sequence (ESC ESC
// [ B for Alt+Down). So a second ESC is held as the sequence's own ESC, the
// first then its Alt; a byte that starts no sequence makes the first a plain
// Esc again.
void KeyDecoder::stepEscape(uint8_t byte, uint64_t nowMs, Keys& out) {
    if (byte == '[' || byte == 'O') {
        phase_ = byte == '[' ? Phase::Csi : Phase::Ss3;
        return hold(byte, nowMs);
    }
    if (byte == escByte) {
        if (altPrefix_) {
            out.add(pc::escKey); // the first of three ESCs can't be an Alt
        }
        altPrefix_ = true;
        lastByteMs_ = nowMs;
        return;
    }
    if (altPrefix_) {
        altPrefix_ = false;
        out.add(pc::escKey);
    }
    if (byte < 0x80) {
        return finishSequence(pc::altKey(byte), out);
    }
    bytesToCome_ = utf8Continuations(byte);
    if (bytesToCome_ == 0) {
        return finishSequence(unmappedKey, out);
    }
    // Alt with a character the US keyboard lacks: read the character whole.
    phase_ = Phase::Utf8;
    hold(byte, nowMs);
}

void KeyDecoder::stepCsi(uint8_t byte, uint64_t nowMs, Keys& out) {
    const bool first = sequenceLength() == 0;
    if (first && byte == '[') {
        phase_ = Phase::ConsoleKey;
        return hold(byte, nowMs);
    }
    if (first && byte == 'M') {
        phase_ = Phase::X10Mouse;
        bytesToCome_ = 3;
        return hold(byte, nowMs);
    }
    // '$' is an intermediate byte to ECMA-48, but ends rxvt's Shift sequences.
    const bool rxvtShift = byte == '$' && isKeyParameterList(held_ + 2, sequenceLength());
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
        return finishSequence(pc::namedKey(pc::functionKey(static_cast<unsigned>(byte - 'A') + 1U),
                                           pc::Modifier::None),
                              out);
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

// A sequence after an Alt ESC is that key with Alt, which no table holds; one
// that stands for no key (a focus report, say) leaves the ESC a plain Esc.
void KeyDecoder::finishSequence(std::optional<platform::Key> key, Keys& out) {
    phase_ = Phase::Ground;
    heldCount_ = 0;
    if (altPrefix_) {
        altPrefix_ = false;
        key = key ? unmappedKey : pc::escKey;
    }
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
    altPrefix_ = false;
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
    phase_ = Phase::Skipping;
    heldCount_ = 0;
    altPrefix_ = false;
    lastByteMs_ = nowMs;
}

// What a held prefix stands for when the rest never came. Two ESCs alone are
// one key: Alt+Esc as terminals send it, read as Esc.
std::optional<platform::Key> KeyDecoder::timeOut() {
    const Phase phase = phase_;
    const std::size_t length = heldCount_;
    const bool alt = altPrefix_;
    phase_ = Phase::Ground;
    heldCount_ = 0;
    altPrefix_ = false;
    switch (phase) {
    case Phase::Escape:
        return pc::escKey;
    case Phase::Csi:
        return length == 2 && !alt ? altBracketKey : unmappedKey;
    case Phase::Ss3:
        return length == 2 && !alt ? altOKey : unmappedKey;
    case Phase::Skipping:
        return std::nullopt;
    default:
        return unmappedKey;
    }
}

} // namespace terminal
