// DOS file services on Linux: a DOS name relative to the current folder
// (backslashes separate folders, case ignored where no exact name exists),
// only regular files, never blocking, and reads that fill up to the count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/pc_services.h"

namespace terminal {

// The path a DOS name stands for under `folder`: each part taken as written
// where it exists, else the first entry (in name order) that matches it when
// case is ignored. Returns the name with slashes when nothing matches.
std::string resolveDosName(const std::string& dosName, const std::string& folder = ".");

class DosFiles {
  public:
    DosFiles() = default;
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // From now on every open takes `linuxPath`, a Linux path as given, in place
    // of the DOS name asked for (the reader opens only its text file). A path
    // that is not UTF-8 does not open.
    void openInstead(std::string linuxPath);

    bool open(const char* dosName, platform::FileHandle& handle);
    // Reads until `count` bytes or the end of the file.
    bool read(platform::FileHandle handle, uint8_t* into, uint16_t count, uint16_t& bytesRead);
    void close(platform::FileHandle handle);

    // When a read stopped at its count with more of the file left, the line
    // for standard error that says how much of it the reader shows:
    // `shownBytes`, the text up to its last line end.
    std::optional<std::string> cutNotice(uint16_t shownBytes) const;

  private:
    static constexpr platform::FileHandle firstHandle = 5; // 0-4 are DOS's standard handles
    static constexpr std::size_t handleCount = 8;
    std::array<int, handleCount> descriptors_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, handleCount> paths_;
    std::optional<std::string> linuxPath_;
    struct Cut {
        std::string path;
        uint64_t size;
        uint16_t count;
    };
    std::optional<Cut> cut_;
    int* slot(platform::FileHandle handle);
};

} // namespace terminal
