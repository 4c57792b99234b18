// Every way out leaves the terminal as the reader found it. A signal whose
// default action ends the process puts the terminal back from its handler
// (the bytes and modes kept ready in terminal_modes) and is then raised again
// with that default action, so the shell sees it; one that was ignored when
// the reader started stays ignored. A stop (Ctrl-Z, SIGTTIN, SIGTTOU) leaves
// the terminal the same way before the reader stops. Whenever the reader is
// back in the foreground (fg, or a SIGCONT after SIGSTOP) it sets its modes
// again, reads the size again and repaints; continued in the background (bg,
// kill -CONT) it writes nothing to the terminal and stops again, for
// terminal output, until it is in the foreground.
// Resizes and stops wake every wait through a self-pipe and are acted on
// there, outside the handlers.
#pragma once

#include <cstddef>

namespace terminal {

void installSignalHandlers();

// The read end of the self-pipe that every handled signal writes to.
int wakeDescriptor();
// Empties the self-pipe (no system call unless a signal wrote to it).
void drainWake();

// A descriptor read with a plain blocking read(), of an open file of the
// reader's own: a signal that wakes waits also makes it non-blocking, so a
// read begun just after the signal returns at once instead of sleeping
// through it. -1: none.
void setWakeReadDescriptor(int descriptor);
// Whether a signal made that descriptor non-blocking since the last call;
// the caller makes it blocking again.
bool takeReadWoken();

// A terminating signal left to the next wait (one that came while the
// terminal was being written to), or 0; clears it.
int takeTerminateSignal();
bool terminatePending();
// Whether the terminal was resized since the last call.
bool takeResize();
// Whether the reader came back from a stop, so the screen must be drawn again.
bool takeRepaint();

// While held, a terminating signal is left to the next wait, as one that
// comes during a terminal write is: so that a print command at work, or the
// wait for one at the exit, is seen to (stopped, or its job's fate told)
// before the reader ends. Every wait of the reader acts on it at once.
void holdEndingSignals(bool hold);

// Ends the reader by `signal` as its default action would, the terminal put
// back first; a core dump only for a crash (SEGV, ABRT, BUS, FPE, ILL).
[[noreturn]] void endBySignal(int signal);

// One update's bytes in one write (more only if the terminal takes them in
// parts). A signal that arrives meanwhile is acted on once they are out, so
// the restore never lands in the middle of an escape sequence.
void writeTerminal(const char* bytes, std::size_t length);

// Memory was asked for and there is none: the terminal put back, one line on
// standard error, exit status 1.
[[noreturn]] void endOutOfMemory();
// A standard header found the reader using it wrongly (a view read past its
// end): ended as memory running out is, with its own line.
[[noreturn]] void endByInternalError();

} // namespace terminal
