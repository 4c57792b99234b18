// The terminal's modes (termios) and the bytes that leave the reader's screen
// or bring it back, kept ready so that a signal handler can put the terminal
// back with write() and tcsetattr() alone, both async-signal-safe.
#pragma once

#include <cstddef>

namespace terminal {

// Saves the terminal's modes and sets the reader's: keys as they come,
// without echo; Ctrl-C, Ctrl-Z and Ctrl-\ still raise their signals; no
// output processing, so a line feed only moves the cursor down.
void enterReaderModes();

// What puts the terminal back as the shell had it (`leave`: the normal look
// and screen, the cursor shown), and what brings the reader's screen back
// after a stop (`enter`). Safe against a signal arriving meanwhile.
void setLeaveBytes(const char* bytes, std::size_t length);
void setEnterBytes(const char* bytes, std::size_t length);

// Async-signal-safe. Leaving writes the leave bytes and restores the saved
// modes, and does nothing when the terminal was left already. Re-entering
// sets the reader's modes and writes the enter bytes, also when they are
// on already (after a SIGSTOP, the shell may have changed the modes). Both
// touch the terminal only while the reader is in its foreground.
void leaveTerminal();
void reenterTerminal();

// Whether `descriptor` is open on the reader's own terminal: the device of
// its standard input or output, or its controlling terminal (/dev/tty, or
// the console that is that terminal) under any name.
bool isReadersTerminal(int descriptor);

// Whether the reader's process group is the terminal's foreground one (or
// the terminal is not its controlling terminal, where no shell takes it
// away). Async-signal-safe.
bool ownsTerminal();

// The reader has put the terminal back itself: the saved modes, once its
// output has gone, and nothing left for a signal to undo.
void finishTerminal();

// Writes all of `bytes` to the terminal, async-signal-safe: again when a
// signal interrupts it, after a wait when another program set the terminal
// non-blocking, and no more once the terminal has gone or refuses.
void writeAll(const char* bytes, std::size_t length);

} // namespace terminal
