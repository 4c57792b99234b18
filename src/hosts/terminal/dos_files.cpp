// Only a regular file opens: one that is not is never opened at all (opening a
// device may act on it), and O_NONBLOCK with fstat() after the open keeps a
// file swapped for a FIFO or device meanwhile from holding the reader up.
#include "hosts/terminal/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "hosts/terminal/file_names.h"

namespace terminal {
namespace {

// lstat() does not follow links, so a dangling symbolic link counts as existing and its name is
// kept as written.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Hands back `part` unchanged when the folder can't be read or nothing matches, so the caller
// still gets a path, and it is the later open that fails.
std::string caseInsensitiveMatch(const std::string& folder, const std::string& part) {
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return part;
    }
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, part.c_str()) == 0) {
            matches.emplace_back(entry->d_name);
        }
    }
    closedir(directory);
    if (matches.empty()) {
        return part;
    }
    // readdir() gives entries in no set order; sorting makes the choice repeatable. Capitals sort
    // first in byte order, so "README" wins over "Readme".
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::string join(const std::string& folder, const std::string& part) {
    if (folder.empty()) {
        return part;
    }
    // The root folder already ends in a slash: "/" and "NAME" give "/NAME", not "//NAME".
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// The caller owns the descriptor returned; every failure gives -1. stat() follows links, so a link
// to a regular file opens.
int openRegularFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// 65535 as "65,535".
std::string withThousands(uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma never shifts the places still to come: "1234567"
    // becomes "1234,567", then "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

} // namespace

std::string resolveDosName(const std::string& dosName, const std::string& folder) {
    std::string name = dosName;
    std::replace(name.begin(), name.end(), '\\', '/');
    // "\NAME" is the root folder; anything else is relative to the current one.
    std::string path = !name.empty() && name.front() == '/' ? std::string("/") : folder;
    std::size_t start = 0;
    // `end` is the name's size once no slash is left, which puts `start` one past it and ends the
    // loop.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing slashes give empty parts, which add nothing to the path.
        if (part.empty()) {
            continue;
        }
        // The exact name is tried first, so a folder is read only when that fails. Each part is
        // looked up under the path found so far: with docs/a.txt on disk, "DOCS\A.TXT" goes from
        // "." to "./docs", then "./docs/a.txt", and ends as "docs/a.txt".
        if (part == "." || part == ".." || exists(join(path, part))) {
            path = join(path, part);
        } else {
            path = join(path, caseInsensitiveMatch(path, part));
        }
    }
    if (path.rfind("./", 0) == 0 && folder == ".") {
        path.erase(0, 2);
    }
    return path;
}

DosFiles::~DosFiles() {
    for (int& descriptor : descriptors_) {
        if (descriptor >= 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
}

// Handles 5 to 12 map to entries 0 to 7; one outside that range, or whose entry is closed (-1),
// gives null.
int* DosFiles::slot(platform::FileHandle handle) {
    if (handle < firstHandle || handle - firstHandle >= static_cast<int>(descriptors_.size())) {
        return nullptr;
    }
    int* descriptor = &descriptors_[static_cast<std::size_t>(handle - firstHandle)];
    return *descriptor >= 0 ? descriptor : nullptr;
}

bool DosFiles::open(const char* dosName, platform::FileHandle& handle) {
    if (dosName == nullptr || *dosName == '\0') {
        return false;
    }
    // -1 marks a free entry. The lowest is taken, and with all eight in use the open fails.
    const auto free = std::find(descriptors_.begin(), descriptors_.end(), -1);
    if (free == descriptors_.end()) {
        return false;
    }
    if (linuxPath_ && !isUtf8(*linuxPath_)) {
        return false;
    }
    const std::string path = linuxPath_ ? *linuxPath_ : resolveDosName(dosName);
    const int descriptor = openRegularFile(path);
    if (descriptor < 0) {
        return false;
    }
    *free = descriptor;
    const auto index = static_cast<std::size_t>(free - descriptors_.begin());
    // Kept under the descriptor's index, for read() to name the file in a cut notice.
    paths_[index] = path;
    handle = static_cast<platform::FileHandle>(firstHandle + index);
    return true;
}

void DosFiles::openInstead(std::string linuxPath) {
    linuxPath_ = std::move(linuxPath);
}

bool DosFiles::read(platform::FileHandle handle, uint8_t* into, uint16_t count,
                    uint16_t& bytesRead) {
    int* descriptor = slot(handle);
    if (descriptor == nullptr) {
        return false;
    }
    std::size_t total = 0;
    // read() may deliver less than asked for, so it is repeated until the count is met or the file
    // ends. A short total is still a success; on an error `bytesRead` is left unset.
    while (total < count) {
        const ssize_t got = ::read(*descriptor, into + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    bytesRead = static_cast<uint16_t>(total);
    struct stat info {};
    // A first read of 65,535 bytes from a file of 70,000 is recorded as cut; a file of exactly
    // 65,535 is not.
    if (total == count && fstat(*descriptor, &info) == 0 &&
        static_cast<uint64_t>(info.st_size) > total) {
        // The path is copied, so the notice can still be made after the handle is closed or
        // reused.
        cut_ = Cut{paths_[static_cast<std::size_t>(descriptor - descriptors_.data())],
                   static_cast<uint64_t>(info.st_size), count};
    }
    return true;
}

std::optional<std::string> DosFiles::cutNotice(uint16_t shownBytes) const {
    if (!cut_) {
        return std::nullopt;
    }
    const std::string name = "'" + printableName(cut_->path) + "'";
    if (shownBytes == 0) {
        return "reader: " + name + " holds " + withThousands(cut_->size) +
               " bytes and no line end in the first " + withThousands(cut_->count) +
               ", which are all the reader reads";
    }
    return "reader: showed the first " + withThousands(shownBytes) + " of the " +
           withThousands(cut_->size) + " bytes of " + name + ": the reader reads " +
           withThousands(cut_->count) + " bytes at most and shows them up to the last line end";
}

void DosFiles::close(platform::FileHandle handle) {
    // Closing an unknown or already closed handle does nothing; otherwise the entry becomes free
    // for the next open().
    if (int* descriptor = slot(handle)) {
        ::close(*descriptor);
        *descriptor = -1;
    }
}

} // namespace terminal
