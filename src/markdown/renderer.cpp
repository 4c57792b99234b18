// The parser's tree walked once, blocks by their own functions and inlines as
// text for the line builder; the links gathered on the way are listed after
// the text, before the tree is freed (the list holds the tree's addresses).
#include "markdown/renderer.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cstdlib>
#include <cstring>

#include "markdown/html_text.h"

namespace markdown {
namespace {

using preparation::Span;

// Writes a parsed Markdown tree as lines through a LineBuilder. Quotes and list items push levels,
// and startBlock joins those levels into the prefix of a block's first line and that of its later
// lines. Blank lines are owed rather than written: a finished block sets needBlank_, and
// separate() settles it when the next one starts, under the prefix left in rest_. Inline nodes go
// to target_, which starts as the builder. Links are numbered as they are met, so linkList must
// run after the whole tree has been walked.
Span spanOf(const char* text) {
    return {reinterpret_cast<const uint8_t*>(text), text != nullptr ? std::strlen(text) : 0};
}

// An extension's node types get their numbers when it is registered, so they can't be case labels
// and are told by name.
bool isType(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type != nullptr && std::strcmp(type, name) == 0;
}

// The text of a link, as far as `room` holds, to tell whether it is the
// address itself.
void linkText(cmark_node* node, char* into, std::size_t room, std::size_t& size) {
    // `size` runs on through the recursion, so nested emphasis adds to the same string. One byte
    // of `room` is kept for the terminator; longer text is cut.
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr;
         child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) {
            const char* literal = cmark_node_get_literal(child);
            const std::size_t length = std::strlen(literal);
            for (std::size_t i = 0; i < length && size + 1 < room; ++i) {
                into[size++] = literal[i];
            }
        } else {
            linkText(child, into, room, size);
        }
    }
    into[size] = '\0';
}

// An autolink, or a link whose text is its address (with or without the
// scheme): shown once, in the line.
bool textIsAddress(cmark_node* node, const char* url) {
    // Text is cut at 511 bytes, so a longer address doesn't compare equal and gets a number like
    // other links.
    char text[512];
    std::size_t size = 0;
    linkText(node, text, sizeof text, size);
    const char* schemes[] = {"", "mailto:", "http://", "https://"};
    for (const char* scheme : schemes) {
        const std::size_t length = std::strlen(scheme);
        if (std::strncmp(url, scheme, length) == 0 && std::strcmp(url + length, text) == 0) {
            return true;
        }
    }
    return false;
}

// The sink takes plain function pointers, so the builder travels as its context. These four
// functions need that context to be a LineBuilder.
void builderText(void* context, const uint8_t* bytes, std::size_t size) {
    static_cast<preparation::LineBuilder*>(context)->text(bytes, size);
}

void builderLineBreak(void* context) {
    static_cast<preparation::LineBuilder*>(context)->lineBreak();
}

void builderEndLine(void* context) {
    static_cast<preparation::LineBuilder*>(context)->endLine();
}

void builderSpace(void* context) {
    static_cast<preparation::LineBuilder*>(context)->space();
}

// Writes no terminator and returns the count. Digits come out lowest first, 120 as "021", and are
// turned round at the end. Zero still gives one digit, and a negative number is written as 0.
std::size_t digitsOf(long number, char* into) {
    char reversed[24];
    std::size_t count = 0;
    unsigned long value = number < 0 ? 0ul : static_cast<unsigned long>(number);
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < sizeof reversed);
    for (std::size_t i = 0; i < count; ++i) {
        into[i] = reversed[count - 1 - i];
    }
    return count;
}

} // namespace

Bytes::~Bytes() {
    std::free(data);
}

void Bytes::append(const uint8_t* bytes, std::size_t count) {
    // A failed allocation is final: later appends do nothing, so the bytes held are an unbroken
    // start of what was sent.
    if (failed) {
        return;
    }
    // Written as a subtraction because `size` never exceeds `capacity`, so it can't wrap.
    if (capacity - size < count) {
        // Doubling keeps reallocations few: 100 bytes held and 20 added ask for 304.
        const std::size_t wanted = (size + count) * 2 + 64;
        auto* grown = static_cast<uint8_t*>(std::realloc(data, wanted));
        // Kept apart from `data` until it is known to be good; on failure the old block is still
        // owned and is freed by the destructor.
        if (grown == nullptr) {
            failed = true;
            return;
        }
        data = grown;
        capacity = wanted;
    }
    // An empty piece may come with a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (count != 0) {
        std::memcpy(data + size, bytes, count);
    }
    size += count;
}

void Bytes::append(const char* text) {
    append(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void Bytes::repeat(const char* text, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i) {
        append(text);
    }
}

Renderer::Renderer(const preparation::LayoutOptions& options, preparation::OutputBuffer& out,
                   const Glyphs& glyphs)
    : options_(options), glyphs_(glyphs), builder_(options, out), target_(&builder_) {}

// Frees the array alone; the addresses in it belong to the tree.
Renderer::~Renderer() {
    std::free(links_);
}

void Renderer::document(cmark_node* root) {
    blocks(root);
    linkList();
}

void Renderer::blocks(cmark_node* parent) {
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr;
         child = cmark_node_next(child)) {
        block(child);
    }
}

void Renderer::block(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
        paragraph(node);
        return;
    case CMARK_NODE_HEADING:
        heading(node);
        return;
    case CMARK_NODE_CODE_BLOCK:
        codeBlock(node);
        return;
    case CMARK_NODE_HTML_BLOCK:
        htmlBlock(node);
        return;
    case CMARK_NODE_THEMATIC_BREAK:
        thematicBreak();
        return;
    case CMARK_NODE_BLOCK_QUOTE:
        blockQuote(node);
        return;
    case CMARK_NODE_LIST:
        list(node);
        return;
    default:
        if (isType(node, "table")) {
            table(node);
        } else {
            blocks(node); // a footnote's definition, an item out of a list
        }
        return;
    }
}

void Renderer::paragraph(cmark_node* node) {
    startBlock();
    inlines(node);
    endBlock();
}

// A title underlined with a double line, a section's heading with a single
// one, the rest as lines of their own between blank lines.
void Renderer::heading(cmark_node* node) {
    startBlock();
    // Measured from here, so only this heading's lines count; if it wraps, the longest of them
    // sets the underline's length.
    builder_.resetWidest();
    inlines(node);
    endBlock();
    const int level = cmark_node_get_heading_level(node);
    // widest() includes the prefix. In a quote, whose bar takes 2 columns, a heading of 12 gives
    // 14, and the underline gets 12. The comparison skips a heading without text and keeps the
    // difference from wrapping.
    if (level <= 2 && builder_.widest() > prefixColumns()) {
        underline(level == 1 ? glyphs_.titleLine : glyphs_.sectionLine,
                  builder_.widest() - prefixColumns());
    }
    needBlank_ = true;
}

// Lines as they stand, never wrapped: set in by four columns where the
// longest still fits the window, else by two, so that code always stands
// apart from the text.
void Renderer::codeBlock(cmark_node* node) {
    const Span literal = spanOf(cmark_node_get_literal(node));
    std::size_t longest = 0;
    // A first pass that only measures, since the indent must be known before startBlock sets the
    // prefix. The newline that ends the last line brings `at` to the end, so it adds no empty
    // line.
    for (std::size_t at = 0; at < literal.size;) {
        std::size_t end = at;
        while (end < literal.size && literal.bytes[end] != '\n') {
            ++end;
        }
        const std::size_t columns =
            preparation::columnsOfText(options_, {literal.bytes + at, end - at});
        longest = columns > longest ? columns : longest;
        at = end + 1;
    }
    // With no prefix and a width of 80, a longest line of 76 columns is set in by 4, and one of 77
    // by 2.
    const std::size_t indent = prefixColumns() + longest + 4 <= options_.width ? 4 : 2;
    startBlock(indent);
    if (literal.size == 0) {
        builder_.verbatim({}); // an empty block: a line of its own all the same
    }
    for (std::size_t at = 0; at < literal.size;) {
        std::size_t end = at;
        while (end < literal.size && literal.bytes[end] != '\n') {
            ++end;
        }
        builder_.verbatim({literal.bytes + at, end - at});
        at = end + 1;
    }
    needBlank_ = true;
}

void Renderer::htmlBlock(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    const std::size_t size = std::strlen(literal);
    // Asked before startBlock, which would already write the owed blank line and use up a waiting
    // item marker.
    if (!htmlHasText(literal, size)) {
        return; // a comment, or tags alone: nothing to show, nothing to separate
    }
    startBlock();
    HtmlSink sink;
    sink.text = builderText;
    sink.lineBreak = builderLineBreak;
    sink.blockBreak = builderEndLine;
    sink.context = &builder_;
    htmlText(literal, size, sink);
    endBlock();
}

void Renderer::thematicBreak() {
    startBlock();
    const std::size_t prefix = prefixColumns();
    // The rule fills what the prefix leaves: 78 columns in a quote in a window of 80, and at least
    // 1, so the difference can't wrap. As a line of its own it keeps the prefix from startBlock,
    // with an item's marker if one was waiting.
    underline(glyphs_.rule, options_.width > prefix ? options_.width - prefix : 1, true);
    needBlank_ = true;
}

void Renderer::blockQuote(cmark_node* node) {
    // Before the level is pushed, so the blank line above the quote has no bar.
    separate();
    const Span bar = spanOf(glyphs_.quoteBar);
    // The bar serves as both marker and rest, with nothing pending, so first and later lines are
    // barred alike.
    pushLevel(bar.bytes, bar.size, bar.bytes, bar.size, false, false);
    blocks(node);
    popLevel();
    needBlank_ = true;
}

// Bullets by depth, or numbers as written from the list's start, right
// aligned; a task item's box after its marker.
void Renderer::list(cmark_node* node) {
    // Comes before tight_ changes: whether a blank line precedes a nested list is up to the list
    // around it.
    separate();
    const bool wasTight = tight_;
    tight_ = cmark_node_get_list_tight(node) != 0;
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    const char delimiter = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.';
    long number = cmark_node_get_list_start(node);
    std::size_t items = 0;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr;
         child = cmark_node_next(child)) {
        ++items;
    }
    char widest[24];
    // The last number sets the width. A list of 5 items from 8 ends at 12, so the width is 2, and
    // 8 and 9 get a blank in front.
    const std::size_t numberWidth = digitsOf(number + static_cast<long>(items) - 1, widest);
    // Counts bullet levels only, so a bullet list directly within a numbered one still gets the
    // first glyph.
    const char* bullet = glyphs_.bullets[bulletDepth() % 2];
    bool firstItem = true;
    for (cmark_node* child = cmark_node_first_child(node); child != nullptr;
         child = cmark_node_next(child), ++number) {
        // Holds the longest case: 20 bytes of padding and digits, the delimiter, a blank and the 4
        // of a task box make 26.
        uint8_t marker[32];
        std::size_t size = 0;
        std::size_t columns = 0;
        if (ordered) {
            char digits[24];
            const std::size_t count = digitsOf(number, digits);
            for (std::size_t pad = count; pad < numberWidth && size < 8; ++pad) {
                marker[size++] = ' ';
            }
            for (std::size_t i = 0; i < count && size < 20; ++i) {
                marker[size++] = static_cast<uint8_t>(digits[i]);
            }
            marker[size++] = static_cast<uint8_t>(delimiter);
            columns = size;
        } else {
            const Span glyph = spanOf(bullet);
            for (std::size_t i = 0; i < glyph.size && size < 8; ++i) {
                marker[size++] = glyph.bytes[i];
            }
            // Measured rather than counted, because a glyph of several UTF-8 bytes may take one
            // column.
            columns = preparation::columnsOfText(options_, {marker, size});
        }
        marker[size++] = ' ';
        ++columns;
        if (isType(child, "tasklist")) {
            const char* box =
                cmark_gfm_extensions_get_tasklist_item_checked(child) ? "[x] " : "[ ] ";
            for (std::size_t i = 0; i < 4; ++i) {
                marker[size++] = static_cast<uint8_t>(box[i]);
            }
            // The box is part of the marker, so later lines hang under the text after it: 6
            // columns with a bullet of one.
            columns += 4;
        }
        // Between items, while no item's level is on the stack, so a loose list's blank line
        // carries only the outer prefix. In a tight list this just cancels the blank line.
        if (!firstItem) {
            separate();
        }
        firstItem = false;
        item(child, marker, size, columns, !ordered);
    }
    // Gives the surrounding list its own spacing back before its next block starts.
    tight_ = wasTight;
    needBlank_ = true;
}

void Renderer::item(cmark_node* node, const uint8_t* marker, std::size_t markerSize,
                    std::size_t markerColumns, bool bullet) {
    uint8_t hang[32];
    // One blank for each column of the marker, not each byte, so that wrapped lines and further
    // paragraphs align with the item's text.
    const std::size_t hangSize = markerColumns < sizeof hang ? markerColumns : sizeof hang;
    for (std::size_t i = 0; i < hangSize; ++i) {
        hang[i] = ' ';
    }
    const bool shown = pushLevel(marker, markerSize, hang, hangSize, true, bullet);
    // Means something only when the level was shown; the test below checks `shown` before using
    // it.
    const std::size_t level = depth_ - 1;
    blocks(node);
    // startBlock uses up the marker, so one still waiting means that no child wrote a block. A
    // hidden level's marker waits in inlineMarker_ instead.
    if ((shown && levels_[level].markerPending) || (!shown && inlineMarkerSize_ > 0)) {
        startBlock();
        builder_.lineBreak(); // an item with nothing to show: its marker alone
    }
    popLevel();
    needBlank_ = true;
}

void Renderer::inlines(cmark_node* parent) {
    for (cmark_node* child = cmark_node_first_child(parent); child != nullptr;
         child = cmark_node_next(child)) {
        inlineNode(child);
    }
}

void Renderer::inlineNode(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
        target_->text(cmark_node_get_literal(node));
        return;
    case CMARK_NODE_SOFTBREAK:
        // A line end in the source is only a blank here, so the paragraph is wrapped anew to the
        // window.
        target_->space();
        return;
    case CMARK_NODE_LINEBREAK:
        target_->lineBreak();
        return;
    case CMARK_NODE_LINK:
        link(node);
        return;
    case CMARK_NODE_HTML_INLINE:
        htmlInline(node);
        return;
    default:
        inlines(node); // emphasis, strong, strikethrough, an image's alt text
        return;
    }
}

// The link's text in the line, and its number after it; the address goes to
// the list at the end. Links within the text (#section) have no number.
void Renderer::link(cmark_node* node) {
    inlines(node);
    const char* url = cmark_node_get_url(node);
    // A link whose text is its own address needs no number, as the reader already sees where it
    // leads.
    if (url == nullptr || url[0] == '\0' || url[0] == '#' || textIsAddress(node, url)) {
        return;
    }
    char label[32];
    std::size_t size = 0;
    label[size++] = '[';
    // An address met before keeps its first number, so two links to one place show the same label.
    size += digitsOf(static_cast<long>(linkNumber(url)), label + size);
    label[size++] = ']';
    label[size] = '\0';
    target_->text(label);
}

void Renderer::htmlInline(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    HtmlSink sink;
    sink.text = builderText;
    sink.lineBreak = builderLineBreak;
    // The node is a single tag within a sentence, so a block element here only parts the words; in
    // htmlBlock it ends the line.
    sink.blockBreak = builderSpace;
    sink.context = target_;
    htmlText(literal, std::strlen(literal), sink);
}

// The number of `url` in the list: the one it already has, or the next.
std::size_t Renderer::linkNumber(const char* url) {
    for (std::size_t i = 0; i < linkCount_; ++i) {
        if (std::strcmp(links_[i], url) == 0) {
            return i + 1;
        }
    }
    // Full, or not yet allocated: the capacity goes from 0 to 16, then 48, then 112.
    if (linkCount_ == linkCapacity_) {
        const std::size_t wanted = linkCapacity_ * 2 + 16;
        auto* grown = static_cast<const char**>(std::realloc(links_, wanted * sizeof *links_));
        if (grown == nullptr) {
            return linkCount_; // out of memory: the last number again, never a wrong address
        }
        links_ = grown;
        linkCapacity_ = wanted;
    }
    // Stores the tree's pointer, not a copy, so the tree must stay until linkList has run.
    links_[linkCount_++] = url;
    return linkCount_;
}

void Renderer::linkList() {
    if (linkCount_ == 0) {
        return;
    }
    // Back to the top level, so that the list has no quote's or item's prefix and a tight list
    // can't suppress the blank line before it.
    depth_ = 0;
    hiddenDepth_ = 0;
    tight_ = false;
    startBlock();
    builder_.text(glyphs_.linksHeading);
    builder_.endLine();
    underline(glyphs_.sectionLine,
              preparation::columnsOfText(options_, spanOf(glyphs_.linksHeading)));
    builder_.blankLine();
    char widest[24];
    const std::size_t width = digitsOf(static_cast<long>(linkCount_), widest);
    uint8_t hang[32];
    for (std::size_t i = 0; i < sizeof hang; ++i) {
        hang[i] = ' ';
    }
    for (std::size_t i = 0; i < linkCount_; ++i) {
        uint8_t label[32];
        std::size_t size = 0;
        label[size++] = '[';
        char digits[24];
        const std::size_t count = digitsOf(static_cast<long>(i + 1), digits);
        for (std::size_t d = 0; d < count; ++d) {
            label[size++] = static_cast<uint8_t>(digits[d]);
        }
        label[size++] = ']';
        // Always at least one blank, and more for short numbers, so the addresses line up: with 12
        // links "[3]" gets two and "[12]" gets one.
        for (std::size_t pad = count; pad <= width; ++pad) {
            label[size++] = ' ';
        }
        // The label is ASCII, so its byte count is its width, and the same number of blanks hangs
        // under it.
        builder_.setPrefix({label, size}, {hang, size});
        builder_.verbatim(spanOf(links_[i]));
    }
}

void Renderer::separate() {
    if (needBlank_ && !tight_) {
        // Uses the prefix for later lines, so a blank line between two paragraphs of a quote still
        // has its bar while an item's marker isn't repeated.
        builder_.setPrefix({rest_, restSize_}, {rest_, restSize_});
        builder_.blankLine();
    }
    // Cleared in a tight list as well, or the blank line would turn up later, after the list.
    needBlank_ = false;
}

void Renderer::endBlock() {
    builder_.endLine();
    // startBlock has already taken the marker off its level, so a block that wrote no line, such
    // as an image without alt text, would lose it.
    if (builder_.lines() == linesAtStart_ && markerInPrefix_) {
        builder_.lineBreak(); // nothing to show: a line of its own for the item's marker
    }
    markerInPrefix_ = false;
    needBlank_ = true;
}

void Renderer::startBlock(std::size_t indent) {
    // Must come first: the blank line needs the old rest_, and it must not count among this
    // block's lines.
    separate();
    linesAtStart_ = builder_.lines();
    markerInPrefix_ = false;
    firstSize_ = 0;
    restSize_ = 0;
    for (std::size_t i = 0; i < depth_; ++i) {
        Level& level = levels_[i];
        // A waiting marker goes on the first line and its hang on the rest. Item 1 in a quote
        // starts with the bar and "1. ", then continues with the bar and three blanks. Two items
        // opened at once show both markers on one line.
        const uint8_t* first = level.markerPending ? level.marker : level.rest;
        const std::size_t firstSize = level.markerPending ? level.markerSize : level.restSize;
        for (std::size_t b = 0; b < firstSize && firstSize_ < prefixRoom; ++b) {
            first_[firstSize_++] = first[b];
        }
        for (std::size_t b = 0; b < level.restSize && restSize_ < prefixRoom; ++b) {
            rest_[restSize_++] = level.rest[b];
        }
        markerInPrefix_ = markerInPrefix_ || level.markerPending;
        // Used once; the item's next block starts with the hang instead.
        level.markerPending = false;
    }
    for (std::size_t i = 0; i < indent && restSize_ < prefixRoom && firstSize_ < prefixRoom; ++i) {
        first_[firstSize_++] = ' ';
        rest_[restSize_++] = ' ';
    }
    builder_.setPrefix({first_, firstSize_}, {rest_, restSize_});
    // Markers of hidden levels are sent as text after the prefix is set, so they take no room on
    // wrapped lines.
    if (inlineMarkerSize_ > 0) {
        builder_.text(inlineMarker_, inlineMarkerSize_);
        inlineMarkerSize_ = 0;
        markerInPrefix_ = true;
    }
}

void Renderer::underline(const char* glyph, std::size_t columns, bool ownLine) {
    uint8_t line[preparation::shiftReach * 4];
    const Span one = spanOf(glyph);
    std::size_t size = 0;
    // Adds whole glyphs only, so a UTF-8 sequence is never cut at the buffer's end. The glyph must
    // be one column wide for `columns` to hold: 10 columns of a 3-byte glyph fill 30 bytes.
    for (std::size_t i = 0; i < columns && size + one.size <= sizeof line; ++i) {
        for (std::size_t b = 0; b < one.size; ++b) {
            line[size++] = one.bytes[b];
        }
    }
    if (!ownLine) {
        builder_.setPrefix({rest_, restSize_}, {rest_, restSize_}); // under the line before
    }
    builder_.verbatim({line, size});
}

bool Renderer::pushLevel(const uint8_t* marker, std::size_t markerSize, const uint8_t* rest,
                         std::size_t restSize, bool pending, bool bullet) {
    // Past the depth, or where the prefixes would leave too little of the
    // window for text, a level adds no prefix; an item's marker then starts
    // its text instead.
    const std::size_t restColumns = preparation::columnsOfText(options_, {rest, restSize});
    // Once one level is hidden, those within it are hidden too, even if they would fit. That lets
    // popLevel take hidden levels off first and keep the nesting order. Each call needs one
    // popLevel, whatever it returned.
    if (depth_ == deepest || hiddenDepth_ > 0 ||
        prefixColumns() + restColumns + minimumText > options_.width) {
        ++hiddenDepth_;
        // Markers of nested hidden items collect here until the next block starts. A quote passes
        // `pending` as false, so its bar is left out.
        for (std::size_t i = 0;
             pending && i < markerSize && inlineMarkerSize_ < sizeof inlineMarker_; ++i) {
            inlineMarker_[inlineMarkerSize_++] = marker[i];
        }
        return false;
    }
    Level& level = levels_[depth_++];
    level.markerSize = markerSize < sizeof level.marker ? markerSize : sizeof level.marker;
    for (std::size_t i = 0; i < level.markerSize; ++i) {
        level.marker[i] = marker[i];
    }
    level.restSize = restSize < sizeof level.rest ? restSize : sizeof level.rest;
    for (std::size_t i = 0; i < level.restSize; ++i) {
        level.rest[i] = rest[i];
    }
    // Measured from the stored copy, which may have been cut, so prefixColumns agrees with what is
    // written.
    level.restColumns = preparation::columnsOfText(options_, {level.rest, level.restSize});
    level.markerPending = pending;
    level.bullet = bullet;
    return true;
}

void Renderer::popLevel() {
    if (hiddenDepth_ > 0) {
        --hiddenDepth_;
    } else if (depth_ > 0) {
        --depth_;
    }
    // The next block's prefix is made again from the levels left.
    restSize_ = 0;
    // separate() uses rest_ before startBlock builds it anew; without this the blank line after a
    // quote would still have the quote's bar.
    for (std::size_t i = 0; i < depth_; ++i) {
        for (std::size_t b = 0; b < levels_[i].restSize && restSize_ < prefixRoom; ++b) {
            rest_[restSize_++] = levels_[i].rest[b];
        }
    }
}

// In columns, not bytes: the default quote bar is 4 bytes but 2 columns. Hidden levels and a code
// block's indent are not included.
std::size_t Renderer::prefixColumns() const {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < depth_; ++i) {
        columns += levels_[i].restColumns;
    }
    return columns;
}

// Hidden levels are not on the stack, so a bullet list within one gets its glyph from the shown
// levels alone.
std::size_t Renderer::bulletDepth() const {
    std::size_t bullets = 0;
    for (std::size_t i = 0; i < depth_; ++i) {
        bullets += levels_[i].bullet ? 1 : 0;
    }
    return bullets;
}

} // namespace markdown
