// Checks READER_PRINTER='|command': the command run by /bin/sh -c gets each
// job on its standard input, exactly the bytes sent; one that can't start,
// ends or never reads gives the status a printer would; its output never
// reaches the reader's; and it is stopped or reaped, never left a zombie.
#include "hosts/terminal/printer/printer_port.h"

#include "core/platform/pc_services.h"
#include "hosts/terminal/printer/print_command.h"
#include "hosts/terminal/support/message.h"
#include "printer_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace terminal {
namespace {

using namespace printer_test;
constexpr uint32_t timeoutMs = 200;

// A file of /proc/PID, read with the system's calls: a process that ends
// meanwhile makes the read fail (ESRCH), which a stream would throw for; that
// reads here as an empty file.
std::string procFile(const char* pid, const char* name) {
    const int file = open((std::string("/proc/") + pid + "/" + name).c_str(), O_RDONLY);
    if (file < 0) {
        return {};
    }
    std::string text;
    char bytes[512];
    ssize_t got = 0;
    while ((got = read(file, bytes, sizeof bytes)) > 0) {
        text.append(bytes, static_cast<std::size_t>(got));
    }
    close(file);
    return got < 0 ? std::string{} : text;
}

// The states ('R', 'S', 'Z' ...) of this process's children, from /proc.
std::vector<char> childStates() {
    std::vector<char> states;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return states;
    }
    while (const dirent* entry = readdir(proc)) {
        if (std::strspn(entry->d_name, "0123456789") != std::strlen(entry->d_name)) {
            continue; // not a process
        }
        const std::string line = procFile(entry->d_name, "stat");
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) {
            continue;
        }
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + nameEnd + 1, " %c %ld", &state, &parent) == 2 &&
            parent == getpid()) {
            states.push_back(state);
        }
    }
    closedir(proc);
    return states;
}

// Waits until this process has no child at all, running or zombie.
std::vector<char> childrenLeftAfter(int milliseconds) {
    const Clock::time_point start = Clock::now();
    std::vector<char> states = childStates();
    while (!states.empty() && millisecondsSince(start) < milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        states = childStates();
    }
    return states;
}

std::string waitForContents(const fs::path& path, std::size_t size) {
    const Clock::time_point start = Clock::now();
    std::string bytes = contentsOf(path);
    while (bytes.size() < size && millisecondsSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bytes = contentsOf(path);
    }
    return bytes;
}

// Every test works in a folder of its own; SIGPIPE keeps its default, so a
// write to an ended command that raised it would end the test program.
class PrintCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/print_command_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        folder = pattern;
    }
    void TearDown() override {
        EXPECT_EQ(childrenLeftAfter(3000), std::vector<char>{}) << "commands left behind";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    fs::path folder;
};

// Each job starts the command once and ends its input; the command gets
// every byte value, in order, once.
TEST_F(PrintCommandTest, EachJobIsOneRunOfTheCommandWithItsBytesExact) {
    const fs::path out = folder / "printed";
    const fs::path starts = folder / "starts";
    PrinterPort port =
        PrinterPort::command("echo >> " + quoted(starts) + "; cat >> " + quoted(out), timeoutMs);
    std::string all;
    for (int value = 0; value < 256; ++value) {
        all += static_cast<char>(value);
    }
    for (const char byte : all) {
        ASSERT_EQ(port.print(static_cast<uint8_t>(byte)), ready);
    }
    port.close();
    ASSERT_EQ(waitForContents(out, all.size()), all) << "the first job, whole, at its end";
    for (const char byte : std::string("z\r\n")) {
        ASSERT_EQ(port.print(static_cast<uint8_t>(byte)), ready);
    }
    port.close();

    EXPECT_EQ(waitForContents(out, all.size() + 3), all + "z\r\n");
    EXPECT_EQ(contentsOf(starts), "\n\n") << "one run per job";
}

struct SilentCase {
    const char* name;
    const char* command;
    uint32_t timeoutMs;
    uint8_t status;
    long long atLeastMs;
    long long underMs;
};

// A time-out long past what a shell takes to start and end on a busy
// machine: a command that ends must be reported well before it.
constexpr uint32_t longTimeoutMs = 5000;

// Commands that take no byte: each attempt gives the same status, soon when
// the command has ended, after the time-out when it is still there.
const std::vector<SilentCase> silentCases = {
    {"ExitsAtOnce", "exit 3", longTimeoutMs, ioError, 0, 3000},
    {"CannotBeFound", "no-such-print-command-anywhere", longTimeoutMs, ioError, 0, 3000},
    {"ClosesItsInput", "exec 0<&-; exec sleep 30", longTimeoutMs, ioError, 0, 3000},
    {"NeverReads", "exec sleep 30", timeoutMs, timeOut, timeoutMs - 20, timeoutMs + 1500},
    {"FloodsOutputButNeverReads", "exec yes", timeoutMs, timeOut, timeoutMs - 20,
     timeoutMs + 1500},
};

class SilentCommandTest : public PrintCommandTest,
                          public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentCommandTest, GivesTheStatusOnEveryAttempt) {
    const SilentCase& silent = GetParam();
    PrinterPort port = PrinterPort::command(silent.command, silent.timeoutMs);
    alarm(20);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(port.print('x'), silent.status) << "attempt " << attempt;
        const long long took = millisecondsSince(start);
        EXPECT_GE(took, silent.atLeastMs) << "attempt " << attempt;
        EXPECT_LT(took, silent.underMs) << "attempt " << attempt;
    }
    port.close(); // a command still there, which read nothing, is stopped
    alarm(0);
}

INSTANTIATE_TEST_SUITE_P(Commands, SilentCommandTest, ::testing::ValuesIn(silentCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A command takes at most PATH_MAX - 1 bytes, as a path does: one longer is a
// printer that can't be opened, and is never run, whole or cut.
TEST_F(PrintCommandTest, CommandPastThePathLimitNeverRuns) {
    const fs::path ran = folder / "ran";
    const std::string start = "touch " + quoted(ran) + " # ";
    for (const std::size_t length : {std::size_t{PATH_MAX - 1}, std::size_t{PATH_MAX}}) {
        fs::remove(ran);
        PrinterPort port =
            PrinterPort::command(start + std::string(length - start.size(), 'x'), timeoutMs);
        EXPECT_EQ(port.print('x'), ioError) << length << " bytes"; // it never reads
        port.close();
        EXPECT_EQ(fs::exists(ran), length < PATH_MAX) << length << " bytes";
    }
}

// A command slow to read its first byte: the time-out, then on the next
// attempt the same byte, already in its input, is read and not sent twice.
TEST_F(PrintCommandTest, FirstByteAfterATimeOutIsNotSentTwice) {
    const fs::path out = folder / "printed";
    PrinterPort port = PrinterPort::command("sleep 0.5; cat > " + quoted(out), timeoutMs);
    EXPECT_EQ(port.print('x'), timeOut);
    uint8_t status = timeOut;
    for (int attempt = 0; attempt < 10 && status == timeOut; ++attempt) {
        status = port.print('x');
    }
    EXPECT_EQ(status, ready);
    EXPECT_EQ(port.print('y'), ready);
    port.close();
    EXPECT_EQ(waitForContents(out, 2), "xy");
}

// A command that ends in the middle of a job: an I/O error (SIGPIPE does not
// end the program), and the next attempt starts it again with the refused
// byte.
TEST_F(PrintCommandTest, CommandThatEndsMidJobIsStartedAgain) {
    const fs::path out = folder / "printed";
    PrinterPort port = PrinterPort::command("head -c 1 >> " + quoted(out), timeoutMs);
    alarm(20);
    ASSERT_EQ(port.print('a'), ready);
    uint8_t status = ready;
    int sent = 0;
    while (status == ready && sent < 1000000) {
        status = port.print('b');
        ++sent;
        if (status == ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(status, ioError);
    EXPECT_EQ(port.print('c'), ready) << "a second run of the command";
    port.close();
    alarm(0);
    const std::string printed = waitForContents(out, 2);
    EXPECT_EQ(printed, "ac");
}

// The command's output, however much, goes nowhere near the reader's own
// standard output and error, which are the terminal.
TEST_F(PrintCommandTest, OutputIsKeptOffTheReadersOwn) {
    const fs::path out = folder / "printed";
    const fs::path seen = folder / "seen";
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    const int catcher = open(seen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(catcher, 0);
    dup2(catcher, STDOUT_FILENO);
    dup2(catcher, STDERR_FILENO);
    std::string job;
    {
        PrinterPort port = PrinterPort::command(
            "tee " + quoted(out) + "; seq 1 100000; seq 1 100000 >&2", timeoutMs);
        for (int line = 0; line < 200; ++line) {
            job += "line " + std::to_string(line) + "\r\n";
        }
        for (const char byte : job) {
            if (port.print(static_cast<uint8_t>(byte)) != ready) {
                break;
            }
        }
    }
    const std::vector<char> left = childrenLeftAfter(5000);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    close(catcher);
    EXPECT_EQ(left, std::vector<char>{});
    EXPECT_EQ(contentsOf(out), job);
    EXPECT_EQ(fs::file_size(seen), 0u);
}

// Pids of processes whose command line holds `marker`.
std::vector<int> processesWith(const std::string& marker) {
    std::vector<int> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    while (const dirent* entry = readdir(proc)) {
        if (std::strspn(entry->d_name, "0123456789") != std::strlen(entry->d_name)) {
            continue;
        }
        const std::string line = procFile(entry->d_name, "cmdline");
        if (line.find(marker) != std::string::npos) {
            found.push_back(std::atoi(entry->d_name));
        }
    }
    closedir(proc);
    return found;
}

// What the port tells of its commands, as the reader writes it at its exit.
std::string commandNotice(PrinterPort& port) {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* stream = open_memstream(&text, &length);
    {
        Message notice(stream);
        if (port.addCommandNotice(notice)) {
            notice.send();
        }
    }
    std::fclose(stream);
    std::string told(text, length);
    std::free(text);
    return told;
}

struct StopCase {
    const char* name;
    const char* command; // holds its marker
    const char* marker;
};

// A job given up with nothing of it read stops its command: SIGTERM, and
// SIGKILL after a short grace to what ignores it, the shell and what it runs
// alike, so nothing of it outlives the job.
const std::vector<StopCase> stopCases = {
    {"EndsOnSigterm", "exec sleep 30.101", "30.101"},
    {"IgnoresSigterm", "trap '' TERM; exec sleep 30.102", "30.102"},
    {"ShellAndChildIgnoreSigterm", "trap '' TERM; sleep 30.103; :", "30.103"},
    {"ChildInTheBackground", "trap '' TERM; sleep 30.104 & wait", "30.104"},
};

class StopCommandTest : public PrintCommandTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopCommandTest, NothingOfItOutlivesTheJob) {
    const StopCase& stop = GetParam();
    PrinterPort port = PrinterPort::command(stop.command, timeoutMs);
    EXPECT_EQ(port.print('x'), timeOut);
    ASSERT_FALSE(processesWith(stop.marker).empty());
    const Clock::time_point start = Clock::now();
    port.close();
    EXPECT_LT(millisecondsSince(start), 1000) << "the grace is short";
    std::vector<int> left = processesWith(stop.marker);
    while (!left.empty() && millisecondsSince(start) < 2000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = processesWith(stop.marker);
    }
    EXPECT_EQ(left, std::vector<int>{}) << "still running after the job was given up";
    EXPECT_EQ(commandNotice(port), "") << "a command the reader stopped is no failure";
}

INSTANTIATE_TEST_SUITE_P(Commands, StopCommandTest, ::testing::ValuesIn(stopCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct OutcomeCase {
    const char* name;
    const char* command;
    const char* told; // at the reader's exit
};

// A command that took its whole job and then failed: the job is not printed,
// and that is told at the exit, naming the job; one that did its work is not
// mentioned. Two jobs: the first always printed by a command that succeeds.
const std::vector<OutcomeCase> outcomeCases = {
    {"Succeeds", "cat > /dev/null", ""},
    {"ExitsNonZero", "cat > /dev/null; exit 1",
     "reader: print job 2 failed: its command exited with status 1 after taking 3 bytes\n"},
    {"IsKilled", "cat > /dev/null; kill -KILL $$",
     "reader: print job 2 failed: its command was killed by signal 9 after taking 3 bytes\n"},
    {"StillAtWork", "cat > /dev/null; sleep 1.5",
     "reader: print job 2 is still with its command, which goes on after the reader\n"},
};

class CommandOutcomeTest : public PrintCommandTest,
                           public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(CommandOutcomeTest, AFailureAfterTheJobIsTold) {
    const OutcomeCase& outcome = GetParam();
    const fs::path first = folder / "first";
    PrinterPort port =
        PrinterPort::command("if [ -e " + quoted(first) + " ]; then " + outcome.command +
                                 "; else touch " + quoted(first) + "; cat > /dev/null; fi",
                             timeoutMs);
    commandNotice(port); // what earlier tests left untold
    ASSERT_EQ(port.print('a'), ready);
    port.close();
    // The first job's command done, so that only the second's is told.
    const Clock::time_point start = Clock::now();
    while ((!fs::exists(first) || commandsStillPrinting() > 0) && millisecondsSince(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const char byte : std::string("xyz")) {
        ASSERT_EQ(port.print(static_cast<uint8_t>(byte)), ready);
    }
    port.close();
    port.awaitCommands();
    EXPECT_EQ(commandNotice(port), outcome.told);
    EXPECT_EQ(commandNotice(port),
              outcome.told[0] == '\0' || std::strstr(outcome.told, "still") ? outcome.told : "")
        << "a failure is told once";
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOutcomeTest, ::testing::ValuesIn(outcomeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace terminal
