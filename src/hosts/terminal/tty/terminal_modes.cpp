// Two copies of each byte string: a new one is written into the copy not in
// use and then made current by one store, so a handler never reads a string
// half written.
#include "hosts/terminal/tty/terminal_modes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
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

// Keys as they come, without echo; Ctrl-C, Ctrl-Z and Ctrl-\ still raise
// their signals; no output processing.
termios readerModesOf(const termios& shell) {
    termios modes = shell;
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// tcsetattr() again when a signal cut it short: a SIGTTOU that stopped the
// reader while it was in the background, or any other while TCSADRAIN waited
// for the output to go. A few tries: one that keeps being cut short gives up.
bool setModes(const termios& modes, int when) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (tcsetattr(STDIN_FILENO, when, &modes) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
    return false;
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

bool isReadersTerminal(int descriptor) {
    struct stat device {};
    if (!isatty(descriptor) || fstat(descriptor, &device) != 0) {
        return false;
    }
    const int own[] = {STDIN_FILENO, STDOUT_FILENO};
    for (const int descriptorOfOwn : own) {
        struct stat terminal {};
        if (fstat(descriptorOfOwn, &terminal) == 0 && S_ISCHR(terminal.st_mode) &&
            terminal.st_rdev == device.st_rdev) {
            return true;
        }
    }
    // A terminal is some session's controlling terminal: is it the reader's?
    const pid_t session = tcgetsid(descriptor);
    return session >= 0 && session == getsid(0);
}

bool ownsTerminal() {
    const pid_t group = tcgetpgrp(STDIN_FILENO);
    return group < 0 || group == getpgrp();
}

void enterReaderModes() {
    if (tcgetattr(STDIN_FILENO, &savedModes) != 0) {
        return;
    }
    readerModes = readerModesOf(savedModes);
    haveModes = 1;
    // Started in the background, the reader is stopped here (SIGTTOU) until
    // it is brought to the foreground; it then takes the modes found there.
    if (setModes(readerModes, TCSADRAIN)) {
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
    // In the background the terminal is the shell's, with its own modes and
    // screen: nothing is written to it nor set on it.
    if (ownsTerminal()) {
        writePrepared(leaveBytes);
        if (haveModes != 0) {
            setModes(savedModes, TCSANOW);
        }
    }
    entered = 0;
    errno = saved;
}

void reenterTerminal() {
    if (haveModes == 0 || !ownsTerminal()) {
        return;
    }
    const int saved = errno;
    // Left as the shell had it, the terminal now has the modes to put back
    // at the end: the shell's, or whatever the user set while the reader was
    // stopped. After a stop the reader did not see coming (SIGSTOP) they may
    // still be the reader's own, and the saved ones stand.
    termios now{};
    if (entered == 0 && tcgetattr(STDIN_FILENO, &now) == 0) {
        savedModes = now;
        readerModes = readerModesOf(now);
    }
    setModes(readerModes, TCSANOW);
    writePrepared(enterBytes);
    entered = 1;
    errno = saved;
}

void finishTerminal() {
    if (haveModes != 0 && entered != 0) {
        setModes(savedModes, TCSADRAIN);
    }
    entered = 0;
    haveModes = 0;
}

} // namespace terminal
