// A handler that finds the terminal being written to leaves its work to the
// writer, which acts on it as soon as the bytes are out: the terminal never
// gets the restore in the middle of an escape sequence. SIGXFSZ is left as
// the entry set it (ignored: a write past the file size limit fails
// instead); SIGPIPE ends the reader only when another process sends it.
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
// Ctrl-Z's, and the kernel's for a background process at its terminal.
constexpr int stopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

volatile sig_atomic_t deferredSignal = 0;
volatile sig_atomic_t endingHeld = 0;
volatile sig_atomic_t deferredStop = 0;     // the stop signal a write put off, or 0
volatile sig_atomic_t deferredComeBack = 0; // a SIGCONT a write put off
volatile sig_atomic_t stopping = 0;         // stopNow() under way
volatile sig_atomic_t continued = 0;        // SIGCONT came since stopNow() stopped
volatile sig_atomic_t away = 0;             // the terminal left for a stop, not taken back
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

// Stops the reader by `signal` (TSTP, TTIN or TTOU) as its default action
// would, so that the shell reports the job stopped by it. True once the
// reader is continued; false at once when the kernel dropped the stop (a
// process group its shell has left, which nothing could continue).
bool stopBy(int signal) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction own {};
    sigaction(signal, &standard, &own);
    continued = 0;
    // SIGCONT too, which its own handler holds off while it runs: it says
    // when the stop is over.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigaddset(&only, SIGCONT);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &only, &before);
    raise(signal);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(signal, &own, nullptr);
    return continued != 0;
}

// The reader is in the foreground again: its modes and screen back, and at
// the next wait the size read again and everything drawn anew.
void takeTerminalBack() {
    reenterTerminal();
    away = 0;
    resizePending = 1;
    repaintPending = 1;
    wake();
}

// A stop signal (Ctrl-Z's SIGTSTP, or SIGTTIN, SIGTTOU): the terminal put
// back, then the stop. Continued in the background (bg, kill -CONT), the
// reader does not touch the terminal, which is the shell's: it stops again
// as a program does that needs its terminal (the shell reports it stopped
// for terminal output) until it is brought to the foreground, or until a
// signal that ends it is waiting. Until then it draws nothing.
void stopNow(int signal) {
    const int saved = errno;
    stopping = 1;
    away = 1;
    leaveTerminal();
    bool stopped = stopBy(signal);
    while (stopped && !ownsTerminal() && deferredSignal == 0) {
        stopped = stopBy(SIGTTOU);
    }
    stopping = 0;
    if (ownsTerminal()) {
        takeTerminalBack();
    }
    errno = saved;
}

// Continued without stopNow() (after a SIGSTOP, or while not stopped at
// all): in the foreground the terminal is taken again, as the shell may have
// changed its modes meanwhile; in the background the reader stops as above.
void comeBack() {
    if (ownsTerminal()) {
        takeTerminalBack();
    } else {
        stopNow(SIGTTOU);
    }
}

// Acts on a signal that came while the terminal was being written to, once
// the write is done.
void actOnDeferredSignals() {
    if (const int signal = endingHeld == 0 ? deferredSignal : 0) {
        deferredSignal = 0;
        endBySignal(signal);
    }
    if (const int signal = deferredStop) {
        deferredStop = 0;
        stopNow(signal);
    }
    if (deferredComeBack != 0) {
        deferredComeBack = 0;
        comeBack();
    }
}

// A stop during a write waits for its end, unless the reader is in the
// background: there the write can't go on (the kernel stops it for terminal
// output, again at every try), and the stop writes nothing itself.
void onStop(int signal) {
    if (writing != 0 && ownsTerminal()) {
        deferredStop = signal;
        return;
    }
    stopNow(signal);
}

// During stopNow() it only says that the stop is over.
void onContinue(int) {
    if (stopping != 0) {
        continued = 1;
        return;
    }
    const int saved = errno;
    if (writing != 0 && ownsTerminal()) {
        deferredComeBack = 1;
    } else {
        comeBack();
    }
    errno = saved;
}

// The kernel sends SIGPIPE for a write of the reader's own to a pipe that
// nobody reads (a print command that has gone), as if the reader had sent it
// itself: that write fails with EPIPE instead, a printer error. One sent by
// another process ends the reader as the other ending signals do.
void onPipe(int signal, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    onEndingSignal(signal);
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
    for (int signal : stopSignals) {
        handle(signal, onStop, true);
    }
    handle(SIGCONT, onContinue, false);
    handle(SIGWINCH, onResize, false);
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        struct sigaction pipe {};
        pipe.sa_sigaction = onPipe;
        sigemptyset(&pipe.sa_mask);
        pipe.sa_flags = SA_SIGINFO;
        sigaction(SIGPIPE, &pipe, nullptr);
    }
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
    if (away != 0) {
        return; // the terminal is the shell's until the reader is back in the foreground
    }
    writing = 1;
    writeAll(bytes, length);
    writing = 0;
    actOnDeferredSignals();
}

} // namespace terminal
