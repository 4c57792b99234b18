// Opening uses O_NONBLOCK so that a FIFO or device never holds the reader up,
// and fstat() so that only a regular file counts as opened.
#include "hosts/terminal/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace terminal {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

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
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::string join(const std::string& folder, const std::string& part) {
    if (folder.empty()) {
        return part;
    }
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

} // namespace

std::string resolveDosName(const std::string& dosName, const std::string& folder) {
    std::string name = dosName;
    std::replace(name.begin(), name.end(), '\\', '/');
    // "\NAME" is the root folder; anything else is relative to the current one.
    std::string path = !name.empty() && name.front() == '/' ? std::string("/") : folder;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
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
    const auto free = std::find(descriptors_.begin(), descriptors_.end(), -1);
    if (free == descriptors_.end()) {
        return false;
    }
    const std::string path = resolveDosName(dosName);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    *free = descriptor;
    handle = static_cast<platform::FileHandle>(firstHandle + (free - descriptors_.begin()));
    return true;
}

bool DosFiles::read(platform::FileHandle handle, uint8_t* into, uint16_t count,
                    uint16_t& bytesRead) {
    int* descriptor = slot(handle);
    if (descriptor == nullptr) {
        return false;
    }
    std::size_t total = 0;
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
    return true;
}

void DosFiles::close(platform::FileHandle handle) {
    if (int* descriptor = slot(handle)) {
        ::close(*descriptor);
        *descriptor = -1;
    }
}

} // namespace terminal
