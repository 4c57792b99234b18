// Fuzzes the terminal key decoder with any byte stream and any gaps between the
// bytes: keys come out, never a crash, never a wait longer than the Esc delay,
// never a key without a byte of its own, and nothing is left once time runs out.
#include <cstdint>
#include <optional>

#include "fuzz_input.h"
#include "hosts/terminal/keys/key_decoder.h"

namespace {

using terminal::KeyDecoder;

struct Decoding {
    KeyDecoder decoder;
    uint32_t delayMs;
    uint64_t nowMs = 0;
    std::size_t bytes = 0;
    std::size_t keys = 0;

    void count(const std::optional<platform::Key>& key) { keys += key ? 1 : 0; }

    // As the terminal host does once poll() says nothing more came: hand
    // over what is due. One key kept ready and one timed-out prefix at most.
    void drainDue() {
        for (int round = 0; decoder.pending() && decoder.deadlineMs() <= nowMs; ++round) {
            fuzz::require(round < 2, "expire() keeps something pending past its deadline");
            count(decoder.expire(nowMs));
        }
    }

    // An early wake-up (a signal, say) asks before the deadline: nothing yet.
    void pollEarly() {
        if (!decoder.pending() || decoder.deadlineMs() > nowMs) {
            const bool wasPending = decoder.pending();
            fuzz::require(!decoder.expire(nowMs), "expire() before the deadline gave a key");
            fuzz::require(decoder.pending() == wasPending,
                          "expire() before the deadline changed state");
        }
    }

    void feed(uint8_t byte) {
        ++bytes;
        count(decoder.feed(byte, nowMs));
        if (decoder.pending()) {
            fuzz::require(decoder.deadlineMs() <= nowMs + delayMs,
                          "a wait longer than the Esc delay");
        }
    }

    void finish() {
        if (decoder.pending()) {
            nowMs = decoder.deadlineMs() > nowMs ? decoder.deadlineMs() : nowMs;
            count(decoder.expire(nowMs));
        }
        fuzz::require(!decoder.pending(), "still pending after the last byte's deadline");
        fuzz::require(keys <= bytes, "more keys than bytes");
    }
};

} // namespace

// Input: the Esc delay in ms, then pairs of a timing byte and a data byte. The
// timing byte's low six bits are the gap before the data byte, in ms or (bit 6)
// in 25 ms steps; bit 7 hands over what is due before the byte arrives, as
// after a poll() time-out, where a clear bit delivers it in the same read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes in(data, size);
    const uint8_t delay = in.byte();
    Decoding d{KeyDecoder(delay), delay};
    while (in.remaining() >= 2) {
        const uint8_t timing = in.byte();
        const uint8_t byte = in.byte();
        d.nowMs += static_cast<uint64_t>(timing & 0x3F) * ((timing & 0x40) != 0 ? 25u : 1u);
        d.pollEarly();
        if ((timing & 0x80) != 0) {
            d.drainDue();
        }
        d.feed(byte);
    }
    d.finish();
    return 0;
}
