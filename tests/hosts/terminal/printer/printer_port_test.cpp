// Checks the Linux stand-in for the first parallel printer against real files,
// /dev/full and FIFOs: the PC status byte it reports, that it never hangs, and
// that a byte reported as not taken was not written.
#include "hosts/terminal/printer/printer_port.h"

#include "core/platform/pc_services.h"
#include "printer_test_support.h"
#include "support/long_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace terminal {
namespace {

using namespace printer_test;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every test works in a folder of its own under /tmp.
class PrinterPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/printer_port_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        folder = pattern;
        // As the reader does: a write to a pipe without a reader fails instead.
        savedPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        std::signal(SIGPIPE, savedPipeHandler);
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    // Prints each byte, expecting every one taken.
    static void printAll(PrinterPort& port, const std::string& bytes) {
        for (const char byte : bytes) {
            ASSERT_EQ(port.print(static_cast<uint8_t>(byte)), ready);
        }
    }

    fs::path folder;
    void (*savedPipeHandler)(int) = SIG_DFL;
};

TEST_F(PrinterPortTest, FileIsAppendedToBytesExact) {
    const fs::path path = folder / "printer.out";
    writeFile(path, "old\n");
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all += static_cast<char>(value);
    }
    {
        PrinterPort port(path.string(), true, 200);
        printAll(port, all);
        port.close(); // a later job opens it again and goes on at the end
        printAll(port, "z");
    }
    {
        PrinterPort port(path.string(), true, 200);
        printAll(port, "\r\n");
    }
    EXPECT_EQ(contentsOf(path), "old\n" + all + "z\r\n");
}

TEST_F(PrinterPortTest, NamedFileIsCreatedWhenMissing) {
    const fs::path path = folder / "new.prn";
    {
        PrinterPort port(path.string(), true, 200);
        printAll(port, "ab");
    }
    EXPECT_EQ(contentsOf(path), "ab");
}

// The default device is only ever opened, so a machine without /dev/lp0
// gets an I/O error and no stray file.
TEST_F(PrinterPortTest, DeviceNotCreatedWhenMissing) {
    const fs::path path = folder / "lp0";
    PrinterPort port(path.string(), false, 200);

    EXPECT_EQ(port.print('x'), ioError);
    EXPECT_EQ(port.print('x'), ioError);

    EXPECT_FALSE(fs::exists(path));
}

// A path takes at most PATH_MAX - 1 bytes: a printer named by a longer one
// can't be opened, and never prints to the file its first PATH_MAX - 1 bytes
// name.
TEST_F(PrinterPortTest, PathPastTheSystemLimitIsIoError) {
    const std::string longest = long_path::makeFile(folder.string(), PATH_MAX - 1, "old\n");
    {
        PrinterPort port(longest, true, 200);
        printAll(port, "a");
    }
    PrinterPort tooLong(longest + "b", true, 200);
    EXPECT_EQ(tooLong.print('b'), ioError);
    EXPECT_EQ(contentsOf(longest), "old\na");
}

TEST_F(PrinterPortTest, DevFullIsOutOfPaper) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full is missing on this machine";
    }
    PrinterPort port("/dev/full", false, 200);

    EXPECT_EQ(port.print('x'), outOfPaper);
    EXPECT_EQ(port.print('x'), outOfPaper) << "each attempt tries the device again";
}

// A terminal that is not the reader's own, as a serial printer is, takes the
// job; only the reader's own terminal is refused (the end-to-end tests).
TEST_F(PrinterPortTest, AnotherTerminalIsAPrinter) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    {
        PrinterPort port(::ptsname(master), false, 200);
        EXPECT_EQ(port.print('o'), printerReady);
        EXPECT_EQ(port.print('k'), printerReady);
    }
    char bytes[8] = {};
    EXPECT_EQ(::read(master, bytes, sizeof bytes), 2);
    EXPECT_EQ(std::string(bytes, 2), "ok");
    ::close(master);
}

// A byte that could not go out is sent again once the folder exists: nothing
// is lost and nothing doubled.
TEST_F(PrinterPortTest, MissingFolderIsIoErrorUntilItExists) {
    const fs::path path = folder / "spool" / "printer.out";
    PrinterPort port(path.string(), true, 200);

    EXPECT_EQ(port.print('x'), ioError);
    EXPECT_EQ(port.print('x'), ioError);
    fs::create_directory(folder / "spool");
    EXPECT_EQ(port.print('x'), ready);
    EXPECT_EQ(port.print('y'), ready);

    port.close();
    EXPECT_EQ(contentsOf(path), "xy");
}

TEST_F(PrinterPortTest, ReadOnlyFileIsIoErrorUntilItBecomesWritable) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root: file permissions do not stop writes";
    }
    const fs::path path = folder / "printer.out";
    writeFile(path, "");
    fs::permissions(path, fs::perms::owner_read);
    PrinterPort port(path.string(), true, 200);

    EXPECT_EQ(port.print('x'), ioError);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(port.print('x'), ready);

    port.close();
    EXPECT_EQ(contentsOf(path), "x");
}

// Opening a FIFO for writing without a reader fails at once (ENXIO) rather
// than waiting for one.
TEST_F(PrinterPortTest, FifoWithoutReaderIsIoErrorAtOnce) {
    const fs::path path = folder / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    PrinterPort port(path.string(), true, 2000);

    alarm(10); // a blocking open ends the test program instead of hanging it
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(port.print('x'), ioError);
    EXPECT_LT(millisecondsSince(start), 1000);
    alarm(0);
}

// Reads whatever the FIFO holds without waiting.
std::string drain(int descriptor) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got <= 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

uint8_t patternByte(size_t index) {
    return static_cast<uint8_t>(index * 7 + 3);
}

// A printer that stops taking bytes: a FIFO whose reader reads no more once
// the pipe is full. The byte that times out is not written, and goes out when
// it is sent again after the reader has caught up.
TEST_F(PrinterPortTest, FifoThatStopsTakingBytesTimesOut) {
    const fs::path path = folder / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    constexpr uint32_t timeoutMs = 200;
    PrinterPort port(path.string(), true, timeoutMs);

    alarm(10); // a blocking write ends the test program instead of hanging it
    size_t taken = 0;
    uint8_t status = ready;
    long long lastCallMs = 0;
    while (taken < (size_t{1} << 22)) {
        const Clock::time_point start = Clock::now();
        status = port.print(patternByte(taken));
        lastCallMs = millisecondsSince(start);
        if (status != ready) {
            break;
        }
        ++taken;
    }
    alarm(0);

    EXPECT_EQ(status, timeOut);
    EXPECT_GE(lastCallMs, timeoutMs - 20);
    EXPECT_LT(lastCallMs, timeoutMs + 1500);
    EXPECT_GT(taken, 0u);
    const std::string first = drain(reader);
    ASSERT_EQ(first.size(), taken) << "exactly the bytes reported as taken were written";
    for (size_t i = 0; i < taken; ++i) {
        ASSERT_EQ(static_cast<uint8_t>(first[i]), patternByte(i)) << "byte " << i;
    }

    EXPECT_EQ(port.print(patternByte(taken)), ready);
    port.close();
    EXPECT_EQ(drain(reader), std::string(1, static_cast<char>(patternByte(taken))));
    close(reader);
}

// Whether the FIFO's reader would see the end of its input: only once no
// writer holds the FIFO and nothing is left to read.
bool readerSeesEnd(int descriptor) {
    char byte = 0;
    return read(descriptor, &byte, 1) == 0;
}

// A FIFO printer is held open from the job's first byte through a time-out,
// its reader going away and coming back, until close(): its reader never sees
// the end of its input in the middle of a job, and the bytes the pipe held
// when the reader went reach the next reader, none lost, none doubled.
TEST_F(PrinterPortTest, FifoIsHeldForTheWholeJob) {
    const fs::path path = folder / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    PrinterPort port(path.string(), true, 100);

    alarm(10);
    size_t sent = 0;
    while (port.print(patternByte(sent)) == ready) { // until the pipe is full
        ++sent;
    }
    std::string received = drain(reader);
    EXPECT_FALSE(readerSeesEnd(reader)) << "held through the time-out";
    ASSERT_EQ(port.print(patternByte(sent++)), ready) << "the refused byte, sent again";
    ASSERT_EQ(port.print(patternByte(sent++)), ready);
    close(reader); // the reader goes away with two bytes unread
    EXPECT_EQ(port.print(patternByte(sent)), ioError);
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    ASSERT_EQ(port.print(patternByte(sent++)), ready);
    received += drain(reader);
    EXPECT_FALSE(readerSeesEnd(reader)) << "held through the I/O error";
    port.close();
    EXPECT_TRUE(readerSeesEnd(reader)) << "let go at the job's end";
    alarm(0);
    close(reader);

    ASSERT_EQ(received.size(), sent);
    for (size_t i = 0; i < sent; ++i) {
        ASSERT_EQ(static_cast<uint8_t>(received[i]), patternByte(i)) << "byte " << i;
    }
}

// Past the file size limit a write fails with EFBIG (SIGXFSZ ignored, as the
// reader does): out of paper, and the byte refused is not in the file.
TEST_F(PrinterPortTest, FileSizeLimitIsOutOfPaper) {
    const fs::path path = folder / "printer.out";
    constexpr rlim_t limit = 4096;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) {
        GTEST_SKIP() << "the hard file size limit is below the test's";
    }
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    std::vector<uint8_t> statuses;
    {
        PrinterPort port(path.string(), true, 200);
        for (size_t i = 0; i < limit; ++i) {
            if (port.print(patternByte(i)) != ready) {
                statuses.push_back(0);
                break;
            }
        }
        statuses.push_back(port.print('x'));
        statuses.push_back(port.print('x'));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(statuses, (std::vector<uint8_t>{outOfPaper, outOfPaper}));
    const std::string bytes = contentsOf(path);
    ASSERT_EQ(bytes.size(), limit);
    for (size_t i = 0; i < limit; ++i) {
        ASSERT_EQ(static_cast<uint8_t>(bytes[i]), patternByte(i)) << "byte " << i;
    }
}

// READER_PRINTER names a file, which is created when missing; a device path
// that does not exist is never created, so a mistyped device can't become a
// file in /dev.
TEST_F(PrinterPortTest, EnvironmentNamesThePrinter) {
    const char* before = std::getenv("READER_PRINTER");
    const std::string saved = before != nullptr ? before : "";
    const fs::path path = folder / "named.prn";
    const fs::path absentDevice = "/dev/reader-test-absent-printer";
    ASSERT_FALSE(fs::exists(absentDevice));
    ASSERT_EQ(setenv("READER_PRINTER", path.c_str(), 1), 0);
    {
        PrinterPort port = PrinterPort::fromEnvironment();
        printAll(port, "ok");
    }
    ASSERT_EQ(setenv("READER_PRINTER", absentDevice.c_str(), 1), 0);
    uint8_t deviceStatus = 0;
    {
        PrinterPort port = PrinterPort::fromEnvironment();
        deviceStatus = port.print('x');
    }
    if (before != nullptr) {
        setenv("READER_PRINTER", saved.c_str(), 1);
    } else {
        unsetenv("READER_PRINTER");
    }
    EXPECT_EQ(contentsOf(path), "ok");
    EXPECT_EQ(deviceStatus, platform::printerIoError);
    EXPECT_FALSE(fs::exists(absentDevice));
}

} // namespace
} // namespace terminal
