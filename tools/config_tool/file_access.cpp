// POSIX file handling for the tool: write, fsync and rename, so that a crash or
// a full disk leaves either the old file or the new one, never a mix; flock
// around a read and its rename, so that parallel changes are made in turn.
#include "config_tool/file_access.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "config_tool/temporary_guard.h"
#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

// How long a change waits for another one holding the lock.
constexpr int lockWaitSeconds = 30;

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
    int release() { return std::exchange(fd_, -1); }
    // Closes now, so that a failing close (a late write error) is seen.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Removes the temporary file unless the rename took it; until then a signal
// that ends the tool removes it too.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            releaseTemporary(true);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() {
        releaseTemporary(false);
        path_.clear();
    }

  private:
    std::string path_;
};

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// As the kernel counts them before it gives up with ELOOP.
constexpr int mostLinksFollowed = 40;

// The file that is really replaced: the target of a symbolic link, or of a
// chain of them. A link whose target does not exist yet stands for that
// target, which is made, as a shell's > makes it: the link then points at
// the new file instead of being replaced by it.
std::string resolvedPath(const std::string& path) {
    std::string name = path;
    std::string linkText;
    for (int links = 0; links <= mostLinksFollowed; ++links) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0 && errno == ENOENT && links > 0 &&
            ::stat(folderOf(name).c_str(), &status) != 0) {
            throw Failure("it is a symbolic link to " + shownText(linkText) +
                          ", in a folder that does not exist; left as it was");
        }
        if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            char resolved[PATH_MAX];
            return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            throw Failure("cannot follow its symbolic link: " +
                          std::string(length < 0 ? reason() : "the target name is too long"));
        }
        target.resize(static_cast<std::size_t>(length));
        name = target.front() == '/' ? target : folderOf(name) + "/" + target;
        linkText = std::move(target);
    }
    errno = ELOOP;
    throw Failure("cannot follow its symbolic link: " + reason());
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

std::string sizeText(off_t size) {
    char text[48];
    constexpr double mebibyte = 1024.0 * 1024.0;
    const auto bytes = static_cast<double>(size);
    if (bytes >= 1024.0 * mebibyte) {
        std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * mebibyte));
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / mebibyte);
    }
    return text;
}

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::vector<uint8_t> readDescriptor(int fd, const struct stat& status, std::size_t limit,
                                    const std::string& tooLarge) {
    if (!S_ISREG(status.st_mode)) {
        throw Failure("cannot read it: not a regular file");
    }
    if (static_cast<uint64_t>(status.st_size) > limit) {
        throw Failure("it is " + sizeText(status.st_size) + ", " + tooLarge);
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw Failure("cannot read it: " + reason());
        }
        if (got == 0) {
            return bytes;
        }
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            throw Failure("it grew past " + sizeText(static_cast<off_t>(limit)) +
                          " while it was read, " + tooLarge);
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// Which limit a write that failed with EFBIG ran into.
std::string sizeLimitText() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return "";
    }
    return " (the file size limit, ulimit -f, is " + std::to_string(limit.rlim_cur) + " bytes)";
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
            throw Failure(reason() + (errno == EFBIG ? sizeLimitText() : ""));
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

// Only root may give a file to another owner; anyone may keep a group they
// belong to. What could not be kept is said, not hidden. False when the new
// file's owner or group is not the old one's.
bool carryOwner(int fd, const struct stat& old, std::vector<std::string>& notes) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // The group alone, where the owner can't be kept; what neither call
        // could keep shows in the check below.
        [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        notes.push_back("it now belongs to user " + std::to_string(now.st_uid) + " and group " +
                        std::to_string(now.st_gid) + ", not " + std::to_string(old.st_uid) +
                        " and " + std::to_string(old.st_gid) +
                        ": only root can keep another user's ownership");
        return false;
    }
    return true;
}

// The old permission bits, less set-user-ID and set-group-ID when the owner or
// group changed: a program that ran as its owner or group must not go on to
// run as whoever replaced it, as the kernel clears them on a write by another
// user.
mode_t carriedMode(const struct stat& old, bool ownerKept, std::vector<std::string>& notes) {
    const auto mode = static_cast<mode_t>(old.st_mode & 07777);
    constexpr mode_t runAsBits = S_ISUID | S_ISGID;
    if (ownerKept || (mode & runAsBits) == 0) {
        return mode;
    }
    notes.push_back("its set-user-ID and set-group-ID bits were dropped (mode " + modeText(mode) +
                    " became " + modeText(mode & ~runAsBits) +
                    "), since it no longer has its owner and group");
    return static_cast<mode_t>(mode & ~runAsBits);
}

// The old file's extended attributes (ACLs, SELinux labels, file capabilities,
// user attributes), copied after the owner and mode, which would clear some.
void carryAttributes(int from, int to, std::vector<std::string>& notes) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    if (got < 0) {
        notes.push_back("its extended attributes could not be read: " + reason());
        return;
    }
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        const ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
        std::vector<char> value(length > 0 ? static_cast<std::size_t>(length) : 0);
        if (length < 0 || ::fgetxattr(from, name.c_str(), value.data(), value.size()) != length ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            notes.push_back("its extended attribute " + name + " could not be kept: " + reason());
        }
    }
}

void writeTemporary(int fd, std::span<const uint8_t> bytes, const struct stat* old, int oldFd,
                    std::vector<std::string>& notes) {
    writeAll(fd, bytes);
    // The mode is set after the owner, since a change of owner clears the
    // set-user-ID bit.
    const mode_t mode =
        old != nullptr ? carriedMode(*old, carryOwner(fd, *old, notes), notes) : creationMode();
    if (::fchmod(fd, mode) != 0) {
        throw Failure(reason());
    }
    if (oldFd >= 0) {
        carryAttributes(oldFd, fd, notes);
    }
    if (::fsync(fd) != 0) {
        throw Failure(reason());
    }
}

// The hidden name the new file is written under beside `name` in `folder`,
// ".NAME.XXXXXX": NAME is cut, at the start of a character, where the whole
// would pass the folder's limit on a name's length, so that every name the
// file system allows has one.
std::string temporaryPattern(const std::string& folder, const std::string& name) {
    const std::string_view around = "..XXXXXX";
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t longest = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    std::size_t kept = longest > around.size() ? std::min(name.size(), longest - around.size()) : 0;
    while (kept > 0 && kept < name.size() &&
           (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
        --kept; // a UTF-8 continuation byte: the character is left out whole
    }
    return folder + "/." + name.substr(0, kept) + ".XXXXXX";
}

// Replaces `target` (already resolved) by a new file with `bytes`; `old` and
// `oldFd` describe the file there now, when there is one.
std::vector<std::string> replaceResolved(const std::string& target, const struct stat* old,
                                         int oldFd, std::span<const uint8_t> bytes) {
    const std::string folder = folderOf(target);
    std::string pattern = temporaryPattern(folder, baseNameOf(target));
    Descriptor fd(makeGuardedTemporary(pattern));
    if (fd.get() < 0) {
        throw Failure("cannot write a new file beside it: " + reason());
    }
    TemporaryFile temporary(pattern);
    const std::string failed =
        old != nullptr ? "cannot write it, left as it was: " : "cannot write it: ";
    std::vector<std::string> notes;
    try {
        writeTemporary(fd.get(), bytes, old, oldFd, notes);
    } catch (const Failure& failure) {
        throw Failure(failed + failure.what());
    }
    if (!fd.close()) {
        throw Failure(failed + reason());
    }
    {
        // A signal now ends the tool with the old file or the new one in
        // place, and nothing beside it.
        const SignalsHeld held;
        if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
            throw Failure(failed + reason());
        }
        temporary.keep();
    }
    syncFolder(folder);
    return notes;
}

// Waits for the exclusive lock, polling so that a lock held for good ends in
// a message instead of a hang.
void lockExclusively(int fd) {
    const time_t deadline = ::time(nullptr) + lockWaitSeconds;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            throw Failure("cannot lock it for the change: " + reason());
        }
        if (::time(nullptr) > deadline) {
            throw Failure("another program has held a lock on it for " +
                          std::to_string(lockWaitSeconds) + " seconds; try again later");
        }
        const struct timespec pause { 0, 5'000'000 };
        ::nanosleep(&pause, nullptr);
    }
}

void requireChangeable(const std::string& target, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        throw Failure("cannot write it: not a regular file");
    }
    // A file without any write permission bit is write-protected on purpose,
    // and is left alone even by root, whom the permission bits don't stop.
    if ((status.st_mode & 0222) == 0) {
        throw Failure("it is read-only (mode " + modeText(status.st_mode) +
                      "), left as it was; make it writable first (chmod u+w) if it is to change");
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        throw Failure("you may not write it (mode " + modeText(status.st_mode) + ", owner " +
                      std::to_string(status.st_uid) + "): " + reason() + "; left as it was");
    }
    // The new file takes the place of this one name only; the file's other
    // names would go on showing the old bytes.
    if (status.st_nlink > 1) {
        throw Failure("it has " + std::to_string(status.st_nlink) +
                      " names (hard links), and the new file would take the place of this one "
                      "only, leaving the others with the old bytes; left as it was (change a "
                      "copy instead: cp FILE NEW)");
    }
}

} // namespace

std::vector<uint8_t> readWholeFile(const std::string& path, std::size_t limit,
                                   const std::string& tooLarge) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
        throw Failure("cannot read it: " + reason());
    }
    return readDescriptor(fd.get(), status, limit, tooLarge);
}

std::vector<std::string> replaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string target = resolvedPath(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        throw Failure("cannot write it: not a regular file");
    }
    // Read access is only needed for the extended attributes.
    const Descriptor oldFd(exists ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1);
    return replaceResolved(target, exists ? &old : nullptr, oldFd.get(), bytes);
}

TargetFile::TargetFile(const std::string& path, bool mayBeMissing) : target_(resolvedPath(path)) {
    // The lock is on the file the name stands for when it is taken: a change
    // that renamed a new file into its place while this one waited leaves it
    // locking a file no longer there, so it tries again on the new one.
    for (;;) {
        Descriptor fd(::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() < 0) {
            if (errno == ENOENT && mayBeMissing) {
                return;
            }
            throw Failure("cannot read it: " + reason());
        }
        if (::fstat(fd.get(), &status_) != 0) {
            throw Failure("cannot read it: " + reason());
        }
        if (!S_ISREG(status_.st_mode)) {
            throw Failure(mayBeMissing ? "cannot write it: not a regular file"
                                       : "cannot read it: not a regular file");
        }
        lockExclusively(fd.get());
        struct stat now {};
        if (::stat(target_.c_str(), &now) == 0 && now.st_dev == status_.st_dev &&
            now.st_ino == status_.st_ino) {
            if (::fstat(fd.get(), &status_) != 0) {
                throw Failure("cannot read it: " + reason());
            }
            requireChangeable(target_, status_);
            fd_ = fd.release();
            return;
        }
    }
}

TargetFile::~TargetFile() {
    if (fd_ >= 0) {
        ::close(fd_); // and with it the lock
    }
}

std::vector<uint8_t> TargetFile::read(std::size_t limit, const std::string& tooLarge) const {
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        throw Failure("cannot read it: " + reason());
    }
    return readDescriptor(fd_, status_, limit, tooLarge);
}

std::vector<std::string> TargetFile::replace(std::span<const uint8_t> bytes) {
    return replaceResolved(target_, exists() ? &status_ : nullptr, fd_, bytes);
}

} // namespace config_tool
