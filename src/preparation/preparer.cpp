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

} // namespace

std::size_t Preparer::prepare(const uint8_t* source, std::size_t size, bool ends, Output& out) {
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

bool Preparer::finish(Output& out) {
    if (position_.column == 1) {
        return true;
    }
    if (!fits(out, sizeof lineEnd)) {
        out.full = true;
        return false;
    }
    emitShown(out, lineEnd, sizeof lineEnd);
    ++position_.line;
    position_.column = 1;
    outputColumn_ = 0;
    return true;
}

Preparer::Step Preparer::step(const uint8_t* source, std::size_t size, bool ends, std::size_t& at,
                              Output& out) {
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
        emitShown(out, lineEnd, sizeof lineEnd);
        ++position_.line;
        position_.column = 1;
        outputColumn_ = 0;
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
                                       std::size_t& at, Output& out) {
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

Preparer::Step Preparer::showCharacter(char32_t point, Output& out) {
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

Preparer::Step Preparer::folded(Event event, Output& out) {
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

Preparer::Step Preparer::unshowable(Event event, Output& out) {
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

bool Preparer::fits(const Output& out, std::size_t count) const {
    return out.capacity - out.size >= count;
}

void Preparer::emitShown(Output& out, const uint8_t* bytes, std::size_t count) {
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
