// A print command: `/bin/sh -c COMMAND` in a session of its own (so it has no
// terminal to write to), a job's bytes on its standard input, its standard
// output and error sent to /dev/null. Ended commands are reaped as they end,
// so none is left a zombie, and the reader never waits for one.
#pragma once

#include <sys/types.h>

namespace terminal {

struct StartedCommand {
    pid_t pid = -1;
    int input = -1; // the write end of its standard input, non-blocking
};

// Starts the command; pid -1 and input -1 when it can't be started.
StartedCommand startPrintCommand(const char* command);

// Ends a command that is still running (SIGTERM to its session's processes);
// nothing when it has ended already.
void stopPrintCommand(pid_t pid);

} // namespace terminal
