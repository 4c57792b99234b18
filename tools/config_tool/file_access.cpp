// POSIX file handling for the tool: write, fsync and rename, so that a crash or
// a full disk leaves either the old file or the new one, never a mix.
#include "config_tool/file_access.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

std::string reason() {
    return std::strerror(errno);
}

// Closes the descriptor when the scope ends, on every path.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close (a late write error) is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Removes the temporary file unless the rename took it.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

  private:
    std::string path_;
};

// The file that is really replaced: the target of a symbolic link.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

void writeAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            throw Failure(reason());
        }
        done += static_cast<std::size_t>(written);
    }
}

// Makes the rename itself durable; a folder that can't be synced is no error.
void syncFolder(const std::string& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

void writeTemporary(int fd, std::span<const uint8_t> bytes, const struct stat* old) {
    writeAll(fd, bytes);
    if (old != nullptr) {
        // Best effort: only root may give a file to another owner. The mode is
        // set afterwards, since a change of owner clears the set-user-ID bit.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            errno = 0;
        }
    }
    const mode_t mode = old != nullptr ? static_cast<mode_t>(old->st_mode & 07777) : creationMode();
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        throw Failure(reason());
    }
}

} // namespace

std::vector<uint8_t> readWholeFile(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
        throw Failure("cannot read it: " + reason());
    }
    if (!S_ISREG(status.st_mode)) {
        throw Failure("cannot read it: not a regular file");
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw Failure("cannot read it: " + reason());
        }
        if (got == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

void replaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string target = resolvedPath(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        throw Failure("cannot write it: not a regular file");
    }
    const std::string folder = folderOf(target);
    std::string pattern = folder + "/." + baseNameOf(target) + ".XXXXXX";
    Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        throw Failure("cannot write a new file beside it: " + reason());
    }
    TemporaryFile temporary(pattern);
    const std::string failed = exists ? "cannot write it, left as it was: " : "cannot write it: ";
    try {
        writeTemporary(fd.get(), bytes, exists ? &old : nullptr);
    } catch (const Failure& failure) {
        throw Failure(failed + failure.what());
    }
    if (!fd.close() || ::rename(temporary.path().c_str(), target.c_str()) != 0) {
        throw Failure(failed + reason());
    }
    temporary.keep();
    syncFolder(folder);
}

} // namespace config_tool
