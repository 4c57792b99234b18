// Writes are non-blocking with a deadline: a printer that takes no byte within
// the time-out reports a time-out instead of hanging the reader. The printer
// stays open for the whole job, so a FIFO's reader never sees the end of its
// input in the middle of a job.
#include "hosts/terminal/printer/printer_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <linux/lp.h>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/pc_services.h"
#include "hosts/terminal/printer/print_command.h"
#include "hosts/terminal/support/clock.h"
#include "hosts/terminal/support/file_names.h"
#include "hosts/terminal/tty/signals.h"
#include "hosts/terminal/tty/terminal_modes.h"

namespace terminal {
namespace {

constexpr unsigned parallelPortMajor = 6; // Linux's lp devices
// How often the wait for a command's first read looks at the pipe.
constexpr int firstReadPollMs = 2;
// How often the wait at the exit looks whether the commands have ended.
constexpr int commandPollMs = 10;

// Waits for `events` on `descriptor` (0: only for its errors) until
// `deadline`, at most `sliceMs`; false when a signal that ends the reader
// arrived.
bool waitFor(int descriptor, short events, uint64_t deadline, int sliceMs, short& revents) {
    const uint64_t now = monotonicMs();
    const int left = deadline > now ? static_cast<int>(deadline - now) : 0;
    const int wait = sliceMs < 0 ? left : std::min(left, sliceMs);
    pollfd watched[2] = {{descriptor, events, 0}, {wakeDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, wakeDescriptor() >= 0 ? 2 : 1, wait);
    revents = ready > 0 ? watched[0].revents : 0;
    // A signal that ends the reader ends the wait; a resize does not.
    if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
        drainWake();
        return !terminatePending();
    }
    return true;
}

// Bytes written to a pipe that its reader has not read yet.
int unreadBytes(int descriptor) {
    int count = 0;
    return ioctl(descriptor, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

PrinterPort::PrinterPort(Kind kind, std::string_view target, bool createIfMissing,
                         uint32_t timeoutMs)
    : kind_(kind), createIfMissing_(createIfMissing), timeoutMs_(timeoutMs) {
    PathBuilder built(target_);
    built.append(target);
    targetFits_ = !built.tooLong();
}

PrinterPort::PrinterPort(std::string_view path, bool createIfMissing, uint32_t timeoutMs)
    : PrinterPort(Kind::Path, path, createIfMissing, timeoutMs) {}

PrinterPort PrinterPort::command(std::string_view command, uint32_t timeoutMs) {
    return PrinterPort(Kind::Command, command, false, timeoutMs);
}

PrinterPort::~PrinterPort() {
    close();
}

PrinterPort PrinterPort::fromEnvironment() {
    const char* named = std::getenv("READER_PRINTER");
    if (named != nullptr && *named == '|') {
        return command(named + 1);
    }
    // A file the user names is created when missing; a device path is not, so
    // a mistyped device never turns into a file in /dev.
    if (named != nullptr && *named != '\0') {
        const bool device = std::string_view(named).rfind("/dev/", 0) == 0;
        return PrinterPort(named, !device);
    }
    return PrinterPort("/dev/lp0", false);
}

bool PrinterPort::open() {
    if (descriptor_ >= 0) {
        return true;
    }
    if (!targetFits_) {
        return false;
    }
    if (kind_ == Kind::Command) {
        const StartedCommand started = startPrintCommand(target_);
        command_ = started.pid;
        descriptor_ = started.input;
        // A signal that ends the reader waits for the command to be let go.
        holdEndingSignals(descriptor_ >= 0);
        commandReads_ = false;
        firstByteInPipe_ = false;
        commandTook_ = 0;
        return descriptor_ >= 0;
    }
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (createIfMissing_) {
        flags |= O_CREAT;
    }
    descriptor_ = ::open(target_, flags, 0644);
    // The reader's own terminal would get the job over the screen, and the
    // screen would not know it: an I/O error, told after the exit.
    if (descriptor_ >= 0 && isReadersTerminal(descriptor_)) {
        ::close(descriptor_);
        descriptor_ = -1;
        ownTerminal_ = true;
    }
    return descriptor_ >= 0;
}

void PrinterPort::close() {
    letGo();
    inJob_ = false;
}

// A command that has read no byte of the job has printed nothing of it; the
// job given up, it must not print the byte it was refused either. That holds
// too for one that closed its input before the first byte went in (the write
// failed with EPIPE), which would otherwise run on unowned. One that read
// runs on with what it took, and how it ends is told at the reader's exit.
void PrinterPort::letGo() {
    if (descriptor_ < 0) {
        return;
    }
    ::close(descriptor_);
    descriptor_ = -1;
    if (kind_ == Kind::Command) {
        releasePrintCommand(command_, job_, commandTook_, !commandReads_);
        holdEndingSignals(false);
    }
    command_ = -1;
}

bool PrinterPort::awaitCommands() {
    const uint64_t deadline = monotonicMs() + timeoutMs_;
    holdEndingSignals(true);
    bool waited = true;
    while (waited && commandsStillPrinting() > 0 && monotonicMs() < deadline) {
        short revents = 0;
        waited = waitFor(-1, 0, deadline, commandPollMs, revents);
    }
    holdEndingSignals(false);
    return waited && !terminatePending();
}

bool PrinterPort::addCommandNotice(Message& message) {
    CommandOutcome outcomes[8];
    std::size_t more = 0;
    const std::size_t count = takeCommandOutcomes(outcomes, std::size(outcomes), more);
    for (std::size_t i = 0; i < count; ++i) {
        const CommandOutcome& outcome = outcomes[i];
        message.add("reader: print job ").addCount(outcome.job);
        if (outcome.running) {
            message.add(" is still with its command, which goes on after the reader\n");
            continue;
        }
        message.add(" failed: its command ");
        if (WIFEXITED(outcome.waitStatus)) {
            message.add("exited with status ").addCount(WEXITSTATUS(outcome.waitStatus));
        } else {
            message.add("was killed by signal ").addCount(WTERMSIG(outcome.waitStatus));
        }
        message.add(" after taking ").addCount(outcome.taken);
        message.add(outcome.taken == 1 ? " byte\n" : " bytes\n");
    }
    if (more > 0) {
        message.add("reader: and ").addCount(more).add(" more print jobs failed\n");
    }
    return count > 0 || more > 0;
}

bool PrinterPort::addOwnTerminalNotice(Message& message) const {
    if (!ownTerminal_) {
        return false;
    }
    message.add("reader: nothing was printed: the printer, ");
    addPrintableName(message, std::string_view(target_));
    message.add(", is the reader's own terminal\n");
    return true;
}

// A parallel port reports paper out and errors on its own status lines; other
// devices and files only through the write's error.
uint8_t PrinterPort::portStatus() const {
    struct stat info {};
    if (fstat(descriptor_, &info) != 0 || !S_ISCHR(info.st_mode) ||
        major(info.st_rdev) != parallelPortMajor) {
        return 0;
    }
    int status = 0;
    if (ioctl(descriptor_, LPGETSTATUS, &status) != 0) {
        return 0;
    }
    if ((status & LP_POUTPA) != 0) {
        return platform::printerOutOfPaper;
    }
    if ((status & LP_PERRORP) == 0) {
        return platform::printerIoError; // the error line is active low
    }
    return 0;
}

// A full disk (/dev/full) or the file size limit is out of paper. A FIFO
// whose reader went away stays open, so a new reader gets the job from the
// refused byte on; a command that ended, or a device that is gone, is let go
// and opened again by the next attempt.
uint8_t PrinterPort::writeFailed(int error) {
    if (error == ENOSPC || error == EFBIG) {
        return platform::printerOutOfPaper;
    }
    const uint8_t port = portStatus();
    const bool gone = kind_ == Kind::Command ? error == EPIPE
                                             : (error == EIO || error == ENODEV || error == ENXIO);
    if (gone) {
        letGo();
    }
    return port != 0 ? port : platform::printerIoError;
}

// The command's first byte is taken once the pipe is empty again: a command
// that ends without reading it (one that can't run, or exits at once) is an
// I/O error, one that does not read it in time a time-out.
uint8_t PrinterPort::awaitFirstRead(uint64_t deadline) {
    for (;;) {
        if (unreadBytes(descriptor_) == 0) {
            commandReads_ = true;
            firstByteInPipe_ = false;
            ++commandTook_;
            return printerReady;
        }
        short revents = 0;
        if (!waitFor(descriptor_, 0, deadline, firstReadPollMs, revents)) {
            return platform::printerTimeout;
        }
        if ((revents & (POLLERR | POLLHUP)) != 0 && unreadBytes(descriptor_) != 0) {
            letGo();
            return platform::printerIoError;
        }
        if (monotonicMs() >= deadline) {
            return platform::printerTimeout;
        }
    }
}

uint8_t PrinterPort::print(uint8_t byte) {
    if (!inJob_) {
        inJob_ = true;
        ++job_;
    }
    if (!open()) {
        return platform::printerIoError;
    }
    const uint64_t deadline = monotonicMs() + timeoutMs_;
    if (firstByteInPipe_) {
        return awaitFirstRead(deadline);
    }
    for (;;) {
        const ssize_t written = ::write(descriptor_, &byte, 1);
        if (written == 1) {
            if (kind_ == Kind::Command && !commandReads_) {
                firstByteInPipe_ = true;
                return awaitFirstRead(deadline);
            }
            commandTook_ += kind_ == Kind::Command ? 1 : 0;
            return printerReady;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            return writeFailed(errno);
        }
        short revents = 0;
        if (monotonicMs() >= deadline || !waitFor(descriptor_, POLLOUT, deadline, -1, revents)) {
            const uint8_t port = portStatus();
            return port != 0 ? port : platform::printerTimeout;
        }
    }
}

} // namespace terminal
