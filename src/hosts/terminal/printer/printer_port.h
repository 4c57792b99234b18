// The first parallel printer on Linux: the device or file that READER_PRINTER
// names, else /dev/lp0, or with READER_PRINTER='|command' a command that gets
// each job on its standard input. One byte per call, never blocking the reader
// for more than the time-out; a byte reported as taken was written once, and
// one reported as not taken was not written.
#pragma once

#include <cstdint>
#include <string_view>
#include <sys/types.h>

#include "hosts/terminal/support/message.h"
#include "hosts/terminal/support/path_builder.h"

namespace terminal {

class PrinterPort {
  public:
    // A device or file. `createIfMissing`: a file the user named is created when
    // it is missing; the default device never is.
    PrinterPort(std::string_view path, bool createIfMissing, uint32_t timeoutMs = 3000);
    // A command run by /bin/sh -c for each job.
    static PrinterPort command(std::string_view command, uint32_t timeoutMs = 3000);
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // Sends one byte; returns the PC printer status byte: 90h (not busy,
    // selected) when it was taken, else 01h time-out, 08h I/O error or 20h out of
    // paper. The first byte opens the printer (starts the command), and it stays
    // open through failures until close(); an attempt after a failed open opens
    // it again. A command's first byte counts as taken once the command has
    // read it; after a time-out on it, the next call must send the same byte,
    // which is not written twice. A signal that ends the reader ends a wait
    // early; the byte then counts as timed out.
    uint8_t print(uint8_t byte);

    // Ends the job and lets the printer go, so it is not held between jobs: a
    // command gets the end of its input (and is stopped if it never read a
    // byte of the job).
    void close();

    // Waits, at most the time-out, for commands that got the end of their job
    // to end; false when a signal that ends the reader ended the wait early.
    bool awaitCommands();

    // Adds a line for each job whose command failed after taking it (exited
    // non-zero or was killed) and for each command still running with its
    // job; false when there is nothing to tell.
    bool addCommandNotice(Message& message);

    // Adds a line when a job was refused because the printer is the reader's
    // own terminal, where it would print over the screen; false otherwise.
    bool addOwnTerminalNotice(Message& message) const;

    // The printer from the environment: READER_PRINTER, else /dev/lp0.
    static PrinterPort fromEnvironment();

  private:
    enum class Kind : uint8_t { Path, Command };
    PrinterPort(Kind kind, std::string_view target, bool createIfMissing, uint32_t timeoutMs);
    bool open();
    void letGo();
    uint8_t writeFailed(int error);
    uint8_t awaitFirstRead(uint64_t deadline);
    uint8_t portStatus() const;
    Kind kind_;
    // The path or the command fits in PATH_MAX bytes, as a path must; one
    // longer is a printer that can't be opened.
    bool targetFits_ = false;
    bool createIfMissing_;
    uint32_t timeoutMs_;
    int descriptor_ = -1;
    pid_t command_ = -1;
    // The command has read a byte of this job; until then its first byte may
    // still lie unread in the pipe.
    bool commandReads_ = false;
    bool firstByteInPipe_ = false;
    uint32_t commandTook_ = 0; // bytes of this job the command has taken
    uint32_t job_ = 0;         // print jobs so far, the current one included
    bool inJob_ = false;
    bool ownTerminal_ = false; // a job was refused: the printer is the reader's terminal
    // Last, so that its pages past the target's end are never touched.
    PathStorage target_;
};

inline constexpr uint8_t printerReady = 0x90;

} // namespace terminal
