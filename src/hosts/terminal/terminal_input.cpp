// Reading the terminal without blocking anything else: poll() on the terminal
// and the self-pipe, with the key decoder's Esc deadline as the time-out.
#include "hosts/terminal/terminal_input.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "hosts/terminal/terminal_screen.h"

namespace terminal {
namespace {

volatile sig_atomic_t terminateSignal = 0;
volatile sig_atomic_t resizePending = 0;
int wakePipe[2] = {-1, -1};

void wake() {
    if (wakePipe[1] >= 0) {
        const char byte = 'x';
        ssize_t ignored = write(wakePipe[1], &byte, 1);
        static_cast<void>(ignored);
    }
}

void onTerminate(int signal) {
    terminateSignal = signal;
    wake();
}

void onResize(int) {
    resizePending = 1;
    wake();
}

// Best effort on a crash: put the terminal's modes back, then let the signal
// do what it would have done.
void onCrash(int signal) {
    emergencyRestore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

} // namespace

uint64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void installSignalHandlers() {
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        handle(signal, onTerminate);
    }
    handle(SIGWINCH, onResize);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        handle(signal, onCrash);
    }
    handle(SIGPIPE, SIG_IGN);
}

int wakeDescriptor() {
    return wakePipe[0];
}

int takeTerminateSignal() {
    const int signal = terminateSignal;
    terminateSignal = 0;
    return signal;
}

bool terminatePending() {
    return terminateSignal != 0;
}

bool takeResize() {
    const bool resized = resizePending != 0;
    resizePending = 0;
    return resized;
}

void drainWake() {
    char bytes[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

TerminalInput::TerminalInput(int descriptor, uint32_t escapeDelayMs)
    : descriptor_(descriptor), decoder_(escapeDelayMs) {}

void TerminalInput::collect(std::optional<platform::Key> key) {
    if (key) {
        keys_.push_back(*key);
    }
}

bool TerminalInput::pump(int timeoutMs) {
    int wait = timeoutMs;
    if (decoder_.pending()) {
        const uint64_t now = monotonicMs();
        const uint64_t deadline = decoder_.deadlineMs();
        const int untilDeadline = deadline > now ? static_cast<int>(deadline - now) : 0;
        wait = (wait < 0 || untilDeadline < wait) ? untilDeadline : wait;
    }
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, wakeDescriptor() >= 0 ? 2 : 1, wait);
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        uint8_t bytes[256];
        const ssize_t count = read(descriptor_, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            return false;
        }
        const uint64_t now = monotonicMs();
        for (ssize_t i = 0; i < count; ++i) {
            collect(decoder_.feed(bytes[i], now));
        }
    }
    // A key kept ready by the decoder, or a lone Esc whose delay has run out.
    while (decoder_.pending() && decoder_.deadlineMs() <= monotonicMs()) {
        const std::optional<platform::Key> key = decoder_.expire(monotonicMs());
        if (!key) {
            break;
        }
        keys_.push_back(*key);
    }
    return true;
}

platform::Key TerminalInput::popKey() {
    const platform::Key key = keys_.front();
    keys_.pop_front();
    return key;
}

uint32_t escapeDelayFromEnvironment() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr || *text == '\0') {
        return 50;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 10000) {
        return 50;
    }
    return static_cast<uint32_t>(value);
}

} // namespace terminal
