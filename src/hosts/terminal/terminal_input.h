// Keyboard input and the events that interrupt a wait: bytes from the terminal
// go through the key decoder into a queue of PC keys; signals and resizes wake
// every wait through a self-pipe and are acted on outside the signal handler.
#pragma once

#include <cstdint>
#include <deque>

#include "core/platform/pc_services.h"
#include "hosts/terminal/key_decoder.h"

namespace terminal {

uint64_t monotonicMs();

// Installs the handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT (noted, acted on at
// the next wait), SIGWINCH (a resize), the crash signals (the terminal is
// restored, then the signal goes on) and ignores SIGPIPE.
void installSignalHandlers();
// The read end of the self-pipe that every signal writes to.
int wakeDescriptor();
// The terminating signal that arrived, or 0; clears it.
int takeTerminateSignal();
// Whether a terminating signal is waiting to be acted on.
bool terminatePending();
// Whether the terminal was resized since the last call.
bool takeResize();
// Empties the self-pipe.
void drainWake();

class TerminalInput {
  public:
    TerminalInput(int descriptor, uint32_t escapeDelayMs);

    // Reads what the terminal has sent, waiting at most `timeoutMs` (0: not at
    // all, negative: until a byte, a signal or the Esc delay's end). Returns false
    // once the terminal is gone.
    bool pump(int timeoutMs);
    bool hasKey() const { return !keys_.empty(); }
    platform::Key popKey();

  private:
    void collect(std::optional<platform::Key> key);
    int descriptor_;
    KeyDecoder decoder_;
    std::deque<platform::Key> keys_;
};

// ESCDELAY in milliseconds when the user set it, else 50.
uint32_t escapeDelayFromEnvironment();

} // namespace terminal
