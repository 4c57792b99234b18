// The built reader-config ended by a signal while its hidden temporary file
// exists, and run under a file size limit: nothing is left beside the target,
// which stays as it was, and a signal ends the tool as it would have. The tool
// is held at the moment its temporary file is written by a preloaded fsync
// that waits at a FIFO, so no run depends on timing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "tool_test_files.h"

namespace {

using tool_test::Bytes;
using tool_test::lineCount;
using tool_test::Outcome;
using tool_test::readBytes;
using tool_test::TempFolder;
using tool_test::tool;
using tool_test::writeBytes;

constexpr auto patience = std::chrono::seconds(30);

struct TargetCommand {
    std::vector<std::string> arguments;
    std::string target; // the file it replaces
};

const TargetCommand targetCommands[] = {
    {{"set", "copy", "--title", "Held"}, "copy"},
    {{"prepare", "--no-wrap", "in.txt", "new.txt"}, "new.txt"},
    {{"scramble", "--no-wrap", "--key", "0xBEEF", "in.txt", "old.txt"}, "old.txt"},
};

std::string signalName(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? name : "RT" + std::to_string(signal - SIGRTMIN);
}

class ToolSignals : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string fifo = folder.file("stall.fifo");

    void SetUp() override {
        writeBytes(folder.file("copy"), readBytes(READER_EXE));
        ASSERT_EQ(::chmod(folder.file("copy").c_str(), 0755), 0);
        std::string text;
        for (int line = 0; line < 40; ++line) {
            text += "line " + std::to_string(line) + ": " + std::string(90, 'x') + "\n";
        }
        writeBytes(folder.file("in.txt"), Bytes(text.begin(), text.end()));
        writeBytes(folder.file("old.txt"), Bytes{'o', 'l', 'd', '\r', '\n'});
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }

    // The files a run must leave, or find, there.
    std::vector<std::string> untouched() const {
        return {"copy", "in.txt", "old.txt", "stall.fifo"};
    }

    std::vector<std::string> temporaries(const std::string& target) const {
        std::vector<std::string> found;
        for (const std::string& name : folder.entries()) {
            if (name.starts_with("." + target + ".")) {
                found.push_back(name);
            }
        }
        return found;
    }

    // Starts the tool and returns once its temporary file is written and
    // synced to be; -1 (and the run's outcome in `early`) when it ended first.
    pid_t startHeld(const std::vector<std::string>& arguments, const std::string& prefix,
                    Outcome& early) {
        const std::string held = std::string("ulimit -c 0; export LD_PRELOAD=") + STALL_AT_SYNC +
                                 "; export STALL_FIFO=" + fifo +
                                 "; export ASAN_OPTIONS=verify_asan_link_order=0"
                                 "${ASAN_OPTIONS:+:$ASAN_OPTIONS}; " +
                                 prefix;
        const int ready = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(ready, 0);
        const pid_t child = tool_test::startProgram(folder, READER_CONFIG_EXE, arguments, held);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        char byte = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            struct pollfd wait {
                ready, POLLIN, 0
            };
            if (::poll(&wait, 1, 50) > 0 && ::read(ready, &byte, 1) == 1) {
                ::close(ready);
                return child;
            }
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                ::close(ready);
                early.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return -1;
            }
        }
        ::close(ready);
        ::kill(child, SIGKILL);
        early = tool_test::finishProgram(folder, child);
        ADD_FAILURE() << "the tool never reached its sync";
        return -1;
    }

    // Lets a held tool go on: it waits for a writer at the FIFO.
    void release() {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            const int go = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (go >= 0) {
                ::close(go);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the held tool never waited to go on";
    }
};

// Each signal that ends the tool, sent while the temporary file exists, for
// each command that replaces a file: an existing program, a new text, an
// existing text.
TEST_F(ToolSignals, ASignalRemovesTheTemporaryFile) {
    const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM,      SIGTERM, SIGUSR1,
                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGXFSZ, SIGRTMIN + 2, SIGPROF};
    const Bytes program = readBytes(folder.file("copy"));
    const Bytes oldText = readBytes(folder.file("old.txt"));
    for (const int signal : signals) {
        for (const TargetCommand& command : targetCommands) {
            const std::string what = "SIG" + signalName(signal) + ", " + command.arguments[0];
            struct stat before {};
            const bool existed = ::stat(folder.file(command.target).c_str(), &before) == 0;
            Outcome run;
            const pid_t child = startHeld(command.arguments, "", run);
            ASSERT_GT(child, 0) << what << ": ended first, status " << run.status;
            EXPECT_EQ(temporaries(command.target).size(), 1u) << what;
            EXPECT_EQ(::kill(child, signal), 0); // and on to the wait either way
            run = tool_test::finishProgram(folder, child);

            EXPECT_EQ(run.status, 128 + signal) << what << ": " << run.err;
            EXPECT_EQ(folder.entries(), untouched()) << what;
            struct stat after {};
            EXPECT_EQ(::stat(folder.file(command.target).c_str(), &after) == 0, existed) << what;
            if (existed) {
                EXPECT_EQ(after.st_ino, before.st_ino) << what;
            }
            EXPECT_EQ(readBytes(folder.file("copy")), program) << what;
            EXPECT_EQ(readBytes(folder.file("old.txt")), oldText) << what;
        }
    }
}

// A signal ignored when the tool starts (as under nohup) stays ignored: the
// change is made as if it had never come.
TEST_F(ToolSignals, AnIgnoredSignalStaysIgnored) {
    Outcome run;
    const pid_t child = startHeld(targetCommands[0].arguments, "trap '' HUP TERM;", run);
    ASSERT_GT(child, 0) << "ended first, status " << run.status;
    EXPECT_EQ(::kill(child, SIGHUP), 0);
    EXPECT_EQ(::kill(child, SIGTERM), 0);
    release();
    run = tool_test::finishProgram(folder, child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.entries(), untouched());
    const Outcome show = tool(folder, {"show", "copy"});
    EXPECT_EQ(tool_test::shownLine(show.out, "titleText"), "titleText: \"Held\"");
}

// A write past the file size limit fails as on a full disk: the reason, exit
// status 1, the target as it was and nothing beside it. The limit is 4 blocks
// of 512 bytes, below the copy and the text.
TEST_F(ToolSignals, AFileSizeLimitIsReportedLikeAFullDisk) {
    const Bytes program = readBytes(folder.file("copy"));
    const Bytes oldText = readBytes(folder.file("old.txt"));
    for (const TargetCommand& command : targetCommands) {
        const std::string what = command.arguments[0];
        const Outcome run = tool(folder, command.arguments, "ulimit -f 4;");
        EXPECT_EQ(run.status, 1) << what << ": " << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << what << ": " << run.err;
        EXPECT_EQ(run.err, "reader-config: " + command.target + ": cannot write it" +
                               (command.target == "new.txt" ? "" : ", left as it was") +
                               ": File too large (the file size limit, ulimit -f, is 2048 "
                               "bytes)\n")
            << what;
        EXPECT_EQ(folder.entries(), untouched()) << what;
        EXPECT_EQ(readBytes(folder.file("copy")), program) << what;
        EXPECT_EQ(readBytes(folder.file("old.txt")), oldText) << what;
    }
}

} // namespace
