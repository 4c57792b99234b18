// Reading the terminal without blocking anything else. A wait with a time-out
// (the key decoder's Esc deadline, or none at all) is a poll() on the terminal
// and the self-pipe. A wait for the next key is a plain read() that sleeps
// until the key comes: it is made on the terminal opened again, an open file
// of the reader's own, which a signal's handler may make non-blocking without
// touching the shell's; a read begun just after a signal then returns at once.
#include "hosts/terminal/tty/terminal_input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/terminal/support/clock.h"

namespace terminal {
namespace {

// A read of the terminal: at most this many bytes, each at most one key, and
// the decoder's keys once the read is done.
constexpr std::size_t readBytes = 256;
constexpr std::size_t keysAfterRead = 2;

// The terminal on `descriptor` opened again (the same device, a file of its
// own), or -1.
int openAgain(int descriptor) {
    struct stat given {};
    if (descriptor < 0 || !isatty(descriptor) || fstat(descriptor, &given) != 0) {
        return -1;
    }
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    const int own = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (own >= 0 &&
        (fstat(own, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != given.st_rdev)) {
        close(own);
        return -1;
    }
    return own;
}

} // namespace

TerminalInput::TerminalInput(int descriptor, uint32_t escapeDelayMs)
    : descriptor_(descriptor), own_(openAgain(descriptor)), decoder_(escapeDelayMs) {
    if (own_ >= 0) {
        descriptor_ = own_;
        setWakeReadDescriptor(own_);
    }
}

TerminalInput::~TerminalInput() {
    if (own_ >= 0) {
        setWakeReadDescriptor(-1);
        close(own_);
    }
}

void TerminalInput::collect(std::optional<platform::Key> key) {
    if (key) {
        keys_.push(*key);
    }
}

// The bytes of one read into the decoder; false once the terminal is gone.
// They came together, at a time that matters only to a sequence held from
// an earlier read, whose delay may have run out, or to one they leave held:
// the clock is read for those alone, and a read of whole keys, the most
// common, never reads it.
bool TerminalInput::take(int count, const uint8_t* bytes) {
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        return false;
    }
    const bool heldBefore = decoder_.pending();
    const uint64_t now = heldBefore ? monotonicMs() : 0;
    for (int i = 0; i < count; ++i) {
        collect(decoder_.feed(bytes[i], now));
    }
    if (!heldBefore && decoder_.pending()) {
        decoder_.cameAt(monotonicMs());
    }
    return true;
}

// How many bytes the next read may take: as many as leave the queue room
// for every key they and the decoder can give.
std::size_t TerminalInput::readRoom() const {
    const std::size_t room = keys_.room() > keysAfterRead ? keys_.room() - keysAfterRead : 0;
    return room < readBytes ? room : readBytes;
}

// A signal since the last wait made the read non-blocking: it is made
// blocking again, and the signal acted on before any read sleeps.
bool TerminalInput::readBlocking() {
    if (takeReadWoken()) {
        fcntl(own_, F_SETFL, 0);
        return true;
    }
    if (readRoom() == 0) {
        return true; // the keys waiting are taken first
    }
    uint8_t bytes[readBytes];
    const ssize_t count = read(own_, bytes, readRoom());
    return take(static_cast<int>(count), bytes);
}

bool TerminalInput::pump(int timeoutMs) {
    if (timeoutMs < 0 && own_ >= 0 && !decoder_.pending()) {
        if (!readBlocking()) {
            return false;
        }
        expireKeys();
        return true;
    }
    int wait = timeoutMs;
    if (decoder_.pending()) {
        const uint64_t now = monotonicMs();
        const uint64_t deadline = decoder_.deadlineMs();
        const int untilDeadline = deadline > now ? static_cast<int>(deadline - now) : 0;
        wait = (wait < 0 || untilDeadline < wait) ? untilDeadline : wait;
    }
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {wakeDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, wakeDescriptor() >= 0 ? 2 : 1, wait);
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && readRoom() > 0) {
        uint8_t bytes[readBytes];
        const ssize_t count = read(descriptor_, bytes, readRoom());
        if (!take(static_cast<int>(count), bytes)) {
            return false;
        }
    }
    expireKeys();
    return true;
}

// A key kept ready by the decoder, or a lone Esc whose delay has run out; one
// the queue has no room for stays with the decoder.
void TerminalInput::expireKeys() {
    while (keys_.room() > 0 && decoder_.pending() && decoder_.deadlineMs() <= monotonicMs()) {
        const std::optional<platform::Key> key = decoder_.expire(monotonicMs());
        if (!key) {
            break;
        }
        keys_.push(*key);
    }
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
