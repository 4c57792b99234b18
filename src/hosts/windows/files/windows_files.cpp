// The reader opens one text at a time, so one handle is enough. A text to
// prepare is read whole (up to the preparation's limit) at its read, into
// memory taken for that read alone.
#include "hosts/windows/files/windows_files.h"

#include "hosts/windows/files/cut_notice.h"
#include "hosts/windows/files/text_preparation.h"
#include "pc/cp437.h"

namespace windows {
namespace {

constexpr DWORD pathCapacity = 32768; // the longest path Win32 takes

// The program file's folder with `dosName` after it, in `path`; false when it
// does not fit or the name holds a character that is no name's.
bool besideProgram(const char* dosName, wchar_t* path, DWORD capacity) {
    const DWORD length = GetModuleFileNameW(nullptr, path, capacity);
    if (length == 0 || length >= capacity) {
        return false;
    }
    DWORD end = length;
    while (end > 0 && path[end - 1] != L'\\' && path[end - 1] != L'/') {
        --end;
    }
    for (const char* at = dosName; *at != '\0'; ++at) {
        const auto code = static_cast<uint8_t>(*at);
        if (end + 1 >= capacity || code < 0x20) {
            return false;
        }
        path[end++] = static_cast<wchar_t>(pc::cp437ToUnicode(code));
    }
    path[end] = L'\0';
    return true;
}

// Only a disk file that is not a folder; a device name (CON, LPT1, NUL) or a
// pipe is refused, as on Linux.
HANDLE openDiskFile(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Reads until `count` bytes or the end of the file.
bool readFully(HANDLE file, uint8_t* into, DWORD count, DWORD& got) {
    got = 0;
    while (got < count) {
        DWORD some = 0;
        if (!ReadFile(file, into + got, count - got, &some, nullptr)) {
            return false;
        }
        if (some == 0) {
            break;
        }
        got += some;
    }
    return true;
}

// The start of the file, judged and, when it is a modern text, prepared into
// `into`; false when the file can't be read. `more` says whether the text
// goes on past what `into` got.
bool readPrepared(HANDLE file, uint8_t* into, uint16_t count, uint16_t& bytesRead, bool& more) {
    const HANDLE heap = GetProcessHeap();
    auto* source =
        static_cast<uint8_t*>(HeapAlloc(heap, 0, preparedSourceLimit + 1 + laidOutLimit));
    if (source == nullptr) {
        return false;
    }
    uint8_t* const laidOut = source + preparedSourceLimit + 1;
    DWORD got = 0;
    const bool read = readFully(file, source, preparedSourceLimit + 1, got);
    if (read) {
        const bool whole = got <= preparedSourceLimit;
        const std::size_t size = whole ? got : preparedSourceLimit;
        const bool prepared = wantsPreparation(source, size);
        bool full = false;
        const std::size_t shown =
            prepared ? prepareShown(source, size, whole, laidOut, laidOutLimit, into, count, full)
                     : (size < count ? size : count);
        if (!prepared) {
            for (std::size_t at = 0; at < shown; ++at) {
                into[at] = source[at];
            }
        }
        bytesRead = static_cast<uint16_t>(shown);
        more = prepared ? full || !whole : size > count;
    }
    HeapFree(heap, 0, source);
    return read;
}

} // namespace

WindowsFiles::~WindowsFiles() {
    close(textHandle);
}

bool WindowsFiles::open(const char* dosName, platform::FileHandle& handle) {
    if (file_ != INVALID_HANDLE_VALUE) {
        return false;
    }
    cut_ = false;
    if (path_ != nullptr) {
        file_ = openDiskFile(path_);
    } else {
        std::size_t length = 0;
        for (const char* at = dosName;
             *at != '\0' && length + 1 < sizeof dosName_ / sizeof dosName_[0]; ++at) {
            dosName_[length++] =
                static_cast<wchar_t>(pc::cp437ToUnicode(static_cast<uint8_t>(*at)));
        }
        dosName_[length] = L'\0';
        const HANDLE heap = GetProcessHeap();
        auto* path = static_cast<wchar_t*>(HeapAlloc(heap, 0, pathCapacity * sizeof(wchar_t)));
        if (path != nullptr && besideProgram(dosName, path, pathCapacity)) {
            file_ = openDiskFile(path);
        }
        if (path != nullptr) {
            HeapFree(heap, 0, path);
        }
    }
    handle = textHandle;
    return file_ != INVALID_HANDLE_VALUE;
}

bool WindowsFiles::read(platform::FileHandle handle, uint8_t* into, uint16_t count,
                        uint16_t& bytesRead) {
    bytesRead = 0;
    if (handle != textHandle || file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool more = false;
    if (path_ != nullptr && prepare_) {
        if (!readPrepared(file_, into, count, bytesRead, more)) {
            return false;
        }
    } else {
        DWORD got = 0;
        if (!readFully(file_, into, count, got)) {
            return false;
        }
        bytesRead = static_cast<uint16_t>(got);
        uint8_t next = 0;
        DWORD after = 0;
        more = got == count && ReadFile(file_, &next, 1, &after, nullptr) && after == 1;
    }
    LARGE_INTEGER size{};
    if (more && GetFileSizeEx(file_, &size)) {
        cut_ = true;
        cutSize_ = static_cast<uint64_t>(size.QuadPart);
        cutCount_ = count;
    }
    return true;
}

std::size_t WindowsFiles::writeCutNotice(wchar_t* out, std::size_t capacity,
                                         uint16_t shownBytes) const {
    if (!cut_) {
        return 0;
    }
    return windows::writeCutNotice(out, capacity, path_ != nullptr ? path_ : dosName_, cutSize_,
                                   cutCount_, shownBytes);
}

void WindowsFiles::close(platform::FileHandle handle) {
    if (handle == textHandle && file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

} // namespace windows
