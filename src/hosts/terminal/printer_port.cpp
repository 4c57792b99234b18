// Writes are non-blocking with a deadline: a printer that takes no byte within
// the time-out reports a time-out instead of hanging the reader.
#include "hosts/terminal/printer_port.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "core/platform/pc_services.h"
#include "hosts/terminal/terminal_input.h"

namespace terminal {
namespace {

constexpr unsigned parallelPortMajor = 6; // Linux's lp devices

} // namespace

PrinterPort::PrinterPort(std::string path, bool createIfMissing, uint32_t timeoutMs)
    : path_(std::move(path)), createIfMissing_(createIfMissing), timeoutMs_(timeoutMs) {}

PrinterPort::~PrinterPort() {
    close();
}

PrinterPort PrinterPort::fromEnvironment() {
    // A file the user names is created when missing; a device path is not, so
    // a mistyped device never turns into a file in /dev.
    const char* named = std::getenv("READER_PRINTER");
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
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (createIfMissing_) {
        flags |= O_CREAT;
    }
    descriptor_ = ::open(path_.c_str(), flags, 0644);
    return descriptor_ >= 0;
}

void PrinterPort::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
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

uint8_t PrinterPort::print(uint8_t byte) {
    if (!open()) {
        return platform::printerIoError;
    }
    const uint64_t deadline = monotonicMs() + timeoutMs_;
    for (;;) {
        const ssize_t written = ::write(descriptor_, &byte, 1);
        if (written == 1) {
            return printerReady;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            const uint8_t status =
                errno == ENOSPC ? platform::printerOutOfPaper : platform::printerIoError;
            const uint8_t port = portStatus();
            close();
            return port != 0 ? port : status;
        }
        const uint64_t now = monotonicMs();
        if (now >= deadline) {
            const uint8_t port = portStatus();
            close();
            return port != 0 ? port : platform::printerTimeout;
        }
        // A signal that ends the reader ends the wait; a resize does not.
        pollfd watched[2] = {{descriptor_, POLLOUT, 0}, {wakeDescriptor(), POLLIN, 0}};
        const int ready =
            poll(watched, wakeDescriptor() >= 0 ? 2 : 1, static_cast<int>(deadline - now));
        if (ready > 0 && (watched[1].revents & POLLIN) != 0) {
            drainWake();
            if (terminatePending()) {
                close();
                return platform::printerTimeout;
            }
        }
    }
}

} // namespace terminal
