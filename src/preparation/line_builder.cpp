// The line being built is kept whole until it ends or a word passes the
// width; then the text up to the last place to break goes out and the word
// after it starts the next line. Columns are counted as the window will show
// the text once folded, so a line that fits here fits there.
#include "preparation/line_builder.h"

#include "pc/cp437.h"
#include "preparation/folds.h"
#include "preparation/utf8.h"

namespace preparation {
namespace {

constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t firstShownByte = 0x20;
constexpr uint8_t spaceByte = ' ';

bool isBlank(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

} // namespace

std::size_t columnsOf(char32_t point) {
    if (point < firstShownByte) {
        return 0;
    }
    const int glyph = pc::unicodeToCp437(point);
    if (glyph >= firstShownByte) {
        return 1;
    }
    const Fold fold = glyph > 0 ? controlGlyphFold(static_cast<uint8_t>(glyph)) : foldOf(point);
    return fold.found ? fold.length : 1; // an unshowable character: its replacement
}

std::size_t columnsOfByte(uint8_t code) {
    if (code >= firstShownByte) {
        return 1;
    }
    const Fold fold = controlGlyphFold(code);
    return fold.found ? fold.length : 0;
}

Character characterAt(Coding from, const uint8_t* bytes, std::size_t size, std::size_t at) {
    Character character;
    if (from == Coding::Cp437 || bytes[at] < 0x80) {
        character.point = bytes[at];
        character.columns = from == Coding::Cp437 ? columnsOfByte(bytes[at]) : columnsOf(bytes[at]);
        return character;
    }
    const Utf8Step step = decodeUtf8(bytes, size, at);
    character.length = step.length;
    character.point = step.valid ? step.point : 0xFFFD;
    character.columns = step.valid ? columnsOf(step.point) : 1;
    return character;
}

std::size_t columnsOfText(const LayoutOptions& options, Span bytes, std::size_t start) {
    std::size_t column = start;
    for (std::size_t at = 0; at < bytes.size;) {
        if (bytes.bytes[at] == '\t') {
            column += options.tabSize - column % options.tabSize;
            ++at;
            continue;
        }
        const Character character = characterAt(options.from, bytes.bytes, bytes.size, at);
        column += character.columns;
        at += character.length;
    }
    return column - start;
}

void LineBuilder::setPrefix(Span first, Span rest) {
    first_ = first;
    rest_ = rest;
    firstUsed_ = false;
}

void LineBuilder::begin() {
    if (open_) {
        return;
    }
    size_ = 0;
    columns_ = 0;
    addPrefix(firstUsed_ ? rest_ : first_);
    firstUsed_ = true;
    prefixSize_ = size_;
    open_ = true;
    pendingSpace_ = false;
    breakAt_ = 0;
    wordAt_ = 0;
}

void LineBuilder::addPrefix(Span prefix) {
    // At most half the line, so that text always has room after it.
    for (std::size_t at = 0; at < prefix.size && size_ < lineCapacity / 2; ++at) {
        line_[size_++] = prefix.bytes[at];
    }
    columns_ = columnsOfText(options_, {line_, size_});
}

void LineBuilder::add(const uint8_t* bytes, std::size_t length, std::size_t columns) {
    for (std::size_t i = 0; i < length; ++i) {
        line_[size_++] = bytes[i];
    }
    columns_ += columns;
}

void LineBuilder::text(const char* characters) {
    std::size_t size = 0;
    while (characters[size] != '\0') {
        ++size;
    }
    text(reinterpret_cast<const uint8_t*>(characters), size);
}

void LineBuilder::space() {
    pendingSpace_ = true;
}

void LineBuilder::text(const uint8_t* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        if (isBlank(bytes[at])) {
            space();
            ++at;
            continue;
        }
        const Character character = characterAt(options_.from, bytes, size, at);
        begin();
        if (pendingSpace_ && size_ > prefixSize_) {
            breakAt_ = size_;
            add(&spaceByte, 1, 1);
            wordAt_ = size_;
        }
        pendingSpace_ = false;
        if (columns_ + character.columns > options_.width && wordAt_ != 0) {
            wrap();
        }
        const bool pastReach = columns_ + character.columns > options_.reach;
        const bool noRoom = size_ + character.length > lineCapacity;
        if ((pastReach || noRoom) && size_ > prefixSize_) {
            emit(size_);
            ++broken_;
            open_ = false;
            begin();
        }
        add(bytes + at, character.length, character.columns);
        at += character.length;
    }
}

// The word after the last place to break goes to a line of its own.
void LineBuilder::wrap() {
    uint8_t word[lineCapacity];
    const std::size_t length = size_ - wordAt_;
    for (std::size_t i = 0; i < length; ++i) {
        word[i] = line_[wordAt_ + i];
    }
    emit(breakAt_);
    open_ = false;
    begin();
    const std::size_t fits = length < lineCapacity - size_ ? length : lineCapacity - size_;
    const std::size_t start = columns_;
    add(word, fits, 0);
    columns_ = start + columnsOfText(options_, {word, fits}, start);
}

void LineBuilder::lineBreak() {
    begin();
    emit(size_);
    open_ = false;
}

void LineBuilder::endLine() {
    if (open_) {
        emit(size_);
        open_ = false;
    }
}

void LineBuilder::verbatim(Span bytes) {
    endLine();
    begin();
    std::size_t lastSpace = 0;
    for (std::size_t at = 0; at < bytes.size;) {
        std::size_t length = 1;
        std::size_t columns = 0;
        if (bytes.bytes[at] == '\t') {
            columns = options_.tabSize - columns_ % options_.tabSize;
        } else {
            const Character character = characterAt(options_.from, bytes.bytes, bytes.size, at);
            length = character.length;
            columns = character.columns;
        }
        const bool pastReach = columns_ + columns > options_.reach;
        if ((pastReach || size_ + length > lineCapacity) && size_ > prefixSize_) {
            // At the last space, when there is one and no tab follows it (a
            // tab moved to the line's start could take more columns); the
            // words after it go on.
            bool tabAfter = false;
            for (std::size_t i = lastSpace; i < size_; ++i) {
                tabAfter = tabAfter || line_[i] == '\t';
            }
            const bool atSpace = lastSpace > prefixSize_ && !tabAfter;
            breakAt_ = atSpace ? lastSpace : size_;
            wordAt_ = atSpace ? lastSpace + 1 : size_;
            wrap();
            lastSpace = 0;
            ++broken_;
            if (bytes.bytes[at] == '\t') {
                columns = options_.tabSize - columns_ % options_.tabSize;
            }
            // The words carried over may take more columns where their
            // tabs now fall: then the line ends before this character.
            if (columns_ + columns > options_.reach && size_ > prefixSize_) {
                emit(size_);
                open_ = false;
                begin();
                if (bytes.bytes[at] == '\t') {
                    columns = options_.tabSize - columns_ % options_.tabSize;
                }
            }
        }
        lastSpace = bytes.bytes[at] == ' ' ? size_ : lastSpace;
        add(bytes.bytes + at, length, columns);
        at += length;
    }
    endLine();
}

void LineBuilder::blankLine() {
    endLine();
    begin();
    emit(size_);
    open_ = false;
}

void LineBuilder::emit(std::size_t end) {
    while (end > 0 && line_[end - 1] == ' ') {
        --end;
    }
    write(line_, end);
    write(&lineFeed, 1);
    ++lines_;
    const std::size_t columns = columnsOfText(options_, {line_, end});
    widest_ = columns > widest_ ? columns : widest_;
}

void LineBuilder::write(const uint8_t* bytes, std::size_t count) {
    if (out_.full || out_.capacity - out_.size < count) {
        out_.full = true;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out_.bytes[out_.size++] = bytes[i];
    }
}

} // namespace preparation
