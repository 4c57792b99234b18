// Started with posix_spawn, which reports a failure to start /bin/sh at once.
// A SIGCHLD handler reaps the commands by their pids and keeps how each
// ended; SIGCHLD is blocked while a pid is noted, signalled or looked at, so a
// pid is never used after it was reaped and given to another process.
#include "hosts/terminal/printer/print_command.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace terminal {
namespace {

// How long a stopped command has to end after SIGTERM before SIGKILL.
constexpr long stopGraceMs = 250;
constexpr long stopPollMs = 2;

enum SlotState : uint8_t { freeSlot, runningSlot, endedSlot };

// The handler writes `state` and `waitStatus` of a running slot; the rest is
// the reader's own, read and written with SIGCHLD blocked.
struct Command {
    std::atomic<pid_t> pid{0};
    std::atomic<uint8_t> state{freeSlot};
    std::atomic<int> waitStatus{0};
    bool released = false;
    bool stopped = false;
    uint32_t job = 0;
    uint32_t taken = 0;
};

// Commands still running after their job (a desktop print job being handed
// on) are few; a start fails while every slot is taken.
constexpr std::size_t commandSlots = 32;
std::array<Command, commandSlots> commands{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

// Failures of released commands, until they are told.
constexpr std::size_t failureSlots = 8;
std::array<CommandOutcome, failureSlots> failures{};
std::size_t failureCount = 0;
std::size_t failuresLeftOut = 0;

// Notes the end of `slot` if its process has ended.
void reap(Command& slot) {
    const pid_t pid = slot.pid.load();
    if (pid <= 0 || slot.state.load() != runningSlot) {
        return;
    }
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) {
        slot.waitStatus.store(done == pid ? status : 0);
        slot.state.store(endedSlot);
    }
}

void reapCommands(int) {
    const int savedErrno = errno;
    for (Command& slot : commands) {
        reap(slot);
    }
    errno = savedErrno;
}

void installReaper() {
    static bool installed = false;
    if (installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = reapCommands;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
    // A write to a command that has ended fails with EPIPE instead of ending
    // the reader.
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    if (pipe.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    installed = true;
}

// SIGCHLD blocked for the life of the object.
class ChildSignalBlock {
  public:
    ChildSignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGCHLD);
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~ChildSignalBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    ChildSignalBlock(const ChildSignalBlock&) = delete;
    ChildSignalBlock& operator=(const ChildSignalBlock&) = delete;

  private:
    sigset_t saved_{};
};

Command* slotOf(pid_t pid) {
    for (Command& slot : commands) {
        if (slot.state.load() != freeSlot && slot.pid.load() == pid) {
            return &slot;
        }
    }
    return nullptr;
}

bool failed(int waitStatus) {
    return !WIFEXITED(waitStatus) || WEXITSTATUS(waitStatus) != 0;
}

// Frees the slots of released commands that have ended, keeping the
// failures of those the reader did not stop itself.
void collectEnded() {
    for (Command& slot : commands) {
        if (slot.state.load() != endedSlot || !slot.released) {
            continue;
        }
        const int status = slot.waitStatus.load();
        if (!slot.stopped && failed(status)) {
            if (failureCount < failures.size()) {
                failures[failureCount++] = {slot.job, slot.taken, false, status};
            } else {
                ++failuresLeftOut;
            }
        }
        slot.released = false;
        slot.stopped = false;
        slot.pid.store(0);
        slot.state.store(freeSlot);
    }
}

void sleepMs(long milliseconds) {
    timespec pause{0, milliseconds * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

long elapsedMs(const timespec& since) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000L + (now.tv_nsec - since.tv_nsec) / 1000000L;
}

// SIGTERM to the command's process group (the shell and what it runs), then,
// once the grace is over, SIGKILL to whatever of it is left: a command that
// ignores SIGTERM never outlives its job. Called with SIGCHLD blocked, so the
// leader is reaped here.
void stopGroup(Command& slot) {
    const pid_t group = slot.pid.load();
    kill(-group, SIGTERM);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        reap(slot);
        // The group is gone once its last process, the leader's zombie
        // included, has been reaped.
        if (kill(-group, 0) != 0) {
            return;
        }
        if (elapsedMs(start) >= stopGraceMs) {
            break;
        }
        sleepMs(stopPollMs);
    }
    kill(-group, SIGKILL);
}

// The command's own process: a session of its own, the reader's ignored
// signals back to their defaults, nothing blocked.
pid_t spawn(const char* command, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGXFSZ, SIGCHLD}) {
        sigaddset(&defaults, signal);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(
        &attributes,
        static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    char shell[] = "sh";
    char option[] = "-c";
    // posix_spawn() takes the arguments as char*, and does not change them.
    char* arguments[] = {shell, option, const_cast<char*>(command), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", &actions, &attributes, arguments, environ) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

StartedCommand startPrintCommand(const char* command) {
    installReaper();
    ChildSignalBlock blocked;
    collectEnded();
    Command* slot = nullptr;
    for (Command& candidate : commands) {
        if (slot == nullptr && candidate.state.load() == freeSlot) {
            slot = &candidate;
        }
    }
    if (slot == nullptr) {
        return {};
    }
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = spawn(command, ends[0]);
    ::close(ends[0]);
    if (pid < 0) {
        ::close(ends[1]);
        return {};
    }
    slot->released = false;
    slot->stopped = false;
    slot->pid.store(pid);
    slot->state.store(runningSlot);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    return {pid, ends[1]};
}

void releasePrintCommand(pid_t pid, uint32_t job, uint32_t taken, bool stop) {
    ChildSignalBlock blocked;
    Command* slot = pid > 0 ? slotOf(pid) : nullptr;
    if (slot == nullptr) {
        return;
    }
    slot->released = true;
    slot->stopped = stop;
    slot->job = job;
    slot->taken = taken;
    if (stop && slot->state.load() == runningSlot) {
        stopGroup(*slot);
    }
}

std::size_t commandsStillPrinting() {
    ChildSignalBlock blocked;
    std::size_t count = 0;
    for (const Command& slot : commands) {
        if (slot.state.load() == runningSlot && slot.released && !slot.stopped) {
            ++count;
        }
    }
    return count;
}

std::size_t takeCommandOutcomes(CommandOutcome* into, std::size_t room, std::size_t& more) {
    ChildSignalBlock blocked;
    collectEnded();
    std::size_t count = 0;
    more = failuresLeftOut;
    for (std::size_t i = 0; i < failureCount; ++i) {
        if (count < room) {
            into[count++] = failures[i];
        } else {
            ++more;
        }
    }
    failureCount = 0;
    failuresLeftOut = 0;
    for (const Command& slot : commands) {
        if (slot.state.load() == runningSlot && slot.released && !slot.stopped && count < room) {
            into[count++] = {slot.job, slot.taken, true, 0};
        }
    }
    return count;
}

} // namespace terminal
