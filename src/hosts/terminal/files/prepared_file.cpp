// The file is read twice: once to tell what it is (its first bytes, up to a
// limit), and once through the preparation. Neither holds more of it than
// the small buffer.
#include "hosts/terminal/files/prepared_file.h"

#include <cerrno>
#include <unistd.h>

#include "preparation/line_builder.h"
#include "preparation/utf8.h"

namespace terminal {
namespace {

// How much of the file is read to tell what it is: far more than a text
// needs to show whether it is UTF-8, and a bound on the time it takes.
constexpr std::size_t judgedBytes = 1u << 20;

// A character nothing folds is shown as a question mark.
constexpr uint8_t replacement[] = {'?'};

preparation::Options readerOptions() {
    preparation::Options options;
    options.replace = true;
    options.replacement = replacement;
    options.replacementLength = sizeof replacement;
    return options;
}

// read() that goes on after a signal; 0 at the end, -1 on an error.
ssize_t readSome(int descriptor, uint8_t* into, std::size_t count) {
    while (true) {
        const ssize_t got = ::read(descriptor, into, count);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

// What the start of a file holds: UTF-8 throughout (a character cut by the
// end of what was read counts as whole), a character beyond ASCII, a tab, a
// line wider than the window.
struct Judged {
    bool utf8 = true;
    bool beyondAscii = false;
    bool tab = false;
    bool wide = false;
    std::size_t column = 0;

    void advance(uint8_t byte) {
        if (byte == '\n' || byte == '\r') {
            column = 0;
        } else if (byte == '\t') {
            column += preparation::defaultTabSize - column % preparation::defaultTabSize;
        } else if (byte >= 0x20) {
            ++column;
        }
        wide = wide || column > preparation::windowWidth;
    }
};

} // namespace

PreparedFile::PreparedFile() : preparer_(readerOptions(), nullptr, nullptr) {}

bool PreparedFile::begin(int descriptor, bool markdown) {
    Judged judged;
    std::size_t read = 0;
    std::size_t waiting = 0;
    while (judged.utf8 && read < judgedBytes) {
        const ssize_t got = readSome(descriptor, buffer_ + waiting, bufferSize - waiting);
        if (got < 0) {
            judged.utf8 = false;
            break;
        }
        const std::size_t size = waiting + static_cast<std::size_t>(got);
        read += static_cast<std::size_t>(got);
        const bool last = got == 0 || read >= judgedBytes;
        std::size_t at = 0;
        while (at < size) {
            const uint8_t byte = buffer_[at];
            judged.tab = judged.tab || byte == '\t';
            if (byte < 0x80) {
                judged.advance(byte);
                ++at;
                continue;
            }
            const preparation::Utf8Step step = preparation::decodeUtf8(buffer_, size, at);
            if (step.cut && !last) {
                break; // the rest of the character comes with the next read
            }
            judged.utf8 = judged.utf8 && (step.valid || step.cut);
            judged.beyondAscii = true;
            judged.column += step.valid ? preparation::columnsOf(step.point) : 1;
            judged.wide = judged.wide || judged.column > preparation::windowWidth;
            at += step.length;
        }
        waiting = size - at;
        for (std::size_t i = 0; i < waiting; ++i) {
            buffer_[i] = buffer_[at + i];
        }
        if (last) {
            break;
        }
    }
    if (lseek(descriptor, 0, SEEK_SET) != 0) {
        return false;
    }
    preparer_ = preparation::Preparer(readerOptions(), nullptr, nullptr);
    sourceEnded_ = false;
    finished_ = false;
    waiting_ = 0;
    spillAt_ = 0;
    spillSize_ = 0;
    laidOut_.release();
    if (judged.utf8 && (markdown || judged.wide)) {
        // Laid out from memory; when it can't be, prepared as it stands.
        if (!laidOut_.load(descriptor, markdown) && lseek(descriptor, 0, SEEK_SET) != 0) {
            return false;
        }
        return true;
    }
    return judged.utf8 && (judged.beyondAscii || judged.tab);
}

bool PreparedFile::fill(int descriptor) {
    if (laidOut_.loaded()) {
        waiting_ += laidOut_.take(buffer_ + waiting_, bufferSize - waiting_);
        sourceEnded_ = laidOut_.ended();
        return true;
    }
    while (!sourceEnded_ && waiting_ < bufferSize) {
        const ssize_t got = readSome(descriptor, buffer_ + waiting_, bufferSize - waiting_);
        if (got < 0) {
            return false;
        }
        sourceEnded_ = got == 0;
        waiting_ += static_cast<std::size_t>(got);
    }
    return true;
}

bool PreparedFile::produce(int descriptor, preparation::Output& out) {
    while (!finished_ && !out.full) {
        if (!fill(descriptor)) {
            return false;
        }
        // A full buffer that the preparation leaves waiting whole (a run of
        // end-of-file marks) is taken as the end.
        std::size_t taken = preparer_.prepare(buffer_, waiting_, sourceEnded_, out);
        if (taken == 0 && !out.full && waiting_ == bufferSize) {
            taken = preparer_.prepare(buffer_, waiting_, true, out);
            sourceEnded_ = !out.full;
        }
        for (std::size_t i = taken; i < waiting_; ++i) {
            buffer_[i - taken] = buffer_[i];
        }
        waiting_ -= taken;
        if (sourceEnded_ && waiting_ == 0 && !out.full) {
            finished_ = preparer_.finish(out);
        }
    }
    return true;
}

std::size_t PreparedFile::drain(uint8_t* into, std::size_t count, std::size_t size) {
    while (size < count && spillAt_ < spillSize_) {
        into[size++] = spill_[spillAt_++];
    }
    return size;
}

bool PreparedFile::read(int descriptor, uint8_t* into, uint16_t count, uint16_t& bytesRead,
                        bool& more) {
    std::size_t size = drain(into, count, 0);
    while (size < count && !finished_) {
        // Straight into the caller's bytes while whole characters fit; the
        // one that does not goes to the spill, and as much of it as fits
        // follows.
        preparation::Output out{into + size, count - size};
        if (!produce(descriptor, out)) {
            return false;
        }
        size += out.size;
        if (out.full) {
            preparation::Output spill{spill_, sizeof spill_};
            if (!produce(descriptor, spill)) {
                return false;
            }
            spillAt_ = 0;
            spillSize_ = spill.size;
            size = drain(into, count, size);
        }
    }
    bytesRead = static_cast<uint16_t>(size);
    more = !finished_ || spillAt_ < spillSize_;
    return true;
}

} // namespace terminal
