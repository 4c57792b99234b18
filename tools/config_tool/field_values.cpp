// Parsing and formatting of field values. The title is a code page 437
// attribute string, so UTF-8 becomes code page 437 bytes, and the bytes that
// act in a title (01h, 0Ah, 0Dh) come only from explicit \xHH escapes.
#include "config_tool/field_values.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "config_tool/code_page.h"
#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

// This one field is picked out by its name, which must match the entry in configFields: the match
// gives it the limit of 78 and decimal output, where other byte fields get 255 and hexadecimal.
constexpr std::string_view countFieldName = "titleLength";

bool isCount(const config::ConfigField& field) {
    return field.name == countFieldName;
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty for no digits or a character outside the base. An overflow doesn't end the loop, so a bad
// character after it still makes the text malformed rather than too large.
std::optional<uint64_t> parseDigits(std::string_view digits, unsigned base) {
    if (digits.empty()) {
        return std::nullopt;
    }
    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    bool overflow = false;
    for (const char c : digits) {
        const int digit = digitValue(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            return std::nullopt;
        }
        const auto d = static_cast<uint64_t>(digit);
        // Tests value * base + d > largest without computing it. In base 10, 1844674407370955161
        // may still take the digit 5, which gives the largest value exactly, but 6 overflows.
        if (value > (largest - d) / base) {
            overflow = true;
        } else {
            value = value * base + d;
        }
    }
    return overflow ? largest : value;
}

// `digits` is a minimum width, filled with zeros: 0Ah with 2 digits gives "0Ah", and a larger
// value simply runs longer. Even 16 digits, the h and the final zero fit in the buffer.
std::string hexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(value));
    return text;
}

// One UTF-8 character from `text` at `at`, which is moved past it. Throws on
// bytes that are not UTF-8 (a byte of another code page, a cut sequence).
char32_t decodeCharacter(std::string_view text, std::size_t& at) {
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const Utf8Step step = decodeUtf8(bytes, at);
    if (!step.valid) {
        throw Failure(step.cut ? "it ends inside a UTF-8 character"
                               : "it is not UTF-8 text (write a byte as \\xHH)");
    }
    // Reached only for a valid character, so a failure leaves `at` where the bad bytes start.
    at += step.length;
    return step.point;
}

// As every message names a character: its bytes as \xHH and its code point,
// never the character itself, which may be a control, a direction override
// or a mark that joins the quote before it.
std::string describeCharacter(std::string_view utf8, char32_t point) {
    return "'" + shownText(utf8) + "' (" + codePointName(point) + ")";
}

// The code page 437 byte of a character of a title argument.
uint8_t titleByte(std::string_view utf8, char32_t point) {
    const std::optional<uint8_t> glyph = glyphByte(point);
    if (!glyph) {
        throw Failure(describeCharacter(utf8, point) + " is not in code page 437");
    }
    const uint8_t code = *glyph;
    struct Meaning {
        uint8_t code;
        const char* what;
    };
    constexpr Meaning meanings[] = {{0x01, "an attribute change"},
                                    {0x0A, "a move one row down"},
                                    {0x0D, "a return to the first column"}};
    for (const Meaning& meaning : meanings) {
        // A glyph may share its byte with one that acts in a title. Storing it would change the
        // layout instead of showing the glyph, so the user has to ask for that byte with an
        // escape, such as \x0D for 0Dh.
        if (code == meaning.code) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            throw Failure(describeCharacter(utf8, point) + " is code page 437 byte " +
                          hexText(meaning.code, 2) + ", which a title reads as " + meaning.what +
                          "; write " + escape + " if that is meant");
        }
    }
    return code;
}

uint8_t characterByte(std::string_view argument, std::size_t& at, bool codePage437) {
    // decodeCharacter moves `at`, so the start is kept to cut out the character's own UTF-8 bytes
    // for the messages.
    const std::size_t start = at;
    const char32_t point = decodeCharacter(argument, at);
    const std::string_view utf8 = argument.substr(start, at - start);
    // Stands before the ASCII shortcut, which would otherwise let a raw line break or tab through
    // as a byte.
    if (point < 0x20 || point == 0x7F) {
        char message[80];
        std::snprintf(message, sizeof message,
                      "it holds the control character %02Xh (write a byte as \\xHH)",
                      static_cast<unsigned>(point));
        throw Failure(message);
    }
    // Printable ASCII has the same values in code page 437, so names and titles share this path
    // and need no glyph lookup.
    if (point < 0x80) {
        return static_cast<uint8_t>(point);
    }
    if (!codePage437) {
        throw Failure(describeCharacter(utf8, point) +
                      " is not ASCII: a DOS name is ASCII (write a byte as \\xHH)");
    }
    return titleByte(utf8, point);
}

// The number's limit: what the field's width holds, less for titleLength.
uint64_t largestValue(const config::ConfigField& field) {
    if (isCount(field)) {
        return maxTitleLength;
    }
    // Gives 255 for a width of 1 and 65,535 for 2. The width must stay below 8, as a shift by 64
    // bits is undefined.
    return (uint64_t{1} << (8 * field.width)) - 1;
}

std::string limitReason(const config::ConfigField& field) {
    if (isCount(field)) {
        return "the title bar, titleLength + 2 cells, must fit on the 80-column row";
    }
    return field.width == 1 ? "the field is one byte" : "the field is 16 bits";
}

std::string formatLimit(const config::ConfigField& field) {
    // Two hexadecimal digits for each byte, so the limit reads FFh or FFFFh, in the form show uses
    // for the values.
    return isCount(field) ? std::to_string(largestValue(field))
                          : hexText(largestValue(field), field.width * 2);
}

std::vector<uint8_t> encodeNumber(const config::ConfigField& field, std::string_view value) {
    const auto number = parseNumber(value);
    if (!number) {
        throw UsageError("'" + shownText(value) +
                         "' is not a number (decimal, 0x-prefixed or with a trailing h: 79, "
                         "0x4F, 4Fh)");
    }
    if (*number > largestValue(field)) {
        throw Failure(shownText(value) + " is over " + formatLimit(field) + ": " +
                      limitReason(field));
    }
    std::vector<uint8_t> bytes(field.width);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(*number >> (8 * i));
    }
    return bytes;
}

// A name or title: its bytes, then zero bytes to the field's width.
std::vector<uint8_t> encodeText(const config::ConfigField& field, std::string_view value) {
    const bool isTitle = field.kind == config::FieldKind::Title;
    const char* what = isTitle ? "the title" : "the file name";
    std::vector<uint8_t> bytes = parseByteText(value, isTitle);
    // An explicit \x00 gets through parseByteText. Stored, it would hide everything after it,
    // because texts end at their first zero byte.
    if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end()) {
        throw Failure(std::string("a zero byte would end ") + what + " there");
    }
    // A field 13 bytes wide takes at most 12. These are encoded bytes, so a title character that
    // needs several bytes in UTF-8 counts once.
    const std::size_t capacity = field.width - 1u; // one byte stays for the zero
    if (bytes.size() > capacity) {
        throw Failure(std::string(what) + " is " + std::to_string(bytes.size()) +
                      " bytes long; the block holds at most " + std::to_string(capacity));
    }
    // Only the name must not be empty; an empty title is stored as zero bytes throughout.
    if (!isTitle && bytes.empty()) {
        throw Failure("the file name is empty");
    }
    // Fills the full width that storeField demands, so nothing of a longer old text stays behind
    // the new one.
    bytes.resize(field.width, 0);
    return bytes;
}

} // namespace

// The form decides the base: "10" is 10, "10h" and "0x10" are 16. "4F" without a mark is refused,
// as are a sign, a space, a bare "0x" or "h", and both marks at once.
std::optional<uint64_t> parseNumber(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return parseDigits(text.substr(2), 16);
    }
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        return parseDigits(text.substr(0, text.size() - 1), 16);
    }
    return parseDigits(text, 10);
}

std::vector<uint8_t> parseByteText(std::string_view argument, bool codePage437) {
    std::vector<uint8_t> bytes;
    std::size_t at = 0;
    while (at < argument.size()) {
        const std::string_view rest = argument.substr(at);
        // The doubled backslash is tested before \x, so that \\x41 gives a backslash followed by
        // x41 and not the byte 41h.
        if (rest.starts_with("\\\\")) {
            bytes.push_back('\\');
            at += 2;
        } else if (rest.starts_with("\\x")) {
            // The size test comes first because it guards the reads of rest[2] and rest[3].
            if (rest.size() < 4 || digitValue(rest[2]) < 0 || digitValue(rest[3]) < 0) {
                throw Failure("\\x must be followed by two hexadecimal digits");
            }
            bytes.push_back(static_cast<uint8_t>(digitValue(rest[2]) * 16 + digitValue(rest[3])));
            at += 4;
        } else if (rest[0] == '\\') {
            bytes.push_back('\\');
            ++at;
        } else {
            // characterByte moves `at` past the whole UTF-8 character itself, so nothing is added
            // here.
            bytes.push_back(characterByte(argument, at, codePage437));
        }
    }
    return bytes;
}

// The bytes 01h 1Fh 'H' 'i' 0Ah 'A' show 3 characters: the first pair and the row move don't
// count.
std::size_t titleShownLength(std::span<const uint8_t> title) {
    std::size_t shown = 0;
    for (std::size_t at = 0; at < title.size() && title[at] != 0; ++at) {
        if (title[at] == 0x01) {
            // Skipped without being looked at, so an attribute byte equal to 0Ah or 01h isn't
            // taken for a row move or another escape. A 01h at the very end just ends the loop.
            ++at; // the attribute byte
        } else if (title[at] != 0x0A) {
            ++shown;
        }
    }
    return shown;
}

std::string withThousands(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes before a digit when the digits left, this one included, form whole groups
        // of three: 1234567 gets them before the 2 and the 5. The test at > 0 keeps 123456 from
        // starting with one.
        if (at > 0 && (digits.size() - at) % 3 == 0) {
            text += ',';
        }
        text += digits[at];
    }
    return text;
}

std::string escapeBytes(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        // Comes before the printable range, which contains the backslash. Doubling it lets
        // parseByteText turn the output back into the same bytes.
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        }
    }
    return text;
}

std::string shownText(std::string_view text) {
    return escapeBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

const config::ConfigField* findField(std::string_view name) {
    for (const config::ConfigField& field : config::configFields) {
        // Reserved fields are treated as unknown names, which keeps them away from encodeField,
        // where they are a logic error. The result points into configFields itself, not to a copy.
        if (field.kind != config::FieldKind::Reserved && field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

std::vector<uint8_t> encodeField(const config::ConfigField& field, std::string_view value) {
    switch (field.kind) {
    case config::FieldKind::Byte:
    case config::FieldKind::Word:
        // Byte and word share one encoder, since the limit and the number of bytes both follow
        // from field.width.
        return encodeNumber(field, value);
    case config::FieldKind::Name:
    case config::FieldKind::Title:
        return encodeText(field, value);
    case config::FieldKind::Reserved:
        break;
    }
    throw std::logic_error("a reserved field is never set");
}

void storeField(std::span<uint8_t> block, const config::ConfigField& field,
                std::span<const uint8_t> bytes) {
    // std::copy checks no bounds, so a wrong length would overwrite the neighbouring fields. A
    // mismatch is a caller's mistake and not bad input, hence logic_error instead of Failure.
    if (bytes.size() != field.width || block.size() != config::configBlockSize) {
        throw std::logic_error("a field's bytes must fill the field");
    }
    std::copy(bytes.begin(), bytes.end(), block.begin() + field.offset);
}

std::string formatField(std::span<const uint8_t> block, const config::ConfigField& field) {
    // The block must reach at least to the field's end, since subspan doesn't check it.
    const auto bytes = block.subspan(field.offset, field.width);
    uint64_t number = 0;
    // Undoes encodeNumber's byte order: 34h 12h gives 1234h. It runs for texts as well, where the
    // number isn't used.
    for (std::size_t i = bytes.size(); i > 0; --i) {
        number = (number << 8) | bytes[i - 1];
    }
    // Texts end at their first zero byte; a field without one shows all its bytes.
    const auto text = bytes.first(static_cast<std::size_t>(
        std::find(bytes.begin(), bytes.end(), uint8_t{0}) - bytes.begin()));
    switch (field.kind) {
    case config::FieldKind::Byte:
        return isCount(field) ? std::to_string(number) : hexText(number, 2);
    case config::FieldKind::Word:
        return hexText(number, 4);
    case config::FieldKind::Name:
        return escapeBytes(text);
    case config::FieldKind::Title:
        return "\"" + escapeBytes(text) + "\"";
    case config::FieldKind::Reserved:
        break;
    }
    return hexText(number, field.width * 2);
}

} // namespace config_tool
