// A small scanner, not a parser: a read-me's HTML is a few tags around text,
// and only what a tag stands for on a text screen matters (a break, an
// image's words). What is not a tag is text, so nothing written is lost.
#include "markdown/html_text.h"

namespace markdown {
namespace {

// Splits HTML into text and tags in one forward scan and reports both through the sink's
// callbacks. htmlText finds where a tag starts, sends the text before it through decodedText, and
// lets tag act on the name and say where the scan resumes. Positions are plain indices into the
// caller's bytes, and nothing is allocated, so text reaches the sink in pieces rather than as one
// string. htmlHasText runs the same scan with a sink that only sets a flag, so its answer follows
// the same rules as the output.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass through
// unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `wanted` must be in lower case, since only `name` is folded. Both must end together: "pre"
// against "p" stops at i = 1 with length 3, and "b" against "br" leaves an 'r', so neither
// matches.
bool sameName(const char* name, std::size_t length, const char* wanted) {
    std::size_t i = 0;
    for (; i < length && wanted[i] != '\0'; ++i) {
        if (lower(name[i]) != wanted[i]) {
            return false;
        }
    }
    return i == length && wanted[i] == '\0';
}

// Elements that stand on lines of their own.
bool isBlockElement(const char* name, std::size_t length) {
    static const char* const blocks[] = {
        "p",       "div",    "h1",     "h2",      "h3",      "h4",      "h5",         "h6",
        "li",      "ul",     "ol",     "tr",      "table",   "thead",   "tbody",      "pre",
        "hr",      "dl",     "dt",     "dd",      "details", "summary", "blockquote", "center",
        "section", "header", "footer", "article", "nav",     "figure",  "figcaption", "picture"};
    for (const char* block : blocks) {
        if (sameName(name, length, block)) {
            return true;
        }
    }
    return false;
}

struct Entity {
    const char* name;
    char32_t point;
};
// Looked up through sameName, so the names here must be in lower case and "&AMP;" matches as well.
// A name not listed leaves its reference in the text as written.
constexpr Entity entities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", 0xA0},     {"copy", 0xA9},     {"reg", 0xAE},
    {"trade", 0x2122},  {"hellip", 0x2026}, {"mdash", 0x2014},  {"ndash", 0x2013},
    {"middot", 0xB7},   {"bull", 0x2022},   {"rarr", 0x2192},   {"larr", 0x2190},
    {"times", 0xD7},    {"deg", 0xB0},      {"laquo", 0xAB},    {"raquo", 0xBB},
    {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"emsp", 0x2003},   {"ensp", 0x2002},   {"thinsp", 0x2009}, {"check", 0x2713},
    {"hearts", 0x2665}, {"star", 0x2606},   {"iexcl", 0xA1},    {"iquest", 0xBF},
};

// `into` needs room for four bytes and gets no terminator. U+00E9 takes the second branch: E9h >>
// 6 is 3, giving C3h, and the low six bits, 29h, give A9h.
std::size_t encodeUtf8(char32_t point, uint8_t* into) {
    if (point < 0x80) {
        into[0] = static_cast<uint8_t>(point);
        return 1;
    }
    if (point < 0x800) {
        into[0] = static_cast<uint8_t>(0xC0 | (point >> 6));
        into[1] = static_cast<uint8_t>(0x80 | (point & 0x3F));
        return 2;
    }
    if (point < 0x10000) {
        into[0] = static_cast<uint8_t>(0xE0 | (point >> 12));
        into[1] = static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F));
        into[2] = static_cast<uint8_t>(0x80 | (point & 0x3F));
        return 3;
    }
    into[0] = static_cast<uint8_t>(0xF0 | (point >> 18));
    into[1] = static_cast<uint8_t>(0x80 | ((point >> 12) & 0x3F));
    into[2] = static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F));
    into[3] = static_cast<uint8_t>(0x80 | (point & 0x3F));
    return 4;
}

// The character a reference at `at` ("&amp;", "&#233;", "&#xE9;") stands
// for and its length; 0 when it is none.
std::size_t reference(const char* html, std::size_t size, std::size_t at, char32_t& point) {
    std::size_t end = at + 1;
    // The limit allows a name of at most 11 bytes between "&" and ";". Stopping at a space, "<" or
    // another "&" leaves a bare ampersand as text and lets a reference after it be found on its
    // own.
    while (end < size && end - at < 12 && html[end] != ';' && html[end] != '&' &&
           html[end] != ' ' && html[end] != '<') {
        ++end;
    }
    if (end >= size || html[end] != ';' || end == at + 1) {
        return 0;
    }
    const char* name = html + at + 1;
    const std::size_t length = end - at - 1;
    if (name[0] == '#') {
        const bool hex = length > 1 && (name[1] == 'x' || name[1] == 'X');
        char32_t value = 0;
        for (std::size_t i = hex ? 2 : 1; i < length; ++i) {
            const char c = lower(name[i]);
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                            : -1;
            // Testing the value before it is multiplied keeps it within 32 bits: at most 10FFFFh *
            // 16 + 15. So "&#99999999;" is refused at its eighth digit and stays as text.
            if (digit < 0 || value > 0x10FFFF) {
                return 0;
            }
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        // The last digit can still pass the limit, as in "&#1114112;". That, zero and the
        // surrogates become U+FFFD, as they have no character to encode.
        const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        point = valid ? value : 0xFFFD;
        // Without digits ("&#;" or "&#x;") it is no reference. For "&#233;" the length is 4, and 6
        // bytes are consumed.
        return length > (hex ? 2u : 1u) ? end + 1 - at : 0;
    }
    for (const Entity& entity : entities) {
        if (sameName(name, length, entity.name)) {
            point = entity.point;
            return end + 1 - at;
        }
    }
    return 0;
}

// Text with its references decoded.
void decodedText(const char* html, std::size_t size, const HtmlSink& sink) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < size; ++at) {
        char32_t point = 0;
        const std::size_t length = html[at] == '&' ? reference(html, size, at, point) : 0;
        if (length == 0) {
            continue;
        }
        sink.text(sink.context, reinterpret_cast<const uint8_t*>(html + start), at - start);
        uint8_t encoded[4];
        sink.text(sink.context, encoded, encodeUtf8(point, encoded));
        // One less than the length, because the loop adds one more. In "a&amp;b" `at` goes from 1
        // to 5, and `start` becomes 6, the "b".
        at += length - 1;
        start = at + 1;
    }
    sink.text(sink.context, reinterpret_cast<const uint8_t*>(html + start), size - start);
}

// Where the tag that starts at `at` ends (after its ">"), quotes respected.
std::size_t tagEnd(const char* html, std::size_t size, std::size_t at) {
    // Holds the open quote character, or 0 outside quotes. A ">" in a quoted value doesn't end the
    // tag, and an apostrophe within double quotes doesn't close them. A tag left open runs to the
    // end of the text.
    char quote = 0;
    for (std::size_t i = at + 1; i < size; ++i) {
        if (quote != 0) {
            quote = html[i] == quote ? 0 : quote;
        } else if (html[i] == '"' || html[i] == '\'') {
            quote = html[i];
        } else if (html[i] == '>') {
            return i + 1;
        }
    }
    return size;
}

// Where the text from `at` reaches `wanted` (its start), or the end.
std::size_t find(const char* html, std::size_t size, std::size_t at, const char* wanted) {
    // `wanted` must be in lower case here too. The result equals `size` when there is no match,
    // which callers test for.
    for (; at < size; ++at) {
        std::size_t i = 0;
        while (wanted[i] != '\0' && at + i < size && lower(html[at + i]) == wanted[i]) {
            ++i;
        }
        if (wanted[i] == '\0') {
            return at;
        }
    }
    return size;
}

// The value of attribute `name` in the tag html[from, to), decoded as text.
void attribute(const char* html, std::size_t from, std::size_t to, const char* name,
               const HtmlSink& sink) {
    std::size_t nameLength = 0;
    while (name[nameLength] != '\0') {
        ++nameLength;
    }
    // `from` lies past the "<" and the tag's name, so html[at - 1] can be read. The blank required
    // before the name keeps "alt" from matching inside "data-alt".
    for (std::size_t at = from; at + nameLength < to; ++at) {
        const bool starts = html[at - 1] == ' ' || html[at - 1] == '\t' || html[at - 1] == '\n';
        if (!starts || !sameName(html + at, nameLength, name)) {
            continue;
        }
        std::size_t value = at + nameLength;
        while (value < to && html[value] == ' ') {
            ++value;
        }
        if (value >= to || html[value] != '=') {
            continue;
        }
        ++value;
        while (value < to && html[value] == ' ') {
            ++value;
        }
        const char quote =
            value < to && (html[value] == '"' || html[value] == '\'') ? html[value] : 0;
        // Steps over the opening quote, so that `value` and `end` both start at the value's first
        // byte. An unquoted value ends at a space or ">" instead.
        std::size_t end = quote != 0 ? ++value : value;
        while (end < to &&
               (quote != 0 ? html[end] != quote : html[end] != ' ' && html[end] != '>')) {
            ++end;
        }
        decodedText(html + value, end - value, sink);
        return;
    }
}

// Acts on the tag html[at, end); returns where the scan goes on.
std::size_t tag(const char* html, std::size_t size, std::size_t at, std::size_t end,
                const HtmlSink& sink) {
    std::size_t name = at + 1;
    if (name < end && html[name] == '/') {
        ++name;
    }
    std::size_t length = 0;
    // Digits count after the first letter, so "h1" is read whole. For "<!" and "<?" the length is
    // 0, which matches no name, and the tag is dropped.
    while (name + length < end &&
           (isLetter(html[name + length]) ||
            (length > 0 && html[name + length] >= '0' && html[name + length] <= '9'))) {
        ++length;
    }
    const bool closing = html[at + 1] == '/';
    if (sameName(html + name, length, "br")) {
        sink.lineBreak(sink.context);
    } else if (sameName(html + name, length, "img")) {
        // Blanks on both sides keep the image's words from joining the text next to it.
        sink.text(sink.context, reinterpret_cast<const uint8_t*>(" "), 1);
        attribute(html, name + length, end, "alt", sink);
        sink.text(sink.context, reinterpret_cast<const uint8_t*>(" "), 1);
    } else if (isBlockElement(html + name, length)) {
        // Reached for the opening and the closing tag alike, so the element is separated both from
        // what precedes it and from what follows.
        sink.blockBreak(sink.context);
    } else if (!closing && (sameName(html + name, length, "script") ||
                            sameName(html + name, length, "style"))) {
        // The content is skipped without being scanned, since a "<" in a script need not start a
        // tag. With no closing tag, the rest of the text is dropped.
        const std::size_t close =
            find(html, size, end, sameName(html + name, length, "script") ? "</script" : "</style");
        return close < size ? tagEnd(html, size, close) : size;
    }
    return end;
}

// A "<" before a space or digit, as in "a < b", or as the last byte, stays text.
bool startsTag(const char* html, std::size_t size, std::size_t at) {
    return html[at] == '<' && at + 1 < size &&
           (isLetter(html[at + 1]) || html[at + 1] == '/' || html[at + 1] == '!' ||
            html[at + 1] == '?');
}

void noBreak(void*) {}

// The flag is set and never cleared, so it must start as false. A decoded "&nbsp;" counts as text,
// as its bytes C2h A0h are none of these blanks.
void markText(void* context, const uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\n' && bytes[i] != '\r') {
            *static_cast<bool*>(context) = true;
        }
    }
}

} // namespace

void htmlText(const char* html, std::size_t size, const HtmlSink& sink) {
    // The start of the text not yet sent; it moves only when a tag or comment has been passed.
    std::size_t text = 0;
    for (std::size_t at = 0; at < size;) {
        if (!startsTag(html, size, at)) {
            ++at;
            continue;
        }
        decodedText(html + text, at - text, sink);
        // The search for "-->" starts after the opening four bytes, so the opener's own dashes
        // can't close the comment. Tags within a comment are not acted on.
        if (html[at + 1] == '!' && at + 3 < size && html[at + 2] == '-' && html[at + 3] == '-') {
            const std::size_t close = find(html, size, at + 4, "-->");
            at = close < size ? close + 3 : size;
        } else {
            at = tag(html, size, at, tagEnd(html, size, at), sink);
        }
        text = at;
    }
    decodedText(html + text, size - text, sink);
}

bool htmlHasText(const char* html, std::size_t size) {
    bool found = false;
    HtmlSink sink;
    sink.text = markText;
    sink.lineBreak = noBreak;
    sink.blockBreak = noBreak;
    sink.context = &found;
    htmlText(html, size, sink);
    return found;
}

} // namespace markdown
