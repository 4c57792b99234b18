// The preparation writes into a buffer of a fixed size; each time it fills,
// its bytes go to the end of the text and it goes on where it stopped.
#include "config_tool/text_preparation.h"

#include <map>
#include <tuple>
#include <utility>

#include "config_tool/code_page.h"
#include "config_tool/field_values.h"
#include "pc/cp437.h"
#include "preparation/preparer.h"

namespace config_tool {
namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t firstShownByte = 0x20;

std::string malformedText(const preparation::Event& event) {
    std::string names;
    for (std::size_t i = 0; i < event.length; ++i) {
        names += (names.empty() ? "" : " ") + byteName(event.bytes[i]);
    }
    // A cut at the end of the text is told first, whatever the number of bytes, since the place to
    // look is the end and not a stray byte.
    if (event.cut) {
        return "the text ends inside a UTF-8 character (" + names + ")";
    }
    return event.length == 1 ? "byte " + names + " is not UTF-8"
                             : "bytes " + names + " are a UTF-8 character cut short";
}

std::string unshowableText(char32_t point) {
    const std::optional<uint8_t> glyph = glyphByte(point);
    // A glyph below 20h exists in code page 437 but is still no use, so the message says why
    // rather than claiming there is none.
    if (glyph && *glyph < firstShownByte) {
        return codePointName(point) + " is code page 437 byte " + byteName(*glyph) +
               ", a control code the reader's window does not show";
    }
    return codePointName(point) + " has no code page 437 glyph";
}

// Gathers what the preparation tells.
class Gatherer {
  public:
    // Only a reference is kept, so the PreparedText must outlive the Gatherer.
    explicit Gatherer(PreparedText& result) : result_(result) {}

    // Static, so that it fits the preparer's plain function pointer; `context` must be the
    // Gatherer handed over with it.
    static void listen(void* context, const preparation::Event& event) {
        static_cast<Gatherer*>(context)->take(event);
    }

  private:
    void take(const preparation::Event& event) {
        const TextPosition at{event.at.line, event.at.column};
        switch (event.kind) {
        case preparation::Event::Kind::Folded:
            fold(event, at);
            return;
        case preparation::Event::Kind::Unshowable:
            // Such a character is noted twice: in `missing`, grouped by character with a count,
            // and in `unshowable`, place by place. Malformed bytes have no code point to group by
            // and go only into the second, beside a count of their own.
            missing(event.point, at);
            unshowable({at, unshowableText(event.point), false});
            return;
        case preparation::Event::Kind::Malformed:
            ++result_.malformedCount;
            unshowable({at, malformedText(event), true});
            return;
        }
    }

    // One entry for each character and what it became: a Greek letter is
    // read one way alone and another inside a word.
    void fold(const preparation::Event& event, const TextPosition& at) {
        std::vector<uint8_t> bytes(event.fold.bytes, event.fold.bytes + event.fold.length);
        // The key takes its own copy of the bytes, so moving them into the new entry below leaves
        // the key whole.
        const auto key = std::make_tuple(event.point, event.code, bytes);
        // The map holds an index rather than a pointer, because `folded` may move its entries as
        // it grows. The size before the push is the index the new entry will get; for a known key
        // emplace changes nothing and `found` is the earlier entry.
        const auto [found, added] = seen_.emplace(key, result_.folded.size());
        if (added) {
            result_.folded.push_back({event.point, event.code, std::move(bytes), at, 0});
        }
        // New entries start at 0, so the first occurrence is counted here like the later ones:
        // three equal folds leave one entry with count 3 and the place of the first.
        ++result_.folded[found->second].count;
    }

    void missing(char32_t point, const TextPosition& at) {
        // Here the code point alone is the key, since what stands in for it does not vary by
        // entry.
        const auto [found, added] = missingSeen_.emplace(point, result_.missing.size());
        if (added) {
            result_.missing.push_back({point, at, 0});
        }
        ++result_.missing[found->second].count;
    }

    void unshowable(Unshowable character) {
        // The list stops at keptUnshowable, but the count goes on, so it can be larger than the
        // list.
        if (result_.unshowable.size() < keptUnshowable) {
            result_.unshowable.push_back(std::move(character));
        }
        ++result_.unshowableCount;
    }

    PreparedText& result_;
    std::map<std::tuple<char32_t, uint8_t, std::vector<uint8_t>>, std::size_t> seen_;
    std::map<char32_t, std::size_t> missingSeen_;
};

// Characters whose glyph a message may show: not a space, a line or
// paragraph separator or a direction control, which would look like nothing
// or move the text of the line.
bool showableInMessages(const FoldedCharacter& folded) {
    const char32_t point = folded.point;
    // The gap between the first two ranges is meant to pass: it holds dashes, quotation marks and
    // bullets, so U+2014 is shown while U+2003, a space, is not.
    const bool invisible = (point >= 0x2000 && point <= 0x200F) ||
                           (point >= 0x2028 && point <= 0x202F) ||
                           (point >= 0x205F && point <= 0x206F) || point == 0x00A0;
    return !folded.fold.empty() && !invisible && point > 0x20;
}

std::string utf8Of(char32_t point) {
    std::string text;
    // Each branch takes the shortest UTF-8 form: the lead byte carries the top bits and each byte
    // after it six more.
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        // For example U+2014 becomes E2h 80h 94h: 2 from the top four bits, 0 from the middle six,
        // 14h from the last six.
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
    return text;
}

std::string shownAsUtf8(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        text += pc::cp437ToUtf8(byte);
    }
    return text;
}

} // namespace

PreparedText prepareText(std::span<const uint8_t> source, const PrepareOptions& options,
                         const std::function<void(std::size_t)>& consumed) {
    PreparedText result;
    preparation::Options shared;
    shared.from =
        options.from == SourceCoding::Utf8 ? preparation::Coding::Utf8 : preparation::Coding::Cp437;
    shared.tabSize = static_cast<uint8_t>(options.tabSize);
    shared.strict = options.strict;
    // The replacement is borrowed, not copied: its bytes stay in `options`, which must remain
    // unchanged until the loop is done.
    if (options.replacement) {
        shared.replace = true;
        shared.replacement = options.replacement->data();
        shared.replacementLength = options.replacement->size();
    }
    // Declared before the preparer, which holds its address and calls it during the loop.
    Gatherer gatherer(result);
    preparation::Preparer preparer(shared, &Gatherer::listen, &gatherer);
    // Room for the longest a character becomes: a tab, a fold, a replacement.
    // The prepared text is about as long as the source (CR LF adds a byte a
    // line): room for a quarter more is set aside, and only what is written
    // takes memory.
    result.bytes.reserve(source.size() + source.size() / 4 + 65536);
    // Grows with the replacement so that even a very long one fits into an empty buffer; otherwise
    // a round could fill up without getting any further.
    std::vector<uint8_t> buffer(65536 + shared.replacementLength);
    std::size_t at = 0;
    bool finished = false;
    while (!finished) {
        preparation::OutputBuffer out{buffer.data(), buffer.size()};
        // prepare returns how many source bytes it took in this round, so `at` is where the next
        // round goes on.
        at += preparer.prepare(source.data() + at, source.size() - at, true, out);
        if (consumed) {
            // Gets the total taken since the start, not this round's share.
            consumed(at);
        }
        // A full buffer may mean that source is left, so finish waits for a round that ends with
        // room to spare. When finish returns false, the loop empties the buffer and comes round
        // again.
        if (!out.full) {
            const std::size_t before = out.size;
            finished = preparer.finish(out);
            // Compared with the size before finish, so that only bytes finish itself wrote count
            // as an added line end.
            result.lineEndAdded = finished && out.size > before;
        }
        // Comes after finish, so that its bytes are carried over too.
        result.bytes.insert(result.bytes.end(), buffer.begin(),
                            buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
    }
    // Asked after the loop, when the whole source has been through the preparer.
    result.droppedByteOrderMark = preparer.droppedByteOrderMark();
    result.droppedEndOfFileMark = preparer.droppedEndOfFileMark();
    return result;
}

std::vector<uint8_t> preparedToUtf8(std::span<const uint8_t> prepared) {
    std::vector<uint8_t> text;
    text.reserve(prepared.size());
    for (std::size_t at = 0; at < prepared.size(); ++at) {
        const uint8_t byte = prepared[at];
        // CR LF becomes a single LF, while a CR without an LF after it goes on to the next test
        // and is kept.
        if (byte == carriageReturn && at + 1 < prepared.size() && prepared[at + 1] == lineFeed) {
            continue; // the LF that follows stays
        }
        // Control codes are copied as bytes. Code page 437 also has glyphs for these values, and
        // turning a line feed or tab into one would destroy the layout.
        if (byte < firstShownByte) {
            text.push_back(byte);
            continue;
        }
        const std::string utf8 = pc::cp437ToUtf8(byte);
        text.insert(text.end(), utf8.begin(), utf8.end());
    }
    return text;
}

std::string missingText(const MissingCharacter& missing, const std::string& replacement) {
    // The reason comes from unshowableText, so this summary and the entry for each place word it
    // alike.
    return unshowableText(missing.point) + ": shown as " + replacement +
           (missing.count == 1 ? " once" : " " + withThousands(missing.count) + " times");
}

std::string foldText(const FoldedCharacter& folded) {
    // A character left out, or one that would be invisible, is given by its name in brackets
    // alone.
    std::string text = showableInMessages(folded) ? utf8Of(folded.point) + " " : "";
    // A code other than 0 is named as a byte; with 0 the code point is named instead.
    text += "(" + (folded.code != 0 ? byteName(folded.code) : codePointName(folded.point)) + ")";
    text += folded.fold.empty() ? " left out" : " folded to " + shownAsUtf8(folded.fold);
    text += folded.count == 1 ? " once" : " " + withThousands(folded.count) + " times";
    return text;
}

} // namespace config_tool
