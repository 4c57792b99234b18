// Reading a whole file, and replacing a file so that it is never left half
// written: the new bytes go to a temporary file beside it (removed again if a
// signal ends the tool first), which then takes its place in one rename, with
// the old file's permissions, owner and extended attributes. A file being changed is locked from
// its read to that rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace config_tool {

// No reader program, and no text the tool handles, comes near this; a larger
// file is refused before a byte of it is read.
inline constexpr std::size_t largestFile = std::size_t{64} << 20;

// The bytes of a regular file. Throws Failure when it can't be read, or when it
// is over `limit` bytes ("it is 3.0 GiB, " followed by `tooLarge`).
std::vector<uint8_t> readWholeFile(const std::string& path, std::size_t limit = largestFile,
                                   const std::string& tooLarge = "more than the tool reads");

// Makes `path` hold exactly `bytes`. An existing file keeps its permission
// bits (so a patched program still runs), its extended attributes and, where
// allowed, its owner (or else loses set-user-ID and set-group-ID); a new file
// gets the usual permissions for the umask. A symbolic link is followed, also
// one to a file not there yet, which is made. Returns what of the old file
// could not be carried over, one sentence each. Throws Failure when any step fails, with
// `path` as it was and no temporary file left behind.
std::vector<std::string> replaceFile(const std::string& path, std::span<const uint8_t> bytes);

// A file a command is about to change (the target of a symbolic link is the
// file), held under an exclusive advisory lock (flock) from the moment it is
// opened until this object goes, so that commands changing it one after
// another each see the last one's result. An existing target must be a
// regular file with one name that the user may write and that has a write
// permission bit; anything else is refused with a Failure before anything is
// read or written.
class TargetFile {
  public:
    // `mayBeMissing`: a file that does not exist is allowed and made by replace.
    TargetFile(const std::string& path, bool mayBeMissing);
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    bool exists() const { return fd_ >= 0; }
    // As readWholeFile, from the locked file.
    std::vector<uint8_t> read(std::size_t limit, const std::string& tooLarge) const;
    // As replaceFile, while the lock is held.
    std::vector<std::string> replace(std::span<const uint8_t> bytes);

  private:
    std::string target_;
    int fd_ = -1;
    struct stat status_ {};
};

} // namespace config_tool
