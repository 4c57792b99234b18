// The file is read twice: once to tell what it is (as far as the reader
// shows of it), and once through the preparation. Neither holds more of it
// than the small buffers.
#include "hosts/terminal/files/prepared_file.h"

#include <cerrno>
#include <unistd.h>

#include "preparation/line_builder.h"
#include "preparation/utf8.h"

namespace terminal {
namespace {

// The most the reader shows of a text: the judging looks no further.
constexpr std::size_t shownBytes = 0xFFFF;

// A character nothing folds is shown as a question mark.
constexpr uint8_t replacement[] = {'?'};
// What a byte iconv can't convert becomes: U+FFFD, which folds to `?`.
constexpr uint8_t replacementCharacter[] = {0xEF, 0xBF, 0xBD};

preparation::Options readerOptions(preparation::Coding from = preparation::Coding::Utf8) {
    preparation::Options options;
    options.from = from;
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

bool isAsciiLetter(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// CP1252's punctuation that texts use most: the euro sign, the ellipsis,
// quotes, the bullet, dashes, the trade mark sign. Latin-1 has C1 controls
// there, which no text holds.
bool isWindowsPunctuation(uint8_t byte) {
    return byte == 0x80 || byte == 0x85 || (byte >= 0x91 && byte <= 0x97) || byte == 0x99;
}

// The bytes CP1252 leaves undefined: a text with them is taken as Latin-1.
bool undefinedInWindows(uint8_t byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// Code page 437's lines and blocks, which frames and tables run in.
bool isBoxByte(uint8_t byte) {
    return byte >= 0xB0 && byte <= 0xDF;
}

struct Wide {
    const char* encoding;
    std::size_t unit;
};

// UTF-16 or UTF-32 by a byte order mark, or by the 00h bytes that ASCII in
// them has (every other byte, three in four); the encoding is null for any
// other text.
Wide wideEncoding(const uint8_t* bytes, std::size_t size) {
    const auto starts = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d, std::size_t length) {
        const uint8_t mark[] = {a, b, c, d};
        if (size < length) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] != mark[i]) {
                return false;
            }
        }
        return true;
    };
    if (starts(0xFF, 0xFE, 0x00, 0x00, 4) || starts(0x00, 0x00, 0xFE, 0xFF, 4)) {
        return {"UTF-32", 4};
    }
    if (starts(0xFF, 0xFE, 0, 0, 2) || starts(0xFE, 0xFF, 0, 0, 2)) {
        return {"UTF-16", 2};
    }
    const std::size_t judged = size / 4 * 4;
    if (judged < 8) {
        return {nullptr, 1};
    }
    std::size_t zeros[4] = {};
    for (std::size_t at = 0; at < judged; ++at) {
        zeros[at % 4] += bytes[at] == 0 ? 1u : 0u;
    }
    const std::size_t slots = judged / 4;
    const auto most = [&](std::size_t count) { return count * 10 >= slots * 9; };
    const auto few = [&](std::size_t count) { return count * 20 <= slots; };
    const auto many = [&](std::size_t count) { return count * 10 >= slots * 4; };
    if (most(zeros[2]) && most(zeros[3]) && few(zeros[0])) {
        return {"UTF-32LE", 4};
    }
    if (most(zeros[0]) && most(zeros[1]) && few(zeros[3])) {
        return {"UTF-32BE", 4};
    }
    if (many(zeros[1]) && many(zeros[3]) && few(zeros[0]) && few(zeros[2])) {
        return {"UTF-16LE", 2};
    }
    if (many(zeros[0]) && many(zeros[2]) && few(zeros[1]) && few(zeros[3])) {
        return {"UTF-16BE", 2};
    }
    return {nullptr, 1};
}

// The line bytes a frame's corners and joints stand beside.
bool isStraightLine(uint8_t byte) {
    return byte == 0xB3 || byte == 0xBA || byte == 0xC4 || byte == 0xCD;
}

// Letters that Latin-1 and CP1252 share with Turkish's code pages at other
// places (eth, y-acute, thorn: g-breve, dotless i, s-cedilla there): in a
// word, they leave the encoding in doubt.
bool isTurkishPlace(uint8_t byte) {
    return byte == 0xD0 || byte == 0xDD || byte == 0xDE || byte == 0xF0 || byte == 0xFD ||
           byte == 0xFE;
}

// ISO-2022-JP's escapes to its double-byte sets (a 7-bit text).
bool holdsShiftIn(const uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at + 2 < size; ++at) {
        if (bytes[at] == 0x1B && bytes[at + 1] == '$' &&
            (bytes[at + 2] == 'B' || bytes[at + 2] == '@')) {
            return true;
        }
    }
    return false;
}

} // namespace

// What the part of the text the reader shows holds.
struct PreparedFile::Judged {
    bool readable = true;
    bool beyondAscii = false;
    bool tab = false;
    bool whole = false;        // the text ends within the part shown
    bool lastLineEnded = true; // it ends in a line end (or an end-of-file mark after one)
    std::size_t malformed = 0; // pieces that are no UTF-8
    // Bytes from 80h by what they look like: letters of Latin-1 among ASCII
    // letters, CP1252's punctuation, code page 437's letters among ASCII
    // letters and its lines in runs, and bytes among bytes from 80h that are
    // neither (the letters of another script).
    std::size_t latin = 0;
    std::size_t windows = 0;
    bool windowsUndefined = false;
    std::size_t dos = 0;
    std::size_t other = 0;
    bool shifted = false; // ISO-2022-JP's escapes
    const char* wide = nullptr;
    std::size_t unit = 1;
    // A line of the prepared text wider than the window, and the column the
    // prepared text has reached on its last line.
    bool wideLine = false;
    std::size_t column = 0;

    bool utf8() const { return readable && wide == nullptr && !shifted && malformed == 0; }
    void advance(const uint8_t* prepared, std::size_t size) {
        for (std::size_t at = 0; at < size; ++at) {
            column = prepared[at] == '\r' || prepared[at] == '\n' ? 0 : column + 1;
            wideLine = wideLine || column > preparation::windowWidth;
        }
    }
};

// What a byte from 80h looks like among its neighbours: a letter of Latin-1
// among ASCII letters, CP1252's punctuation beside words, code page 437's
// letters among ASCII letters and its lines in frames, or a byte that points
// elsewhere: among other bytes from 80h that make no frame (another script's
// words), or a sign of Latin-1 inside a word (another Latin code page's
// letter: l-stroke of CP1250 is Latin-1's superscript three).
void PreparedFile::weigh(uint8_t byte, uint8_t before, uint8_t after, Judged& judged) {
    const bool inWord = isAsciiLetter(before) || isAsciiLetter(after);
    const bool betweenLetters = isAsciiLetter(before) && isAsciiLetter(after);
    const bool amongHigh = before >= 0x80 && after >= 0x80;
    const bool frame =
        isBoxByte(byte) && (before == byte || after == byte || isStraightLine(before) ||
                            isStraightLine(after) || (before < 0x80 && after < 0x80 && !inWord));
    judged.windowsUndefined = judged.windowsUndefined || undefinedInWindows(byte);
    if (byte == 0xA0) {
        // Latin-1's no-break space, or code page 437's a-acute in a word.
        judged.dos += betweenLetters ? 1u : 0u;
        return;
    }
    if (isWindowsPunctuation(byte) && (!betweenLetters || byte == 0x92)) {
        ++judged.windows; // CP1252's quotes and dashes beside words (and its apostrophe)
        return;
    }
    if (frame) {
        ++judged.dos;
        return;
    }
    if (amongHigh) {
        ++judged.other;
        return;
    }
    if (byte >= 0xA0 && byte <= 0xBF && betweenLetters) {
        ++judged.other;
    } else if (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7 && inWord) {
        ++(isTurkishPlace(byte) ? judged.other : judged.latin);
    }
    if (byte <= 0xA5 && inWord) {
        ++judged.dos;
    }
}

namespace {

void countMalformed(void* context, const preparation::Event& event) {
    if (event.kind == preparation::Event::Kind::Malformed) {
        ++*static_cast<std::size_t*>(context);
    }
}

} // namespace

PreparedFile::PreparedFile() : preparer_(readerOptions(), nullptr, nullptr) {}

PreparedFile::~PreparedFile() {
    if (converter_ != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter_);
    }
}

bool PreparedFile::judge(int descriptor, Judged& judged) {
    preparation::Preparer judging(readerOptions(), countMalformed, &judged.malformed);
    std::size_t shown = 0;
    std::size_t waiting = 0;
    bool ended = false;
    uint8_t last = '\n';
    bool first = true;
    while (shown < shownBytes) {
        if (!ended) {
            const ssize_t got = readSome(descriptor, buffer_ + waiting, bufferSize - waiting);
            if (got < 0) {
                return false;
            }
            ended = got == 0;
            waiting += static_cast<std::size_t>(got);
        }
        if (first) {
            const Wide wide = wideEncoding(buffer_, waiting);
            judged.wide = wide.encoding;
            judged.unit = wide.unit;
            first = false;
            if (judged.wide != nullptr) {
                return true;
            }
        }
        preparation::OutputBuffer out{scratch_, sizeof scratch_};
        std::size_t taken = judging.prepare(buffer_, waiting, ended, out);
        if (taken == 0 && !out.full && waiting == bufferSize) {
            taken = judging.prepare(buffer_, waiting, true, out);
        }
        shown += out.size;
        judged.advance(scratch_, out.size);
        for (std::size_t at = 0; at < taken; ++at) {
            const uint8_t byte = buffer_[at];
            judged.tab = judged.tab || byte == '\t';
            if (byte != 0x1A && byte != 0) {
                last = byte;
            }
            if (byte < 0x80) {
                continue;
            }
            judged.beyondAscii = true;
            const uint8_t before = at > 0 ? buffer_[at - 1] : ' ';
            const uint8_t after = at + 1 < waiting ? buffer_[at + 1] : ' ';
            weigh(byte, before, after, judged);
        }
        judged.shifted = judged.shifted || holdsShiftIn(buffer_, taken);
        for (std::size_t i = taken; i < waiting; ++i) {
            buffer_[i - taken] = buffer_[i];
        }
        waiting -= taken;
        if (ended && waiting == 0) {
            judged.whole = true;
            break;
        }
        if (taken == 0 && !out.full && ended) {
            break;
        }
    }
    judged.lastLineEnded = !judged.whole || last == '\n' || last == '\r';
    return true;
}

PreparedFile::Reading PreparedFile::decide(const Judged& judged) {
    if (judged.wide != nullptr) {
        unitSize_ = judged.unit;
        return openConverter(judged.wide) ? Reading::Converted : Reading::Undetermined;
    }
    if (judged.shifted) {
        return openConverter("ISO-2022-JP") ? Reading::Converted : Reading::Undetermined;
    }
    if (judged.malformed == 0) {
        const bool prepare = judged.beyondAscii || judged.tab || !judged.lastLineEnded;
        return prepare ? Reading::Utf8 : Reading::AsItStands;
    }
    // Not UTF-8: Latin-1 or CP1252 when its letters sit among ASCII ones far
    // more than code page 437's do, code page 437 when its letters and lines
    // do; a text whose bytes from 80h stand among each other (another script's
    // words) is none the reader can tell.
    const std::size_t windowsLike = judged.latin + judged.windows;
    if (judged.other * 4 > windowsLike + judged.dos + judged.other) {
        return Reading::Undetermined;
    }
    if (windowsLike > 2 * judged.dos) {
        const char* encoding =
            judged.windows > 0 && !judged.windowsUndefined ? "CP1252" : "ISO-8859-1";
        return openConverter(encoding) ? Reading::Converted : Reading::Undetermined;
    }
    if (judged.dos == 0) {
        return Reading::Undetermined;
    }
    return judged.tab || !judged.lastLineEnded ? Reading::CodePage437 : Reading::AsItStands;
}

bool PreparedFile::openConverter(const char* encoding) {
    if (converter_ != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter_);
    }
    converter_ = iconv_open("UTF-8", encoding);
    encoding_ = encoding;
    return converter_ != reinterpret_cast<iconv_t>(-1);
}

bool PreparedFile::begin(int descriptor, bool markdown) {
    Judged judged;
    judged.readable = judge(descriptor, judged);
    if (lseek(descriptor, 0, SEEK_SET) != 0) {
        return false;
    }
    reading_ = judged.readable ? decide(judged) : Reading::AsItStands;
    // A UTF-8 text (ASCII among them) is laid out for the window first when
    // it is Markdown or has a line wider than the window; from memory, and
    // when it can't be, prepared as it stands.
    const bool layOut = judged.utf8() && (markdown || judged.wideLine);
    if (layOut) {
        reading_ = Reading::Utf8;
    }
    const preparation::Coding from =
        reading_ == Reading::CodePage437 ? preparation::Coding::Cp437 : preparation::Coding::Utf8;
    preparer_ = preparation::Preparer(readerOptions(from), nullptr, nullptr);
    sourceEnded_ = false;
    finished_ = false;
    waiting_ = 0;
    spillAt_ = 0;
    spillSize_ = 0;
    rawEnded_ = false;
    rawWaiting_ = 0;
    laidOut_.release();
    if (layOut && !laidOut_.load(descriptor, markdown) && lseek(descriptor, 0, SEEK_SET) != 0) {
        return false;
    }
    return reading_ != Reading::AsItStands && reading_ != Reading::Undetermined;
}

// The file's bytes through iconv into the buffer: a byte it can't convert
// (with the rest of its code unit) becomes U+FFFD, and a character cut by
// the end of the file is left out.
bool PreparedFile::fillConverted(int descriptor) {
    while (!sourceEnded_ && waiting_ + sizeof replacementCharacter <= bufferSize) {
        if (!rawEnded_ && rawWaiting_ < bufferSize) {
            const ssize_t got = readSome(descriptor, raw_ + rawWaiting_, bufferSize - rawWaiting_);
            if (got < 0) {
                return false;
            }
            rawEnded_ = got == 0;
            rawWaiting_ += static_cast<std::size_t>(got);
        }
        char* in = reinterpret_cast<char*>(raw_);
        std::size_t inLeft = rawWaiting_;
        char* out = reinterpret_cast<char*>(buffer_ + waiting_);
        std::size_t outLeft = bufferSize - waiting_;
        const std::size_t done = iconv(converter_, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        waiting_ = bufferSize - outLeft;
        std::size_t used = rawWaiting_ - inLeft;
        if (done == static_cast<std::size_t>(-1) && error == EILSEQ &&
            waiting_ + sizeof replacementCharacter <= bufferSize) {
            for (const uint8_t byte : replacementCharacter) {
                buffer_[waiting_++] = byte;
            }
            used += unitSize_ < inLeft ? unitSize_ : inLeft;
        }
        for (std::size_t i = used; i < rawWaiting_; ++i) {
            raw_[i - used] = raw_[i];
        }
        rawWaiting_ -= used;
        const bool stuck = used == 0 && (rawEnded_ || rawWaiting_ == bufferSize);
        if (rawEnded_ && (rawWaiting_ == 0 || stuck)) {
            sourceEnded_ = true; // what is left is a character the file cuts
        } else if (stuck || (done == static_cast<std::size_t>(-1) && error == E2BIG)) {
            break;
        }
    }
    return true;
}

bool PreparedFile::fill(int descriptor) {
    if (laidOut_.loaded()) {
        waiting_ += laidOut_.take(buffer_ + waiting_, bufferSize - waiting_);
        sourceEnded_ = laidOut_.ended();
        return true;
    }
    if (reading_ == Reading::Converted) {
        return fillConverted(descriptor);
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

bool PreparedFile::produce(int descriptor, preparation::OutputBuffer& out) {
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
        preparation::OutputBuffer out{into + size, count - size};
        if (!produce(descriptor, out)) {
            return false;
        }
        size += out.size;
        if (out.full) {
            preparation::OutputBuffer spill{spill_, sizeof spill_};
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
