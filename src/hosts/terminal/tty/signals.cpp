// A handler that finds the terminal being written to leaves its work to the
// writer, which acts on it as soon as the bytes are out: the terminal never
// gets the restore in the middle of an escape sequence. SIGXFSZ and SIGPIPE
// are left as the entry set them (ignored: a write past the file size limit
// or to a printer command that has gone fails instead).
#include "hosts/terminal/tty/signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "hosts/terminal/tty/terminal_modes.h"

namespace terminal {
namespace {

// Signals whose default action ends the process, by request or limit.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGXCPU,   SIGPROF, SIGVTALRM, SIGIO,   SIGSYS,  SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// ... and by a fault of the program, where a core dump may tell what happened.
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

volatile sig_atomic_t deferredSignal = 0;
volatile sig_atomic_t endingHeld = 0;
volatile sig_atomic_t deferredStop = 0;
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t repaintPending = 0;
volatile sig_atomic_t wakeWritten = 0;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t wakeReadDescriptor = -1;
volatile sig_atomic_t readWoken = 0;
volatile sig_atomic_t writing = 0; // writeTerminal() under way

void wake() {
    const int saved = errno;
    if (wakePipe[1] >= 0) {
        const char byte = 'x';
        ssize_t ignored = write(wakePipe[1], &byte, 1);
        static_cast<void>(ignored);
        wakeWritten = 1; // after the byte: a drain that misses the flag misses no byte
    }
    const int reading = wakeReadDescriptor;
    if (reading >= 0) {
        readWoken = 1; // before the change: a reader that sees no flag still sees the change
        fcntl(reading, F_SETFL, O_NONBLOCK);
    }
    errno = saved;
}

// The terminal put back, `line` on standard error, exit status 1.
[[noreturn]] void endWithLine(const char* line) {
    leaveTerminal();
    ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(ignored);
    _exit(1);
}

bool isCrash(int signal) {
    for (int crash : crashSignals) {
        if (crash == signal) {
            return true;
        }
    }
    return false;
}

void onEndingSignal(int signal) {
    if (writing != 0 || endingHeld != 0) {
        deferredSignal = signal;
        wake();
        return;
    }
    endBySignal(signal);
}

void onCrash(int signal) {
    endBySignal(signal);
}

// Ctrl-Z: the terminal put back, then the stop the shell expects (SIGTSTP's
// own, so it reports the job stopped by it); on fg the reader's modes and
// screen come back and the next wait draws it all again.
void stopNow() {
    const int saved = errno;
    leaveTerminal();
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction own {};
    sigaction(SIGTSTP, &standard, &own);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &own, nullptr);
    reenterTerminal();
    repaintPending = 1;
    wake();
    errno = saved;
}

// Acts on a signal that came while the terminal was being written to, once
// the write is done.
void actOnDeferredSignals() {
    if (const int signal = endingHeld == 0 ? deferredSignal : 0) {
        deferredSignal = 0;
        endBySignal(signal);
    }
    if (deferredStop != 0) {
        deferredStop = 0;
        stopNow();
    }
}

void onStop(int) {
    if (writing != 0) {
        deferredStop = 1;
        return;
    }
    stopNow();
}

// Also after a SIGSTOP, which can't be caught: the shell may have changed
// the modes meanwhile.
void onContinue(int) {
    reassertReaderModes();
    repaintPending = 1;
    wake();
}

void onResize(int) {
    resizePending = 1;
    wake();
}

// Installs `handler` unless the signal was ignored when the reader started
// (`keepIgnored`), as under nohup.
void handle(int signal, void (*handler)(int), bool keepIgnored) {
    struct sigaction current {};
    if (keepIgnored && sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a wait returns at once to act on it
    sigaction(signal, &action, nullptr);
}

} // namespace

void installSignalHandlers() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    for (int signal : endingSignals) {
        handle(signal, onEndingSignal, true);
    }
    // Real-time signals end the process too, unless a program asks for them.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        handle(signal, onEndingSignal, true);
    }
    for (int signal : crashSignals) {
        handle(signal, onCrash, true);
    }
    handle(SIGTSTP, onStop, true);
    handle(SIGCONT, onContinue, false);
    handle(SIGWINCH, onResize, false);
    handle(SIGPIPE, SIG_IGN, false);
}

int wakeDescriptor() {
    return wakePipe[0];
}

void setWakeReadDescriptor(int descriptor) {
    wakeReadDescriptor = descriptor;
}

bool takeReadWoken() {
    if (readWoken == 0) {
        return false;
    }
    readWoken = 0;
    return true;
}

void drainWake() {
    if (wakeWritten == 0) {
        return;
    }
    wakeWritten = 0;
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

int takeTerminateSignal() {
    const int signal = deferredSignal;
    deferredSignal = 0;
    return signal;
}

bool terminatePending() {
    return deferredSignal != 0;
}

bool takeResize() {
    const bool resized = resizePending != 0;
    resizePending = 0;
    return resized;
}

bool takeRepaint() {
    const bool repaint = repaintPending != 0;
    repaintPending = 0;
    return repaint;
}

void endBySignal(int signal) {
    leaveTerminal();
    if (!isCrash(signal)) {
        // Raised again only so that the shell sees it: a core of the reader
        // at this point would hold nothing of use, and would land in the
        // text's folder.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void endOutOfMemory() {
    endWithLine("reader: out of memory\n");
}

void endByInternalError() {
    endWithLine("reader: internal error\n");
}

void holdEndingSignals(bool hold) {
    endingHeld = hold ? 1 : 0;
}

void writeTerminal(const char* bytes, std::size_t length) {
    writing = 1;
    writeAll(bytes, length);
    writing = 0;
    actOnDeferredSignals();
}

} // namespace terminal
