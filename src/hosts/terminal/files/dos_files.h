// DOS file services on Linux: a DOS name relative to the current folder
// (backslashes separate folders, case ignored where no exact name exists),
// only regular files, never blocking, and reads that fill up to the count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/platform/pc_services.h"
#include "hosts/terminal/files/prepared_file.h"
#include "hosts/terminal/support/message.h"
#include "hosts/terminal/support/path_builder.h"

namespace terminal {

// Builds in `path` the path a DOS name stands for under `folder`: each part
// taken as written where it exists, else the first entry (in name order) that
// matches it when case is ignored; the name with slashes when nothing
// matches. A path that grows past PATH_MAX is left marked too long.
void resolveDosName(std::string_view dosName, std::string_view folder, PathBuilder& path);

class DosFiles {
  public:
    DosFiles() = default;
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // From now on every open takes `linuxPath`, a Linux path as given, in place
    // of the DOS name asked for (the reader opens only its text file). A path
    // that is not UTF-8, or too long for the system, does not open. The
    // characters are not copied: they must last while files are opened (the
    // command line's do). With `prepare` (a copy without a scrambling key),
    // a modern text is read prepared (see PreparedFile).
    void openInstead(std::string_view linuxPath, bool prepare);

    bool open(const char* dosName, platform::FileHandle& handle);
    // Reads until `count` bytes or the end of the file.
    bool read(platform::FileHandle handle, uint8_t* into, uint16_t count, uint16_t& bytesRead);
    void close(platform::FileHandle handle);

    // When a read stopped at its count with more of the file left, adds the
    // line for standard error (without its line end) that says how much of it
    // the reader shows: `shownBytes`, the text up to its last line end.
    // Returns whether there was such a read.
    bool addCutNotice(Message& message, uint16_t shownBytes) const;

    // When the FILE was not UTF-8 and the reader could not tell its encoding
    // (it was shown as code page 437 bytes), or took it for Latin-1 or CP1252
    // by its bytes, adds the line that says so and how to make it right.
    // Returns whether there was such a FILE.
    bool addEncodingNotice(Message& message) const;

    // Whether opens take a FILE from the command line (openInstead).
    bool readsGivenFile() const { return linuxPath_.has_value(); }

  private:
    static constexpr platform::FileHandle firstHandle = 5; // 0-4 are DOS's standard handles
    static constexpr std::size_t handleCount = 8;
    std::array<int, handleCount> descriptors_{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::size_t, handleCount> pathLengths_{};
    std::optional<std::string_view> linuxPath_;
    bool prepareLinuxPath_ = false;
    std::optional<std::size_t> preparedSlot_; // the open file read prepared
    struct Cut {
        uint64_t size;
        uint16_t count;
        std::size_t pathLength;
        std::size_t lineFeeds; // in the bytes read
        bool prepared;
    };
    std::optional<Cut> cut_;
    PreparedFile::Reading reading_ = PreparedFile::Reading::AsItStands;
    char encoding_[16] = {};
    bool eightBit_ = false; // Latin-1 or CP1252, told by their bytes alone
    int* slot(platform::FileHandle handle);
    std::size_t linesOfCutText() const;
    // The paths of the open files and of the file whose read was cut, each
    // ended by a NUL: last, and written only as far as a path goes, so that
    // the pages no path reaches are never touched.
    PathStorage paths_[handleCount];
    PathStorage cutPath_;
    // Its buffer is touched only when a text is prepared.
    PreparedFile prepared_;
};

} // namespace terminal
