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

    bool open(const char* dosName, platform::FileHandle& handle);
    // Reads until `count` bytes or the end of the file.
    bool read(platform::FileHandle handle, uint8_t* into, uint16_t count, uint16_t& bytesRead);
    void close(platform::FileHandle handle);

  private:
    static constexpr platform::FileHandle firstHandle = 5; // 0-4 are DOS's standard handles
    std::array<int, 8> descriptors_{-1, -1, -1, -1, -1, -1, -1, -1};
    int* slot(platform::FileHandle handle);
};

} // namespace terminal
