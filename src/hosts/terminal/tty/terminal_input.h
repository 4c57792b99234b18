// Keyboard input: bytes from the terminal go through the key decoder into a
// queue of PC keys; a wait also ends when a signal wakes it (signals.h).
// A wait for the next key is one blocking read() on an open file of the
// reader's own on the terminal; only waits with a time-out poll().
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"
#include "hosts/terminal/keys/key_decoder.h"
#include "hosts/terminal/keys/key_queue.h"
#include "hosts/terminal/tty/signals.h"

namespace terminal {

class TerminalInput {
  public:
    TerminalInput(int descriptor, uint32_t escapeDelayMs);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Reads what the terminal has sent, waiting at most `timeoutMs` (0: not at
    // all, negative: until a byte, a signal or the Esc delay's end), and no
    // more than the queue has room for. Returns false once the terminal is
    // gone.
    bool pump(int timeoutMs);
    bool hasKey() const { return !keys_.empty(); }
    platform::Key popKey();

  private:
    void collect(std::optional<platform::Key> key);
    bool take(int count, const uint8_t* bytes);
    std::size_t readRoom() const;
    bool readBlocking();
    void expireKeys();
    int descriptor_;
    int own_ = -1; // the terminal opened again, for blocking reads; -1: none
    KeyDecoder decoder_;
    KeyQueue keys_;
};

// ESCDELAY in milliseconds when the user set it, else 50.
uint32_t escapeDelayFromEnvironment();

} // namespace terminal
