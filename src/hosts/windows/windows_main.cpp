// The Windows entry: reads the UTF-16 command line, checks that standard
// output is a console, installs the console control handler and runs the
// reader with the program file's own configuration block (its file name
// replaced, in memory, by a FILE given).
#include <windows.h>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/windows/command_line.h"
#include "hosts/windows/files/banner_name.h"
#include "hosts/windows/windows_pc.h"

namespace {

constexpr UINT controlExitStatus = 0xC000013A; // STATUS_CONTROL_C_EXIT

text::TextBuffer textBuffer;
windows::WindowsPc* runningPc = nullptr;

constexpr char usageText[] =
    "Usage: READER.EXE [OPTION]... [FILE]\r\n"
    "Shows FILE, or the configured text beside READER.EXE, in the console.\r\n"
    "\r\n"
    "  -h, --help, /?  show this help and exit\r\n"
    "      --version   show the version and exit\r\n"
    "\r\n"
    "Keys: PgDn PgUp Down Up Home End Right Left, F9 prints the page and F10 the\r\n"
    "whole text (to READER_PRINTER: a file, LPT1 or PRN, or |command), Esc leaves.\r\n";
constexpr char versionText[] = "READER.EXE " READER_VERSION "\r\n";
constexpr char usageError[] =
    "READER.EXE: an unknown option or a second FILE; READER.EXE --help shows the usage\r\n";
constexpr char noConsole[] = "READER.EXE: standard output is not a console\r\n";

template <std::size_t size> int tell(DWORD which, const char (&text)[size], int status) {
    DWORD written = 0;
    const bool sent = WriteFile(GetStdHandle(which), text, static_cast<DWORD>(size - 1), &written,
                                nullptr) != 0 &&
                      written == size - 1;
    return sent || status != 0 ? status : 1;
}

// Ctrl+C, Ctrl+Break, the close button, a log-off or shut-down: the console
// put back first, then the reader ends with the status of a program that
// Ctrl+C ended.
BOOL WINAPI controlHandler(DWORD) {
    if (runningPc != nullptr) {
        runningPc->abandon();
    }
    ExitProcess(controlExitStatus);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const windows::CommandLine line = windows::parseCommandLine(argc, argv);
    switch (line.action) {
    case windows::CommandLine::Action::Help:
        return tell(STD_OUTPUT_HANDLE, usageText, 0);
    case windows::CommandLine::Action::Version:
        return tell(STD_OUTPUT_HANDLE, versionText, 0);
    case windows::CommandLine::Action::UsageError:
        return tell(STD_ERROR_HANDLE, usageError, windows::usageErrorStatus);
    case windows::CommandLine::Action::Run:
        break;
    }
    if (line.file != nullptr) {
        windows::setBannerName(config::programConfig, line.file);
    }
    static windows::WindowsPc pc;
    if (!pc.usable()) {
        return tell(STD_ERROR_HANDLE, noConsole, 1);
    }
    runningPc = &pc;
    SetConsoleCtrlHandler(controlHandler, TRUE);
    if (line.file != nullptr) {
        // A scrambled copy's FILE was made by reader-config already.
        pc.showFile(line.file, config::programConfig.scrambleKey() == 0);
    }
    reader::runReader(pc, config::programConfig, textBuffer);
    return 0;
}
