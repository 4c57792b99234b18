// Checks the reader's own allocation functions when memory runs out: the
// terminal put back as it was found, one line on standard error, exit status 1.
#include "hosts/terminal/tty/terminal_modes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace terminal {
namespace {

// What the pseudo-terminal's other end has received so far.
std::string received(int master) {
    std::string bytes;
    char buffer[256];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

TEST(OutOfMemoryDeathTest, LeavesTheTerminalAndExitsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the sanitizers their own allocation functions are in force";
#endif
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << std::strerror(errno);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0) << std::strerror(errno);
    termios before{};
    ASSERT_EQ(tcgetattr(terminal, &before), 0);

    // A request no memory can meet, made once the reader has the terminal.
    volatile std::size_t huge = static_cast<std::size_t>(-1) / 2;
    EXPECT_EXIT(
        {
            dup2(terminal, STDIN_FILENO);
            dup2(terminal, STDOUT_FILENO);
            enterReaderModes();
            setLeaveBytes("<left>", 6);
            void* volatile memory = ::operator new(huge);
            static_cast<void>(memory);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "^reader: out of memory\n$");

    termios after{};
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(received(master), "<left>");
    close(terminal);
    close(master);
}

} // namespace
} // namespace terminal
