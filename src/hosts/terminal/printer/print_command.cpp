// Started with posix_spawn, which reports a failure to start /bin/sh at once.
// A SIGCHLD handler reaps the commands by their pids; SIGCHLD is blocked while
// a pid is noted or signalled, so a pid is never used after it was reaped and
// given to another process.
#include "hosts/terminal/printer/print_command.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace terminal {
namespace {

// Commands still running after their job (a desktop print job being handed
// on) are few; a start fails while every slot is taken.
constexpr std::size_t commandSlots = 32;
std::array<std::atomic<pid_t>, commandSlots> commands{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");

void reapCommands(int) {
    const int savedErrno = errno;
    for (std::atomic<pid_t>& slot : commands) {
        const pid_t pid = slot.load();
        if (pid <= 0) {
            continue;
        }
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            slot.store(0);
        }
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

std::atomic<pid_t>* slotOf(pid_t pid) {
    for (std::atomic<pid_t>& slot : commands) {
        if (slot.load() == pid) {
            return &slot;
        }
    }
    return nullptr;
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
    std::atomic<pid_t>* slot = slotOf(0);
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
    slot->store(pid);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    return {pid, ends[1]};
}

void stopPrintCommand(pid_t pid) {
    ChildSignalBlock blocked;
    if (pid > 0 && slotOf(pid) != nullptr) {
        kill(-pid, SIGTERM); // the session leader's group: the shell and what it runs
    }
}

} // namespace terminal
