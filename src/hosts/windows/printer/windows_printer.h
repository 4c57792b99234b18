// The printer of READER.EXE, named by READER_PRINTER as on Linux: a file
// (appended to), a device (LPT1, PRN), or |command, run by the console's
// shell (cmd.exe /c) with the job on its standard input. Opened at a job's
// first byte and let go when the job ends. With no setting the printer is
// not ready, as on a PC without one.
#pragma once

#include <cstdint>
#include <windows.h>

namespace windows {

class WindowsPrinter {
  public:
    WindowsPrinter();
    ~WindowsPrinter();
    WindowsPrinter(const WindowsPrinter&) = delete;
    WindowsPrinter& operator=(const WindowsPrinter&) = delete;

    // The printer status byte for one byte of a job.
    uint8_t print(uint8_t byte);
    // Ends the job: the file closed, or the command's input, after which the
    // command is waited for a moment.
    void close();

  private:
    bool openTarget();

    wchar_t* setting_ = nullptr; // the value of READER_PRINTER, or null
    HANDLE target_ = INVALID_HANDLE_VALUE;
    HANDLE command_ = nullptr; // the command's process, while a job runs
};

} // namespace windows
