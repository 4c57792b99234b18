// A write the target refuses is the printer's I/O error, a full disk its
// being out of paper, as the terminal host reports them; the reader then
// shows its not-ready prompt.
#include "hosts/windows/printer/windows_printer.h"

#include "core/platform/pc_services.h"

namespace windows {
namespace {

// Printer status of a byte taken: not busy, selected.
constexpr uint8_t printerReady = 0x90;
// How long the reader waits at the end of a job for its command to finish
// reading.
constexpr DWORD commandEndWaitMs = 3000;
constexpr wchar_t shellStart[] = L"cmd.exe /c ";
constexpr wchar_t shellName[] = L"\\cmd.exe";

wchar_t* environmentValue(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1) {
        return nullptr;
    }
    auto* value = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, size * sizeof(wchar_t)));
    if (value != nullptr && GetEnvironmentVariableW(name, value, size) + 1 != size) {
        HeapFree(GetProcessHeap(), 0, value);
        return nullptr;
    }
    return value;
}

std::size_t lengthOf(const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != L'\0') {
        ++length;
    }
    return length;
}

// The system's own shell, by its full path: a name alone would be looked for
// in the program's folder first, where a downloaded READER.EXE may have
// company.
bool systemShell(wchar_t* path, std::size_t capacity) {
    const UINT length = GetSystemDirectoryW(path, static_cast<UINT>(capacity));
    const std::size_t nameLength = lengthOf(shellName);
    if (length == 0 || length + nameLength >= capacity) {
        return false;
    }
    for (std::size_t at = 0; at <= nameLength; ++at) {
        path[length + at] = shellName[at];
    }
    return true;
}

} // namespace

WindowsPrinter::WindowsPrinter() : setting_(environmentValue(L"READER_PRINTER")) {}

WindowsPrinter::~WindowsPrinter() {
    close();
    if (setting_ != nullptr) {
        HeapFree(GetProcessHeap(), 0, setting_);
    }
}

// The command line is the shell's, as a user typed it at its prompt; the
// command's own output goes nowhere, so that it never writes over the screen.
bool WindowsPrinter::openTarget() {
    if (setting_[0] != L'|') {
        // A device (LPT1, PRN) takes the bytes as they come; a file is
        // appended to.
        target_ = CreateFileW(setting_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (target_ != INVALID_HANDLE_VALUE && GetFileType(target_) == FILE_TYPE_DISK) {
            SetFilePointerEx(target_, LARGE_INTEGER{}, nullptr, FILE_END);
        }
        return target_ != INVALID_HANDLE_VALUE;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        return false;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
    const std::size_t commandLength = lengthOf(setting_ + 1);
    const std::size_t startLength = lengthOf(shellStart);
    auto* line = static_cast<wchar_t*>(
        HeapAlloc(GetProcessHeap(), 0, (startLength + commandLength + 1) * sizeof(wchar_t)));
    bool started = false;
    if (line != nullptr) {
        for (std::size_t at = 0; at < startLength; ++at) {
            line[at] = shellStart[at];
        }
        for (std::size_t at = 0; at <= commandLength; ++at) {
            line[startLength + at] = setting_[1 + at];
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
        startup.hStdOutput = nowhere;
        startup.hStdError = nowhere;
        PROCESS_INFORMATION process{};
        wchar_t shell[MAX_PATH + sizeof shellName / sizeof shellName[0]];
        started = systemShell(shell, sizeof shell / sizeof shell[0]) &&
                  CreateProcessW(shell, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process) != 0;
        if (started) {
            CloseHandle(process.hThread);
            command_ = process.hProcess;
        }
        HeapFree(GetProcessHeap(), 0, line);
    }
    CloseHandle(readEnd);
    if (nowhere != INVALID_HANDLE_VALUE) {
        CloseHandle(nowhere);
    }
    if (!started) {
        CloseHandle(writeEnd);
        return false;
    }
    target_ = writeEnd;
    return true;
}

uint8_t WindowsPrinter::print(uint8_t byte) {
    if (setting_ == nullptr) {
        return platform::printerTimeout;
    }
    if (target_ == INVALID_HANDLE_VALUE && !openTarget()) {
        return platform::printerIoError;
    }
    DWORD written = 0;
    if (WriteFile(target_, &byte, 1, &written, nullptr) && written == 1) {
        return printerReady;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        return platform::printerOutOfPaper;
    }
    // A command that has ended takes nothing more: the job starts it again
    // after the user's Enter.
    close();
    return platform::printerIoError;
}

void WindowsPrinter::close() {
    if (target_ != INVALID_HANDLE_VALUE) {
        CloseHandle(target_);
        target_ = INVALID_HANDLE_VALUE;
    }
    if (command_ != nullptr) {
        WaitForSingleObject(command_, commandEndWaitMs);
        CloseHandle(command_);
        command_ = nullptr;
    }
}

} // namespace windows
