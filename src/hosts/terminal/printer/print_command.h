// A print command: `/bin/sh -c COMMAND` in a session of its own (so it has no
// terminal to write to), a job's bytes on its standard input, its standard
// output and error sent to /dev/null. Ended commands are reaped as they end,
// so none is left a zombie, and the reader never waits for one in a job.
//
// A command that took its job may still fail (exit non-zero, or be killed)
// once it has all of it: what became of each is kept until the reader asks,
// so that a failure is told, never lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace terminal {

struct StartedCommand {
    pid_t pid = -1;
    int input = -1; // the write end of its standard input, non-blocking
};

// Starts the command; pid -1 and input -1 when it can't be started.
StartedCommand startPrintCommand(const char* command);

// The reader is done with a command of print job `job`, which took `taken`
// bytes of it. With `stop` (the job given up with nothing of it read) a
// command still running is ended: SIGTERM to its session's processes, and
// SIGKILL after a short grace to any that are still there. Without, it runs
// on with its part of the job.
void releasePrintCommand(pid_t pid, uint32_t job, uint32_t taken, bool stop);

// How many released commands still run with their part of a job.
std::size_t commandsStillPrinting();

// A released command that failed, or that still runs.
struct CommandOutcome {
    uint32_t job = 0;
    uint32_t taken = 0;
    bool running = false;
    int waitStatus = 0; // as waitpid() gave it, when not running
};

// The failures not yet told and the commands still running, oldest first, at
// most `room` of them; the failures are forgotten once told. `more` is how
// many failures did not fit.
std::size_t takeCommandOutcomes(CommandOutcome* into, std::size_t room, std::size_t& more);

} // namespace terminal
