// DOS file services through the Win32 file API: the configured DOS name
// beside the program file (a DOS name is a Windows name: backslashes between
// folders, case ignored), or in its place the command line's FILE as given;
// only disk files, no devices or folders; reads that fill up to the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <windows.h>

#include "core/platform/pc_services.h"

namespace windows {

class WindowsFiles {
  public:
    WindowsFiles() = default;
    ~WindowsFiles();
    WindowsFiles(const WindowsFiles&) = delete;
    WindowsFiles& operator=(const WindowsFiles&) = delete;

    // From now on the text opened is `path` (the command line's, which lasts
    // as long as the program), prepared when it is a modern text and
    // `prepare` (a copy without a scrambling key).
    void openInstead(const wchar_t* path, bool prepare) {
        path_ = path;
        prepare_ = prepare;
    }

    bool open(const char* dosName, platform::FileHandle& handle);
    bool read(platform::FileHandle handle, uint8_t* into, uint16_t count, uint16_t& bytesRead);
    void close(platform::FileHandle handle);

    // When a read stopped at its count with more of the file left, writes
    // the line for standard error (see writeCutNotice) of `shownBytes`
    // shown into `out`; returns its length, 0 when there was no such read.
    std::size_t writeCutNotice(wchar_t* out, std::size_t capacity, uint16_t shownBytes) const;

  private:
    static constexpr platform::FileHandle textHandle = 5; // 0-4 are DOS's standard handles
    HANDLE file_ = INVALID_HANDLE_VALUE;
    const wchar_t* path_ = nullptr;
    bool prepare_ = false;
    // The configured name as opened, for the notice of a cut text.
    wchar_t dosName_[16] = {};
    bool cut_ = false;
    uint64_t cutSize_ = 0;
    uint16_t cutCount_ = 0;
};

} // namespace windows
