// When a print job starts and ends, told from the services the core calls:
// the printer is held from a job's first byte to its end, through key checks,
// the not-ready prompt and its retries, and let go when the key loop next
// waits for a command key, so that it is never held between jobs.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"

namespace terminal {

class PrinterHold {
  public:
    // The printer's answer to one byte.
    void printed(uint8_t status);
    // The answer to a key-waiting check.
    void keyChecked(bool waiting);
    // Called as a key read starts: whether it is the key loop waiting for a
    // command, so the printer is to be let go now.
    bool readLetsPrinterGo();
    // The key that read gave.
    void keyRead(platform::Key key);

  private:
    // Sending: the last byte was taken (or Enter at the prompt asked for the
    // same byte again); the next read, unless a key check saw a key first, is
    // the key loop's. Taking: a key check saw a key, which the job takes and
    // drops (Esc ends the job); the key loop never checks, so a check always
    // belongs to a job, before its first byte too. Prompt: the printer was not ready; reads are
    // the prompt's until Enter or Esc. Ended: Esc ended the job.
    enum class State : uint8_t { Idle, Sending, Taking, Prompt, Ended };
    State state_ = State::Idle;
};

} // namespace terminal
