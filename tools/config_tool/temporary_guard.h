// The hidden temporary file a replacement is written to, removed when a signal
// ends the tool before the rename: the handler unlinks its path, kept in a
// static buffer, and then the signal ends the tool as it would have. A signal
// ignored when the tool started stays ignored. SIGXFSZ from the tool's own
// write past the file size limit (ulimit -f) does not end it: the write fails
// with EFBIG instead, and that is reported like a full disk.
#pragma once

#include <csignal>
#include <string>

namespace config_tool {

// Makes the temporary file from `pattern` (mkostemp's, ending in XXXXXX, which
// it fills in), with the signals held off until its name is known to the
// handler. Returns the descriptor, or -1 with errno set.
int makeGuardedTemporary(std::string& pattern);

// The temporary file is no longer the tool's to remove: it was renamed into
// place, or removed. `removeIt` removes it first. Either is done with the
// signals held off, so that a signal comes before or after, never between.
void releaseTemporary(bool removeIt);

// Holds off the signals that end the tool while it lives; one that comes
// meanwhile acts when it goes.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

} // namespace config_tool
