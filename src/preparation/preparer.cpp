// One character at a time: each step takes a whole character (a line end, a
// tab, a UTF-8 sequence, a letter with its combining mark) and writes all of
// its bytes or none, so a full output or a piece that ends too soon leaves
// nothing half done and the next call goes on where this one stopped.
#include "preparation/preparer.h"

#include "pc/cp437.h"
#include "preparation/utf8.h"

namespace preparation {
namespace {

constexpr uint8_t tab = 0x09;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t formFeed = 0x0C;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t endOfFileMark = 0x1A;
constexpr uint8_t firstShownByte = 0x20; // the window drops every byte below it
constexpr uint8_t lineEnd[] = {carriageReturn, lineFeed};
constexpr uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The end-of-file mark ends the text when only more marks or 00h (the padding
// of a file written in whole records) follow it.
bool onlyPaddingFrom(const uint8_t* source, std::size_t size, std::size_t at) {
    for (; at < size; ++at) {
        if (source[at] != endOfFileMark && source[at] != 0) {
            return false;
        }
    }
    return true;
}

// The lead bytes of U+0300-U+036F, the combining marks a letter may take.
bool mayBeCombiningMark(uint8_t byte) {
    return byte == 0xCC || byte == 0xCD;
}

bool isAsciiLetter(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool isCombiningMark(char32_t point) {
    return point >= 0x0300 && point <= 0x036F;
}

uint8_t lowerCase(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte - 'A' + 'a') : byte;
}

bool isUpperCase(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z';
}

bool isLowerCase(uint8_t byte) {
    return byte >= 'a' && byte <= 'z';
}

// The letter after a Greek one, across the combining marks between them:
// a Greek letter (its reading in `fold`), anything else, or not known yet
// (the piece ends before it).
enum class Neighbour : uint8_t { Greek, Other, Unknown };

Neighbour nextLetter(const uint8_t* source, std::size_t size, bool ends, std::size_t at,
                     Fold& fold) {
    while (true) {
        if (at >= size) {
            return ends ? Neighbour::Other : Neighbour::Unknown;
        }
        if (source[at] < 0x80) {
            return Neighbour::Other;
        }
        const Utf8Step next = decodeUtf8(source, size, at);
        if (!next.valid) {
            return next.cut && !ends ? Neighbour::Unknown : Neighbour::Other;
        }
        if (!isCombiningMark(next.point)) {
            fold = greekInWordFold(next.point);
            return fold.found ? Neighbour::Greek : Neighbour::Other;
        }
        at += next.length;
    }
}

// A Greek diphthong's second letter, as UNGEGN reads it: upsilon after
// omicron is u, after alpha or epsilon v, or f before a voiceless consonant
// and at the end of a word.
bool voicelessStart(const Fold* next) {
    if (next == nullptr) {
        return true;
    }
    const uint8_t first = lowerCase(next->bytes[0]);
    return first == 't' || first == 'k' || first == 'x' || first == 'p' || first == 's' ||
           first == 'f' || first == 'c';
}

} // namespace

std::size_t Preparer::prepare(const uint8_t* source, std::size_t size, bool ends,
                              OutputBuffer& out) {
    std::size_t at = 0;
    if (!started_ && options_.from == Coding::Utf8) {
        std::size_t same = 0;
        while (same < size && same < sizeof byteOrderMark && source[same] == byteOrderMark[same]) {
            ++same;
        }
        if (same < sizeof byteOrderMark && same == size && !ends) {
            return 0; // too little to tell
        }
        if (same == sizeof byteOrderMark) {
            at = same;
            droppedByteOrderMark_ = true;
        }
    }
    started_ = started_ || at > 0 || size > 0 || ends;
    while (at < size) {
        const Step result = step(source, size, ends, at, out);
        if (result == Step::Full) {
            out.full = true;
            break;
        }
        if (result == Step::Wait) {
            break;
        }
    }
    return at;
}

// CR LF, and the next line's start: where a line feed or carriage return
// ends a line, and after a last line without one.
void Preparer::endLine(OutputBuffer& out) {
    emitShown(out, lineEnd, sizeof lineEnd);
    ++position_.line;
    position_.column = 1;
    outputColumn_ = 0;
}

bool Preparer::finish(OutputBuffer& out) {
    if (position_.column == 1) {
        return true;
    }
    if (!fits(out, sizeof lineEnd)) {
        out.full = true;
        return false;
    }
    endLine(out);
    return true;
}

Preparer::Step Preparer::step(const uint8_t* source, std::size_t size, bool ends, std::size_t& at,
                              OutputBuffer& out) {
    // What ends the Greek word before it, unless it is a Greek letter or a
    // mark: put back when the character is not done.
    greekBefore_ = lastGreek_;
    lastGreek_ = 0;
    const Step result = character(source, size, ends, at, out);
    if (result != Step::Done) {
        lastGreek_ = greekBefore_;
    }
    return result;
}

Preparer::Step Preparer::character(const uint8_t* source, std::size_t size, bool ends,
                                   std::size_t& at, OutputBuffer& out) {
    const uint8_t byte = source[at];
    if (byte == lineFeed || byte == carriageReturn) {
        if (byte == carriageReturn && at + 1 == size && !ends) {
            return Step::Wait; // a line feed may follow
        }
        if (!fits(out, sizeof lineEnd)) {
            return Step::Full;
        }
        const bool pair = byte == carriageReturn && at + 1 < size && source[at + 1] == lineFeed;
        at += pair ? 2 : 1;
        endLine(out);
        return Step::Done;
    }
    if (byte == tab) {
        const std::size_t spaces = options_.tabSize - outputColumn_ % options_.tabSize;
        if (!fits(out, spaces)) {
            return Step::Full;
        }
        for (std::size_t i = 0; i < spaces; ++i) {
            const uint8_t space = ' ';
            emitShown(out, &space, 1);
        }
        ++at;
        ++position_.column;
        return Step::Done;
    }
    if (byte == endOfFileMark && onlyPaddingFrom(source, size, at)) {
        if (!ends) {
            return Step::Wait;
        }
        at = size;
        droppedEndOfFileMark_ = true;
        return Step::Done;
    }
    if (byte < firstShownByte) {
        const bool glyph =
            options_.from == Coding::Cp437 && !options_.strict && byte != 0 && byte != formFeed;
        if (glyph) {
            Event event;
            event.point = pc::cp437ToUnicode(byte);
            event.code = byte;
            event.fold = controlGlyphFold(byte);
            const Step result = folded(event, out);
            at += result == Step::Done ? 1 : 0;
            return result;
        }
        if (!fits(out, 1)) {
            return Step::Full;
        }
        out.bytes[out.size++] = byte; // kept, and takes no column
        ++at;
        ++position_.column;
        return Step::Done;
    }
    if (options_.from == Coding::Cp437) {
        if (!fits(out, 1)) {
            return Step::Full;
        }
        emitShown(out, &byte, 1);
        ++at;
        ++position_.column;
        return Step::Done;
    }
    return utf8Character(source, size, ends, at, out);
}

Preparer::Step Preparer::utf8Character(const uint8_t* source, std::size_t size, bool ends,
                                       std::size_t& at, OutputBuffer& out) {
    const uint8_t byte = source[at];
    const bool markMayFollow =
        isAsciiLetter(byte) && (at + 1 < size ? mayBeCombiningMark(source[at + 1]) : !ends);
    if (markMayFollow) {
        if (at + 2 >= size && !ends) {
            return Step::Wait; // the mark may come with the next piece
        }
        const Utf8Step mark = decodeUtf8(source, size, at + 1);
        const uint8_t composed = mark.valid ? composedGlyph(byte, mark.point) : 0;
        if (composed != 0) {
            if (!fits(out, 1)) {
                return Step::Full;
            }
            emitShown(out, &composed, 1);
            at += 1 + mark.length;
            position_.column += 2;
            return Step::Done;
        }
    }
    const Utf8Step decoded = decodeUtf8(source, size, at);
    if (!decoded.valid && decoded.cut && !ends) {
        return Step::Wait;
    }
    if (decoded.valid && !options_.strict) {
        if (isCombiningMark(decoded.point)) {
            lastGreek_ = greekBefore_; // a mark on a Greek letter is inside its word
        }
        const Fold own = greekInWordFold(decoded.point);
        if (own.found) {
            Fold next;
            const Neighbour neighbour = nextLetter(source, size, ends, at + decoded.length, next);
            if (neighbour == Neighbour::Unknown) {
                return Step::Wait;
            }
            // A lone letter stays as the code page shows it (a formula's pi)
            // or its look-alike (beta as the sharp s); one that would only
            // become a Latin letter anyway (eta, a word of its own: "or")
            // is read as in a word.
            const Fold alone = foldOf(decoded.point);
            bool plainAlone = pc::unicodeToCp437(decoded.point) < firstShownByte && alone.found;
            for (uint8_t i = 0; plainAlone && i < alone.length; ++i) {
                plainAlone = alone.bytes[i] < 0x80;
            }
            if (greekBefore_ != 0 || neighbour == Neighbour::Greek || plainAlone) {
                const Step result = greekInWord(
                    decoded.point, own, neighbour == Neighbour::Greek ? &next : nullptr, out);
                at += result == Step::Done ? decoded.length : 0;
                return result;
            }
        }
    }
    Step result;
    if (!decoded.valid) {
        Event event;
        event.kind = Event::Kind::Malformed;
        event.bytes = source + at;
        event.length = decoded.length;
        event.cut = decoded.cut;
        result = unshowable(event, out);
    } else {
        result = showCharacter(decoded.point, out);
    }
    if (result == Step::Done) {
        at += decoded.length;
    }
    return result;
}

Preparer::Step Preparer::showCharacter(char32_t point, OutputBuffer& out) {
    const int glyph = pc::unicodeToCp437(point);
    if (glyph >= firstShownByte) {
        if (!fits(out, 1)) {
            return Step::Full;
        }
        const auto code = static_cast<uint8_t>(glyph);
        emitShown(out, &code, 1);
        ++position_.column;
        return Step::Done;
    }
    Event event;
    event.point = point;
    // A character below U+0020 is a control, handled before; a glyph below
    // 20h is one of the shapes the window drops.
    event.fold = glyph > 0 ? controlGlyphFold(static_cast<uint8_t>(glyph)) : foldOf(point);
    if (!event.fold.found || options_.strict) {
        event.kind = Event::Kind::Unshowable;
        event.fold = {};
        return unshowable(event, out);
    }
    return folded(event, out);
}

// A Greek letter inside a Greek word, in Latin letters: its own reading,
// with the few rules of UNGEGN that depend on its neighbours (the diphthongs
// with upsilon, gamma before gamma, xi or chi as n), and a capital read as
// two letters (chi, ch) in the case of the letters about it.
Preparer::Step Preparer::greekInWord(char32_t point, const Fold& own, const Fold* next,
                                     OutputBuffer& out) {
    uint8_t bytes[4] = {};
    const uint8_t length = own.length < sizeof bytes ? own.length : sizeof bytes;
    for (uint8_t i = 0; i < length; ++i) {
        bytes[i] = own.bytes[i];
    }
    const uint8_t before = lowerCase(greekBefore_);
    const uint8_t after = next != nullptr && next->length > 0 ? next->bytes[0] : 0;
    if (length == 1 && lowerCase(bytes[0]) == 'y' &&
        (before == 'o' || before == 'a' || before == 'e')) {
        const uint8_t read = before == 'o' ? 'u' : voicelessStart(next) ? 'f' : 'v';
        bytes[0] = isUpperCase(bytes[0]) ? static_cast<uint8_t>(read - 'a' + 'A') : read;
    } else if (length == 1 && lowerCase(bytes[0]) == 'g' &&
               (lowerCase(after) == 'g' || lowerCase(after) == 'x' || lowerCase(after) == 'c')) {
        bytes[0] = isUpperCase(bytes[0]) ? 'N' : 'n';
    }
    const bool lowerAbout = isLowerCase(after) || (after == 0 && isLowerCase(greekBefore_));
    if (length > 1 && isUpperCase(bytes[0]) && lowerAbout) {
        for (uint8_t i = 1; i < length; ++i) {
            bytes[i] = lowerCase(bytes[i]);
        }
    }
    Event event;
    event.point = point;
    event.fold = {bytes, length, true};
    const Step result = folded(event, out);
    lastGreek_ = result == Step::Done ? bytes[length - 1] : 0;
    return result;
}

Preparer::Step Preparer::folded(Event event, OutputBuffer& out) {
    if (!fits(out, event.fold.length)) {
        return Step::Full;
    }
    event.kind = Event::Kind::Folded;
    event.at = position_;
    emitShown(out, event.fold.bytes, event.fold.length);
    ++position_.column;
    tell(event);
    return Step::Done;
}

Preparer::Step Preparer::unshowable(Event event, OutputBuffer& out) {
    const std::size_t length = options_.replace ? options_.replacementLength : 0;
    if (!fits(out, length)) {
        return Step::Full;
    }
    event.at = position_;
    emitShown(out, options_.replacement, length);
    ++position_.column;
    tell(event);
    return Step::Done;
}

bool Preparer::fits(const OutputBuffer& out, std::size_t count) const {
    return out.capacity - out.size >= count;
}

void Preparer::emitShown(OutputBuffer& out, const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out.bytes[out.size++] = bytes[i];
    }
    outputColumn_ += count;
}

void Preparer::tell(const Event& event) const {
    if (listener_ != nullptr) {
        listener_(context_, event);
    }
}

} // namespace preparation
