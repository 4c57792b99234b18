// Preparation runs once over the source, keeping the line and column of each
// character for messages, and the column of the output line for tab stops.
#include "config_tool/text_preparation.h"

#include <algorithm>
#include <utility>

#include "config_tool/code_page.h"
#include "pc/cp437.h"

namespace config_tool {
namespace {

// Turns a source in UTF-8 or code page 437 into the reader's bytes, and such bytes back into
// UTF-8. prepareText makes one Preparer, whose run calls step until the source is used up; step
// picks a case by the next byte and hands what remains in a UTF-8 source to utf8Character.
// Characters that can't be shown are recorded in the result, not thrown, so the caller decides
// whether the text may be written.
constexpr uint8_t tab = 0x09;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t endOfFileMark = 0x1A;
constexpr uint8_t firstShownByte = 0x20; // the window drops every byte below it

// Good for one run, which moves the result out. It refers to the source and the options without
// copying them, so both must outlive it.
class Preparer {
  public:
    Preparer(std::span<const uint8_t> source, const PrepareOptions& options)
        : source_(source), options_(options) {}

    PreparedText run() {
        const uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};
        // Only a UTF-8 source has a mark to drop; in code page 437 the same three bytes are
        // characters. position_ stays put, so columns count from the first real character.
        if (options_.from == SourceCoding::Utf8 && source_.size() >= 3 &&
            std::equal(std::begin(byteOrderMark), std::end(byteOrderMark), source_.begin())) {
            at_ = 3;
            result_.droppedByteOrderMark = true;
        }
        // Ends because each case in step moves at_ forward.
        while (at_ < source_.size()) {
            step();
        }
        return std::move(result_);
    }

  private:
    void step() {
        const uint8_t byte = source_[at_];
        if (byte == lineFeed || byte == carriageReturn) {
            // CR LF counts as one line end, and a lone CR or LF as one too; endLine writes CR LF
            // for all three.
            const bool pair =
                byte == carriageReturn && at_ + 1 < source_.size() && source_[at_ + 1] == lineFeed;
            at_ += pair ? 2 : 1;
            endLine();
        } else if (byte == tab) {
            ++at_;
            // A tab gives at least one space, then fills up to the next stop: with a size of 8,
            // column 3 gets 5 spaces and column 8 gets 8. In the source it is still one column.
            do {
                emitShown(' ');
            } while (outputColumn_ % options_.tabSize != 0);
            ++position_.column;
        } else if (byte == endOfFileMark && at_ + 1 == source_.size()) {
            ++at_;
        } else if (byte < firstShownByte) {
            ++at_;
            // Bypasses emitShown because the window drops this byte: counting it would shift the
            // tab stops after it.
            result_.bytes.push_back(byte);
            ++position_.column;
        } else if (options_.from == SourceCoding::Cp437) {
            ++at_;
            emitShown(byte);
            ++position_.column;
        } else {
            utf8Character();
        }
    }

    void utf8Character() {
        const Utf8Step step = decodeUtf8(source_, at_);
        const std::size_t start = at_;
        // at_ moves on before the outcome is known, so malformed bytes are passed over too;
        // `start` keeps their place for the message.
        at_ += step.length;
        if (!step.valid) {
            unshowable(malformedText(source_.subspan(start, step.length), step.cut), true);
        } else if (const auto glyph = glyphByte(step.point); !glyph) {
            unshowable(codePointName(step.point) + " has no code page 437 glyph", false);
        } else if (*glyph < firstShownByte) {
            unshowable(codePointName(step.point) + " is code page 437 byte " + byteName(*glyph) +
                           ", a control code the reader's window does not show",
                       false);
        } else {
            emitShown(*glyph);
        }
        // One source column per character, or per malformed sequence, whether it was shown,
        // replaced or left out. It comes last so that unshowable records the character's own
        // column.
        ++position_.column;
    }

    static std::string malformedText(std::span<const uint8_t> bytes, bool cut) {
        std::string names;
        for (const uint8_t byte : bytes) {
            names += (names.empty() ? "" : " ") + byteName(byte);
        }
        if (cut) {
            return "the text ends inside a UTF-8 character (" + names + ")";
        }
        // E2h 82h, with `cut` false, gives "bytes E2h 82h are a UTF-8 character cut short".
        return bytes.size() == 1 ? "byte " + names + " is not UTF-8"
                                 : "bytes " + names + " are a UTF-8 character cut short";
    }

    void unshowable(std::string what, bool malformed) {
        if (result_.unshowable.size() < keptUnshowable) {
            result_.unshowable.push_back({position_, std::move(what), malformed});
        }
        ++result_.unshowableCount;
        // Without a replacement nothing is written in the character's place, so the bytes are then
        // incomplete.
        if (options_.replacement) {
            emitShown(*options_.replacement);
        }
    }

    void emitShown(uint8_t byte) {
        result_.bytes.push_back(byte);
        ++outputColumn_;
    }

    void endLine() {
        result_.bytes.push_back(carriageReturn);
        result_.bytes.push_back(lineFeed);
        ++position_.line;
        // Source columns start at 1 for people to read; the output column starts at 0 so that its
        // remainder by the tab size finds the stops.
        position_.column = 1;
        outputColumn_ = 0;
    }

    std::span<const uint8_t> source_;
    const PrepareOptions& options_;
    PreparedText result_;
    std::size_t at_ = 0;
    TextPosition position_;
    std::size_t outputColumn_ = 0;
};

} // namespace

PreparedText prepareText(std::span<const uint8_t> source, const PrepareOptions& options) {
    return Preparer(source, options).run();
}

// Not a full inverse of prepareText: spaces made from tabs stay spaces, and replaced characters, a
// dropped byte order mark or a dropped end-of-file mark do not come back. A CR without an LF after
// it is kept.
std::vector<uint8_t> preparedToUtf8(std::span<const uint8_t> prepared) {
    std::vector<uint8_t> text;
    // Only a starting size, since bytes from 80h grow to two or three bytes each.
    text.reserve(prepared.size());
    for (std::size_t at = 0; at < prepared.size(); ++at) {
        const uint8_t byte = prepared[at];
        if (byte == carriageReturn && at + 1 < prepared.size() && prepared[at + 1] == lineFeed) {
            continue; // the LF that follows stays
        }
        // Control codes pass through unchanged instead of becoming the glyphs code page 437 has
        // for them.
        if (byte < firstShownByte) {
            text.push_back(byte);
            continue;
        }
        const std::string utf8 = pc::cp437ToUtf8(byte);
        text.insert(text.end(), utf8.begin(), utf8.end());
    }
    return text;
}

} // namespace config_tool
