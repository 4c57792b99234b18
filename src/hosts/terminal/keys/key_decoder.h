// Turns the bytes a terminal sends into the (scan code, character code) pairs
// of a US PC keyboard. Pure code: no I/O, time passed in, so every terminal's
// sequences and the lone-Esc delay can be tested as tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/platform/pc_services.h"
#include "hosts/terminal/keys/key_sequences.h"

namespace terminal {

// One byte can finish two keys: a late byte first ends the Esc (or other prefix)
// that was waiting for it and then is a key itself; a byte that cannot belong to
// the sequence being read ends it and then is a key itself. feed() returns the
// first of the two and keeps the second ready: pending() stays true and
// deadlineMs() is the time of that byte, already past, so the caller's next
// expire() (or feed(), which returns it before anything newer) hands it over.
// No key is lost and none is reordered. At most one key is ever kept ready, and
// only while no sequence is held, so one expire() after the delay leaves
// nothing pending.
//
// The delay counts from the latest byte of a held sequence, so a sequence split
// across reads with gaps shorter than the delay still decodes. Bytes fed at
// the same time (one read's) are never parted by it, so with a delay of 0 a
// whole sequence is still its key and only an Esc left at the end is at once
// the Esc key.
//
// Alt with a key that sends a sequence arrives as ESC before the sequence
// (ESC ESC [ B for Alt+Down): a key with Alt, which maps to no PC key the
// reader uses, so it gives unmappedKey, not Esc and then the key. Two ESCs with
// nothing after them within the delay are one Esc.
//
// Focus reports (ESC [ I, ESC [ O) and bracketed-paste markers (ESC [ 200~,
// ESC [ 201~) are consumed and give no key: they are not keystrokes, and pasted
// text arrives as ordinary keys between them. Other sequences that are well
// formed but mean no PC key (mouse reports, replies, unknown finals) give
// unmappedKey.
class KeyDecoder {
  public:
    // How long an Esc waits for the rest of a sequence before it counts as the
    // Esc key itself.
    explicit KeyDecoder(uint32_t escapeDelayMs = 50);

    // Feeds one byte that arrived at `nowMs`. Returns the key it completes, if
    // any, or the key kept ready from an earlier byte (see above).
    std::optional<platform::Key> feed(uint8_t byte, uint64_t nowMs);

    // Called when no byte has arrived by `nowMs`: returns the key kept ready, or
    // the key a held prefix stands for once the delay has run out (a lone Esc,
    // say).
    std::optional<platform::Key> expire(uint64_t nowMs);

    // Whether bytes of an unfinished sequence are held or a key is kept ready.
    bool pending() const;

    // When expire() will next have something to say; meaningful while pending().
    uint64_t deadlineMs() const;

    // The bytes fed since nothing was pending, all fed at one stand-in time,
    // came at `nowMs`: what they left pending counts from then. The bytes of
    // one read come together, and their time matters only to what they
    // leave pending, so the caller need read its clock only then.
    void cameAt(uint64_t nowMs);

  private:
    enum class Phase : uint8_t {
        Ground,     // nothing held
        Escape,     // ESC
        Csi,        // ESC [ and parameter or intermediate bytes
        ConsoleKey, // ESC [ [, the Linux console's F1-F5
        X10Mouse,   // ESC [ M and its three raw bytes
        Ss3,        // ESC O and parameter bytes
        Utf8,       // a multi-byte character, possibly after ESC
        Skipping,   // the tail of a sequence too long to hold, already answered
    };

    // Up to two keys that one byte produces.
    struct Keys {
        platform::Key keys[2] = {};
        std::size_t count = 0;
        void add(platform::Key key);
    };

    void step(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepGround(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepEscape(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepCsi(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepConsoleKey(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepX10Mouse(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepSs3(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepUtf8(uint8_t byte, uint64_t nowMs, Keys& out);
    void stepSkipping(uint8_t byte, uint64_t nowMs, Keys& out);
    void finishSequence(std::optional<platform::Key> key, Keys& out);
    void abandon(platform::Key key, uint8_t byte, uint64_t nowMs, Keys& out);
    void begin(Phase phase, uint8_t byte, uint64_t nowMs);
    void hold(uint8_t byte, uint64_t nowMs);
    void holdOrSkip(uint8_t byte, uint64_t nowMs, Keys& out);
    std::optional<platform::Key> timeOut();
    std::size_t sequenceLength() const { return heldCount_ - 2; }

    static constexpr std::size_t maxHeld = 32;
    uint8_t held_[maxHeld] = {};
    std::size_t heldCount_ = 0;
    Phase phase_ = Phase::Ground;
    uint8_t bytesToCome_ = 0; // of a UTF-8 character or a mouse report
    bool altPrefix_ = false;  // an ESC came before the held sequence's own ESC
    uint64_t lastByteMs_ = 0;
    std::optional<platform::Key> ready_;
    uint64_t readyMs_ = 0;
    uint32_t escapeDelayMs_;
};

} // namespace terminal
