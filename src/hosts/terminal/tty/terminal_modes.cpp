// Two copies of each byte string: a new one is written into the copy not in
// use and then made current by one store, so a handler never reads a string
// half written.
#include "hosts/terminal/tty/terminal_modes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace terminal {
namespace {

struct Prepared {
    char bytes[2][192] = {};
    std::size_t lengths[2] = {};
    volatile sig_atomic_t current = 0;

    void set(const char* text, std::size_t length) {
        const int next = current == 0 ? 1 : 0;
        length = text != nullptr && length < sizeof bytes[next] ? length : 0;
        if (length > 0) {
            std::memcpy(bytes[next], text, length);
        }
        lengths[next] = length;
        current = next;
    }
};

Prepared leaveBytes;
Prepared enterBytes;
termios savedModes{};
termios readerModes{};
volatile sig_atomic_t haveModes = 0;
volatile sig_atomic_t entered = 0;

void writePrepared(const Prepared& prepared) {
    const int which = prepared.current;
    writeAll(prepared.bytes[which], prepared.lengths[which]);
}

} // namespace

void writeAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            pollfd ready{STDOUT_FILENO, POLLOUT,
                         0}; // another program set the terminal non-blocking
            if (poll(&ready, 1, 1000) <= 0) {
                return;
            }
        } else {
            return; // the terminal has gone or refuses: nothing more can be done
        }
    }
}

void enterReaderModes() {
    if (tcgetattr(STDIN_FILENO, &savedModes) != 0) {
        return;
    }
    readerModes = savedModes;
    readerModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    readerModes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
    readerModes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    readerModes.c_cc[VMIN] = 1;
    readerModes.c_cc[VTIME] = 0;
    haveModes = 1;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &readerModes) == 0) {
        entered = 1;
    }
}

void setLeaveBytes(const char* bytes, std::size_t length) {
    leaveBytes.set(bytes, length);
}

void setEnterBytes(const char* bytes, std::size_t length) {
    enterBytes.set(bytes, length);
}

void leaveTerminal() {
    if (entered == 0) {
        return;
    }
    const int saved = errno;
    writePrepared(leaveBytes);
    if (haveModes != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    entered = 0;
    errno = saved;
}

void reenterTerminal() {
    if (entered != 0 || haveModes == 0) {
        return;
    }
    const int saved = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &readerModes);
    writePrepared(enterBytes);
    entered = 1;
    errno = saved;
}

void reassertReaderModes() {
    if (entered != 0 && haveModes != 0) {
        const int saved = errno;
        tcsetattr(STDIN_FILENO, TCSANOW, &readerModes);
        errno = saved;
    }
}

void finishTerminal() {
    if (haveModes != 0) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    }
    entered = 0;
    haveModes = 0;
}

} // namespace terminal
