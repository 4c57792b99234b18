// Signal handling for the temporary file: only async-signal-safe calls in the
// handler (unlink, sigaction, sigprocmask, raise, getpid), on a path copied
// into a fixed buffer before the file exists for anyone but the tool.
#include "config_tool/temporary_guard.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace config_tool {
namespace {

// Every signal whose default action ends the process: by request, by a limit,
// and by a fault of the program, where the file is removed before the core
// dump.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,  SIGXFSZ,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

char temporaryPath[PATH_MAX + 1];
volatile sig_atomic_t temporaryExists = 0;
bool handlersInstalled = false;

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endingSignals) {
        sigaddset(&set, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&set, signal);
    }
    return set;
}

// The kernel sends SIGXFSZ for a write past the file size limit as if the
// process had sent it to itself; the write then fails with EFBIG.
bool isOwnSizeLimit(int signal, const siginfo_t* info) {
    return signal == SIGXFSZ && info != nullptr && info->si_code == SI_USER &&
           info->si_pid == ::getpid();
}

void onEndingSignal(int signal, siginfo_t* info, void*) {
    if (isOwnSizeLimit(signal, info)) {
        return;
    }
    const int saved = errno;
    if (temporaryExists != 0) {
        ::unlink(temporaryPath);
        temporaryExists = 0;
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr); // the default action, now
    errno = saved; // for a fault's signal, which returns to fault again
}

// Installs the handler for each ending signal that is not ignored, as under
// nohup, and has no handler already (a sanitizer's, in such a build).
void installHandlers() {
    if (handlersInstalled) {
        return;
    }
    handlersInstalled = true;
    struct sigaction action {};
    action.sa_sigaction = onEndingSignal;
    action.sa_mask = endingSet();
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    const auto install = [&](int signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_DFL) {
            ::sigaction(signal, &action, nullptr);
        }
    };
    for (const int signal : endingSignals) {
        install(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        install(signal);
    }
}

} // namespace

SignalsHeld::SignalsHeld() {
    const sigset_t set = endingSet();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

int makeGuardedTemporary(std::string& pattern) {
    if (pattern.size() > PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    installHandlers();
    const SignalsHeld held;
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        std::memcpy(temporaryPath, pattern.c_str(), pattern.size() + 1);
        temporaryExists = 1;
    }
    return fd;
}

void releaseTemporary(bool removeIt) {
    const SignalsHeld held;
    if (removeIt && temporaryExists != 0) {
        ::unlink(temporaryPath);
    }
    temporaryExists = 0;
}

} // namespace config_tool
