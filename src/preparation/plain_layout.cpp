// The text is read a paragraph (lines between blank lines) at a time. A
// paragraph with no line wider than the window is copied byte for byte.
// Otherwise it is split into runs of lines that were wrapped together: a
// preformatted line stands alone, a list item starts a run, a line whose
// indentation differs ends one, and so does a line that ended short where the
// next word would have fitted (a break its writer chose). A run with a line
// wider than the window is wrapped again; the others are copied.
#include "preparation/plain_layout.h"

namespace preparation {
namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr std::size_t minimumText = 20; // columns a wrapped line keeps for its text

struct Line {
    std::size_t start = 0;
    std::size_t end = 0;  // before its line end
    std::size_t next = 0; // after its line end
};

Line lineAt(const uint8_t* source, std::size_t size, std::size_t at) {
    Line line{at, at, at};
    while (line.end < size && source[line.end] != lineFeed && source[line.end] != carriageReturn) {
        ++line.end;
    }
    line.next = line.end;
    if (line.next < size && source[line.next] == carriageReturn) {
        ++line.next;
    }
    if (line.next < size && source[line.next] == lineFeed &&
        (line.next == line.end || source[line.end] == carriageReturn)) {
        ++line.next;
    }
    return line;
}

// What the layout needs to know of a line.
struct Facts {
    std::size_t columns = 0;
    std::size_t indentEnd = 0;     // bytes of leading blanks
    std::size_t indentColumns = 0; // their columns
    std::size_t textAt = 0;        // after the indentation and a list item's marker
    std::size_t textColumn = 0;
    std::size_t firstWordColumns = 0;
    bool blank = true;
    bool item = false;
    bool preformatted = false;
};

bool isAsciiDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

bool isAsciiLetter(uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool isAsciiPunctuation(char32_t point) {
    return point > ' ' && point < 0x7F && !isAsciiDigit(static_cast<uint8_t>(point)) &&
           !isAsciiLetter(static_cast<uint8_t>(point));
}

// Box drawing, block elements and shades: in Unicode, and as code page 437
// bytes B0h-DFh.
bool isLineDrawing(Coding from, char32_t point) {
    return from == Coding::Cp437 ? point >= 0xB0 && point <= 0xDF
                                 : point >= 0x2500 && point <= 0x259F;
}

// The length of a list item's marker at `at` ("-", "*", "+", a bullet, "12.",
// "3)", "(a)", "b)"), followed by a space; 0 when there is none.
std::size_t markerLength(const uint8_t* bytes, std::size_t end, std::size_t at) {
    auto spaceAt = [&](std::size_t after) { return after < end && bytes[after] == ' '; };
    const uint8_t first = bytes[at];
    if ((first == '-' || first == '*' || first == '+') && spaceAt(at + 1)) {
        return 1;
    }
    // U+2022 and U+2219, bullets a UTF-8 text may use.
    if (end - at >= 4 && first == 0xE2 &&
        ((bytes[at + 1] == 0x80 && bytes[at + 2] == 0xA2) ||
         (bytes[at + 1] == 0x88 && bytes[at + 2] == 0x99)) &&
        bytes[at + 3] == ' ') {
        return 3;
    }
    std::size_t digits = 0;
    while (at + digits < end && digits < 4 && isAsciiDigit(bytes[at + digits])) {
        ++digits;
    }
    if (digits > 0 && digits < 4 && at + digits < end &&
        (bytes[at + digits] == '.' || bytes[at + digits] == ')') && spaceAt(at + digits + 1)) {
        return digits + 1;
    }
    if (isAsciiLetter(first) && at + 1 < end && bytes[at + 1] == ')' && spaceAt(at + 2)) {
        return 2;
    }
    if (first == '(' && end - at >= 4 &&
        (isAsciiDigit(bytes[at + 1]) || isAsciiLetter(bytes[at + 1])) && bytes[at + 2] == ')' &&
        spaceAt(at + 3)) {
        return 3;
    }
    return 0;
}

// The length of the marks of quoted mail (">", "> >", ">>") or of a comment
// ("#", "##", followed by a space) at `at`; 0 for none. Such lines are left
// as they stand: wrapped, their marks would have to be repeated, and the
// layout adds no character.
std::size_t quoteLength(const uint8_t* bytes, std::size_t end, std::size_t at) {
    std::size_t length = 0;
    if (bytes[at] == '>') {
        for (std::size_t i = 0; at + i < end && (bytes[at + i] == '>' || bytes[at + i] == ' ');
             ++i) {
            length = bytes[at + i] == '>' ? i + 1 : length;
        }
        return length;
    }
    while (at + length < end && bytes[at + length] == '#') {
        ++length;
    }
    return length != 0 && at + length < end && bytes[at + length] == ' ' ? length : 0;
}

// A line that starts or ends the way code and tables do.
bool looksLikeCode(const uint8_t* bytes, std::size_t textAt, std::size_t lastShown) {
    const uint8_t first = bytes[textAt];
    const uint8_t last = bytes[lastShown];
    const bool prompt =
        (first == '$' || first == '%') && lastShown > textAt && bytes[textAt + 1] == ' ';
    return first == '|' || prompt || last == '{' || last == '}' || last == '\\';
}

Facts examine(const uint8_t* source, const Line& line, const LayoutOptions& options) {
    Facts facts;
    std::size_t at = line.start;
    while (at < line.end && (source[at] == ' ' || source[at] == '\t')) {
        facts.indentColumns +=
            source[at] == '\t' ? options.tabSize - facts.indentColumns % options.tabSize : 1;
        ++at;
    }
    facts.indentEnd = at;
    facts.textAt = at;
    facts.columns = facts.indentColumns;
    if (at == line.end) {
        return facts;
    }
    facts.blank = false;
    const bool quote = quoteLength(source, line.end, at) != 0;
    const std::size_t marker = markerLength(source, line.end, at);
    std::size_t letters = 0;
    std::size_t signs = 0;
    std::size_t spaces = 0;
    char32_t beforeSpaces = 0;
    std::size_t lastShown = at;
    bool inFirstWord = true;
    while (at < line.end) {
        const uint8_t byte = source[at];
        if (byte == '\t') {
            facts.preformatted = true; // a column gap
            facts.columns += options.tabSize - facts.columns % options.tabSize;
            ++at;
            continue;
        }
        if (byte == ' ') {
            ++spaces;
            ++facts.columns;
            ++at;
            inFirstWord = false;
            continue;
        }
        const bool sentenceGap = spaces == 2 && (beforeSpaces == '.' || beforeSpaces == '!' ||
                                                 beforeSpaces == '?' || beforeSpaces == ':');
        if (spaces >= 3 || (spaces == 2 && !sentenceGap)) {
            facts.preformatted = true;
        }
        spaces = 0;
        const Character character = characterAt(options.from, source, line.end, at);
        if (character.point < 0x20 || isLineDrawing(options.from, character.point)) {
            facts.preformatted = true; // a control or a box
        }
        if (isAsciiPunctuation(character.point)) {
            ++signs;
        } else {
            ++letters;
        }
        if (inFirstWord) {
            facts.firstWordColumns += character.columns;
        }
        beforeSpaces = character.point;
        lastShown = at;
        facts.columns += character.columns;
        at += character.length;
        if (marker != 0 && at == facts.indentEnd + marker) {
            // The marker and the spaces after it hang the item's text.
            std::size_t text = at;
            while (text < line.end && source[text] == ' ') {
                ++text;
            }
            if (text < line.end) {
                facts.item = true;
                facts.textAt = text;
                facts.columns += text - at;
                facts.textColumn = facts.columns;
                facts.firstWordColumns = 0;
                at = text;
                letters = 0;
                signs = 0;
            }
        }
    }
    if (!facts.item) {
        facts.textColumn = facts.indentColumns;
    }
    // Text that starts near the window's edge can't be wrapped within it.
    const bool farIn = facts.textColumn + minimumText > options.width;
    facts.preformatted = facts.preformatted || signs > letters || farIn || quote ||
                         looksLikeCode(source, facts.textAt, lastShown);
    return facts;
}

// Writes bytes of the source as they stand.
bool copy(const uint8_t* source, std::size_t from, std::size_t to, OutputBuffer& out) {
    if (out.full || out.capacity - out.size < to - from) {
        out.full = true;
        return false;
    }
    for (std::size_t at = from; at < to; ++at) {
        out.bytes[out.size++] = source[at];
    }
    return true;
}

// A run of spaces as long as the shift reaches: the hang of a list item
// whose text has no second line to take its indentation from.
struct Spaces {
    uint8_t bytes[shiftReach];
    constexpr Spaces() : bytes{} {
        for (uint8_t& byte : bytes) {
            byte = ' ';
        }
    }
};
constexpr Spaces spaces;

class PlainLayout {
  public:
    PlainLayout(const uint8_t* source, std::size_t size, const LayoutOptions& options,
                OutputBuffer& out, LayoutReport& report, BrokenLineListener listener, void* context)
        : source_(source), size_(size), options_(options), out_(out), report_(report),
          listener_(listener), context_(context), builder_(options, out) {}

    bool run();

  private:
    std::size_t paragraph(std::size_t at);
    std::size_t run(std::size_t at, std::size_t end, std::size_t widest);
    bool continues(const Facts& unit, const Facts& previous, const Facts& next, std::size_t widest,
                   bool second) const;
    void wrap(std::size_t at, std::size_t end, const Facts& first);
    void preformatted(const Line& line, const Facts& facts);
    void tellBroken(std::size_t before, std::size_t columns);

    const uint8_t* source_;
    std::size_t size_;
    LayoutOptions options_;
    OutputBuffer& out_;
    LayoutReport& report_;
    BrokenLineListener listener_;
    void* context_;
    LineBuilder builder_;
    std::size_t lineNumber_ = 1;
};

bool PlainLayout::run() {
    std::size_t at = 0;
    while (at < size_ && !out_.full) {
        const Line line = lineAt(source_, size_, at);
        const Facts facts = examine(source_, line, options_);
        if (facts.blank) {
            // Blanks past the reach (tabs, mostly) are left out, the line end kept.
            const bool pastReach = facts.columns > options_.reach;
            copy(source_, pastReach ? line.end : line.start, line.next, out_);
            ++lineNumber_;
            at = line.next;
            continue;
        }
        at = paragraph(at);
    }
    report_.brokenLines = builder_.brokenLines();
    return !out_.full;
}

// The lines from `at` to the next blank line; returns where it ends.
std::size_t PlainLayout::paragraph(std::size_t at) {
    std::size_t end = at;
    std::size_t widest = 0; // of the lines that may be wrapped
    bool wide = false;
    while (end < size_) {
        const Line line = lineAt(source_, size_, end);
        const Facts facts = examine(source_, line, options_);
        if (facts.blank) {
            break;
        }
        wide = wide || facts.columns > options_.width;
        widest = !facts.preformatted && facts.columns > widest ? facts.columns : widest;
        end = line.next;
    }
    if (!wide) {
        for (std::size_t p = at; p < end; p = lineAt(source_, size_, p).next) {
            ++lineNumber_;
        }
        copy(source_, at, end, out_);
        return end;
    }
    while (at < end && !out_.full) {
        at = run(at, end, widest);
    }
    return end;
}

// Whether `next` goes on the run that `unit` began and `previous` ended.
bool PlainLayout::continues(const Facts& unit, const Facts& previous, const Facts& next,
                            std::size_t widest, bool second) const {
    if (next.blank || next.preformatted || next.item) {
        return false;
    }
    // The next word would have fitted: the writer ended the line there.
    if (previous.columns + 1 + next.firstWordColumns <= widest) {
        return false;
    }
    if (!second) {
        return true; // the indentation is checked against the run's second line
    }
    if (unit.item) {
        return next.indentColumns > unit.indentColumns && next.indentColumns <= unit.textColumn;
    }
    return next.indentColumns <= unit.indentColumns;
}

// One run of lines from `at`, wrapped again when one is wider than the
// window; returns where it ends.
std::size_t PlainLayout::run(std::size_t at, std::size_t end, std::size_t widest) {
    const Line line = lineAt(source_, size_, at);
    const Facts first = examine(source_, line, options_);
    if (first.preformatted) {
        preformatted(line, first);
        return line.next;
    }
    bool wide = first.columns > options_.width;
    std::size_t next = line.next;
    std::size_t lines = 1;
    Facts previous = first;
    std::size_t continuation = first.textColumn;
    while (next < end) {
        const Line following = lineAt(source_, size_, next);
        const Facts facts = examine(source_, following, options_);
        if (!continues(first, previous, facts, widest, lines == 1) ||
            (lines > 1 && facts.indentColumns != continuation)) {
            break;
        }
        continuation = facts.indentColumns;
        wide = wide || facts.columns > options_.width;
        previous = facts;
        next = following.next;
        ++lines;
    }
    if (!wide) {
        copy(source_, at, next, out_);
        lineNumber_ += lines;
        return next;
    }
    wrap(at, next, first);
    return next;
}

// Wraps the run of lines from `at` to `end`, `first` the facts of its first.
void PlainLayout::wrap(std::size_t at, std::size_t end, const Facts& first) {
    const Line line = lineAt(source_, size_, at);
    const Span firstPrefix{source_ + line.start, first.textAt - line.start};
    Span rest{source_ + line.start, first.indentEnd - line.start};
    if (line.next < end) {
        const Line second = lineAt(source_, size_, line.next);
        rest = {source_ + second.start,
                examine(source_, second, options_).indentEnd - second.start};
    } else if (first.item) {
        const std::size_t hang =
            first.textColumn < sizeof spaces.bytes ? first.textColumn : sizeof spaces.bytes;
        rest = {spaces.bytes, hang};
    }
    builder_.setPrefix(firstPrefix, rest);
    for (std::size_t p = at; p < end;) {
        const Line each = lineAt(source_, size_, p);
        const Facts facts = examine(source_, each, options_);
        const std::size_t before = builder_.brokenLines();
        builder_.space();
        builder_.text(source_ + facts.textAt, each.end - facts.textAt);
        report_.wrappedLines += facts.columns > options_.width ? 1 : 0;
        tellBroken(before, facts.columns);
        ++lineNumber_;
        p = each.next;
    }
    builder_.endLine();
}

// A line that is never joined or wrapped: as it stands, unless it passes the
// reach, where it is broken.
void PlainLayout::preformatted(const Line& line, const Facts& facts) {
    if (facts.columns <= options_.reach) {
        copy(source_, line.start, line.next, out_);
    } else {
        const std::size_t before = builder_.brokenLines();
        builder_.setPrefix({}, {});
        builder_.verbatim({source_ + line.start, line.end - line.start});
        tellBroken(before, facts.columns);
    }
    ++lineNumber_;
}

void PlainLayout::tellBroken(std::size_t before, std::size_t columns) {
    if (builder_.brokenLines() != before && listener_ != nullptr) {
        listener_(context_, lineNumber_, columns);
    }
}

} // namespace

bool layOutPlain(const uint8_t* source, std::size_t size, const LayoutOptions& options,
                 OutputBuffer& out, LayoutReport& report, BrokenLineListener listener,
                 void* context) {
    PlainLayout layout(source, size, options, out, report, listener, context);
    return layout.run();
}

std::size_t widestLine(const uint8_t* source, std::size_t size, const LayoutOptions& options) {
    std::size_t widest = 0;
    for (std::size_t at = 0; at < size;) {
        const Line line = lineAt(source, size, at);
        const std::size_t columns =
            columnsOfText(options, {source + line.start, line.end - line.start});
        widest = columns > widest ? columns : widest;
        at = line.next;
    }
    return widest;
}

} // namespace preparation
