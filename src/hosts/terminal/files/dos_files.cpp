// Only a regular file opens: one that is not is never opened at all (opening a
// device may act on it), and O_NONBLOCK with fstat() after the open keeps a
// file swapped for a FIFO or device meanwhile from holding the reader up.
#include "hosts/terminal/files/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/terminal/support/file_names.h"
#include "markdown/markdown_layout.h"

namespace terminal {
namespace {

bool exists(const char* path) {
    struct stat info {};
    return lstat(path, &info) == 0;
}

// Adds `part` to the folder `path`, with a slash between them unless the
// folder is empty or ends with one.
void appendPart(PathBuilder& path, std::string_view part) {
    if (path.length() != 0 && path.view().back() != '/') {
        path.append("/");
    }
    path.append(part);
}

// Adds to `path` (a folder) the name in it that matches `part` when case is
// ignored, the first in name order; `part` itself when none does. The
// smallest match is kept while the folder is read.
void appendCaseInsensitiveMatch(PathBuilder& path, std::string_view part) {
    char wanted[NAME_MAX + 1];
    char smallest[NAME_MAX + 1];
    bool found = false;
    DIR* directory = part.size() < sizeof wanted ? opendir(path.length() == 0 ? "." : path.c_str())
                                                 : nullptr; // no entry has a name that long
    if (directory != nullptr) {
        std::memcpy(wanted, part.data(), part.size());
        wanted[part.size()] = '\0';
        while (const dirent* entry = readdir(directory)) {
            if (strcasecmp(entry->d_name, wanted) == 0 &&
                (!found || std::strcmp(entry->d_name, smallest) < 0)) {
                std::strncpy(smallest, entry->d_name, sizeof smallest - 1);
                smallest[sizeof smallest - 1] = '\0';
                found = true;
            }
        }
        closedir(directory);
    }
    appendPart(path, found ? std::string_view(smallest) : part);
}

int openRegularFile(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

void resolveDosName(std::string_view dosName, std::string_view folder, PathBuilder& path) {
    // "\NAME" is the root folder; anything else is relative to `folder`, and
    // to the current folder without a "./" before it.
    const bool fromRoot = !dosName.empty() && (dosName.front() == '\\' || dosName.front() == '/');
    const bool here = !fromRoot && folder == ".";
    path.append(fromRoot ? std::string_view("/") : here ? std::string_view() : folder);
    std::size_t start = 0;
    while (start <= dosName.size() && !path.tooLong()) {
        std::size_t end = dosName.find_first_of("\\/", start);
        end = end == std::string_view::npos ? dosName.size() : end;
        const std::string_view part = dosName.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        const std::size_t folderLength = path.length();
        appendPart(path, part);
        if (part == "." || part == ".." || path.tooLong() || exists(path.c_str())) {
            continue;
        }
        path.truncate(folderLength);
        appendCaseInsensitiveMatch(path, part);
    }
    if (here && path.length() == 0) {
        path.append(".");
    }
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
    if (linuxPath_ && !isUtf8(*linuxPath_)) {
        return false;
    }
    const auto index = static_cast<std::size_t>(free - descriptors_.begin());
    PathBuilder path(paths_[index]);
    if (linuxPath_) {
        path.append(*linuxPath_);
    } else {
        resolveDosName(dosName, ".", path);
    }
    if (path.tooLong()) {
        return false;
    }
    const int descriptor = openRegularFile(path.c_str());
    if (descriptor < 0) {
        return false;
    }
    *free = descriptor;
    pathLengths_[index] = path.length();
    if (linuxPath_ && prepareLinuxPath_) {
        if (prepared_.begin(descriptor,
                            markdown::isMarkdownName(linuxPath_->data(), linuxPath_->size()))) {
            preparedSlot_ = index;
        }
        reading_ = prepared_.reading();
        std::snprintf(encoding_, sizeof encoding_, "%s", prepared_.encoding());
        eightBit_ =
            std::strncmp(encoding_, "UTF-", 4) != 0 && std::strcmp(encoding_, "ISO-2022-JP") != 0;
    }
    handle = static_cast<platform::FileHandle>(firstHandle + index);
    return true;
}

void DosFiles::openInstead(std::string_view linuxPath, bool prepare) {
    linuxPath_ = linuxPath;
    prepareLinuxPath_ = prepare;
}

bool DosFiles::read(platform::FileHandle handle, uint8_t* into, uint16_t count,
                    uint16_t& bytesRead) {
    int* descriptor = slot(handle);
    if (descriptor == nullptr) {
        return false;
    }
    const auto index = static_cast<std::size_t>(descriptor - descriptors_.data());
    std::size_t total = 0;
    bool more = false;
    if (preparedSlot_ == index) {
        if (!prepared_.read(*descriptor, into, count, bytesRead, more)) {
            return false;
        }
        total = bytesRead;
    } else {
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
    }
    // A read that stopped at its count with more of the file left; for a
    // prepared text, the preparation says so.
    struct stat info {};
    const bool prepared = preparedSlot_ == index;
    more = prepared ? more
                    : total == count && fstat(*descriptor, &info) == 0 &&
                          static_cast<uint64_t>(info.st_size) > total;
    if (more && fstat(*descriptor, &info) == 0) {
        std::memcpy(cutPath_, paths_[index], pathLengths_[index]);
        cutPath_[std::min(pathLengths_[index], sizeof cutPath_ - 1)] = '\0';
        const auto lineFeeds =
            static_cast<std::size_t>(std::count(into, into + total, static_cast<uint8_t>('\n')));
        cut_ = Cut{static_cast<uint64_t>(info.st_size), count, pathLengths_[index], lineFeeds,
                   prepared};
    }
    return true;
}

// The lines of the whole text as the reader would show it: its line feeds,
// and a last line without one. 0 when the file can't be read again.
std::size_t DosFiles::linesOfCutText() const {
    const int descriptor = openRegularFile(cutPath_);
    if (descriptor < 0) {
        return 0;
    }
    std::size_t lines = 0;
    uint8_t bytes[4096];
    uint8_t last = '\n';
    bool readable = true;
    if (cut_->prepared) {
        PreparedFile again;
        uint16_t got = 0;
        bool more = again.begin(descriptor);
        while (more && (readable = again.read(descriptor, bytes, sizeof bytes, got, more))) {
            lines += static_cast<std::size_t>(std::count(bytes, bytes + got, uint8_t{'\n'}));
        }
    } else {
        ssize_t got = 0;
        while ((got = ::read(descriptor, bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
            const auto size = static_cast<std::size_t>(got < 0 ? 0 : got);
            lines += static_cast<std::size_t>(std::count(bytes, bytes + size, uint8_t{'\n'}));
            last = size > 0 ? bytes[size - 1] : last;
        }
        readable = got == 0;
        lines += last != '\n' ? 1u : 0u;
    }
    ::close(descriptor);
    return readable ? lines : 0;
}

bool DosFiles::addCutNotice(Message& message, uint16_t shownBytes) const {
    if (!cut_) {
        return false;
    }
    const std::string_view path(cutPath_, cut_->pathLength);
    message.add("reader: ");
    if (shownBytes == 0) {
        message.add('\'');
        addPrintableName(message, path);
        message.add("' holds ").addCount(cut_->size).add(" bytes and no line end in the first ");
        message.addCount(cut_->count).add(", which are all the reader reads");
        return true;
    }
    // One count, lines, and the bytes they are of the text as the reader reads it.
    const std::size_t lines = linesOfCutText();
    message.add("showed lines 1 to ").addCount(cut_->lineFeeds);
    if (lines > 0) {
        message.add(" of ").addCount(lines);
    }
    message.add(" of '");
    addPrintableName(message, path);
    message.add("' (the first ").addCount(shownBytes);
    message.add(cut_->prepared ? " bytes of the text as prepared" : " bytes of the text");
    message.add("): the reader reads ").addCount(cut_->count);
    message.add(" bytes at most and shows them up to the last line end");
    return true;
}

bool DosFiles::addEncodingNotice(Message& message) const {
    const bool guessed = reading_ == PreparedFile::Reading::Converted && eightBit_;
    if ((reading_ != PreparedFile::Reading::Undetermined && !guessed) || !linuxPath_) {
        return false;
    }
    message.add("reader: '");
    addPrintableName(message, *linuxPath_);
    if (guessed) {
        // Latin-1 and CP1252 are told by their bytes alone, which other
        // Latin code pages share: said, so that a wrong guess is seen.
        message.add("' is not UTF-8 and was read as ").add(encoding_);
        message.add("; if its letters look wrong, reader-config check names its encoding, and "
                    "reader-config prepare --from ENCODING makes the text right");
        return true;
    }
    message.add("' is not UTF-8 and the reader can't tell its encoding, so it showed its bytes as "
                "code page 437; reader-config check names the encoding, and reader-config prepare "
                "--from ENCODING makes the text right");
    return true;
}

void DosFiles::close(platform::FileHandle handle) {
    if (int* descriptor = slot(handle)) {
        if (preparedSlot_ == static_cast<std::size_t>(descriptor - descriptors_.data())) {
            preparedSlot_.reset();
            prepared_.end();
        }
        ::close(*descriptor);
        *descriptor = -1;
    }
}

} // namespace terminal
