// Reading the terminal without blocking anything else: poll() on the terminal
// and the self-pipe, with the key decoder's Esc deadline as the time-out.
#include "hosts/terminal/terminal_input.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace terminal {

uint64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

TerminalInput::TerminalInput(int descriptor, uint32_t escapeDelayMs)
    : descriptor_(descriptor), decoder_(escapeDelayMs) {}

namespace {

// A read of the terminal: at most this many bytes, each at most one key, and
// the decoder's keys once the read is done.
constexpr std::size_t readBytes = 256;
constexpr std::size_t keysAfterRead = 2;

} // namespace

void TerminalInput::collect(std::optional<platform::Key> key) {
    if (key) {
        keys_.push(*key);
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
    const std::size_t room = keys_.room() > keysAfterRead ? keys_.room() - keysAfterRead : 0;
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && room > 0) {
        uint8_t bytes[readBytes];
        const ssize_t count = read(descriptor_, bytes, room < readBytes ? room : readBytes);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
            return false;
        }
        const uint64_t now = monotonicMs();
        for (ssize_t i = 0; i < count; ++i) {
            collect(decoder_.feed(bytes[i], now));
        }
    }
    // A key kept ready by the decoder, or a lone Esc whose delay has run out;
    // one the queue has no room for stays with the decoder.
    while (keys_.room() > 0 && decoder_.pending() && decoder_.deadlineMs() <= monotonicMs()) {
        const std::optional<platform::Key> key = decoder_.expire(monotonicMs());
        if (!key) {
            break;
        }
        keys_.push(*key);
    }
    return true;
}

platform::Key TerminalInput::popKey() {
    return keys_.pop();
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
