// The guess weighs each byte from 80h by its neighbours: a letter of either
// code page sits between letters, a line or block of code page 437 beside
// another one, CP1252's quotes and dashes beside spaces and letters.
#include "config_tool/text_encoding.h"

#include <cerrno>
#include <iconv.h>

#include "config_tool/code_page.h"
#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

// Converter of the system's iconv, closed when it goes.
class Converter {
  public:
    explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return handle_; }

  private:
    iconv_t handle_;
};

bool isAsciiLetter(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The bytes of CP1252's punctuation that texts use most: the euro sign, the
// ellipsis, quotes, the bullet, dashes and the trade mark sign. (Its letters
// from 80h are rare; where code page 437 has letters too, they count for it.)
bool isWindowsPunctuation(uint8_t byte) {
    return byte == 0x80 || byte == 0x85 || (byte >= 0x91 && byte <= 0x97) || byte == 0x99;
}

// Line and column (from 1, in bytes) of offset `at`.
std::string placeOf(std::span<const uint8_t> source, std::size_t at) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        const bool ends = source[i] == '\n' ||
                          (source[i] == '\r' && (i + 1 >= source.size() || source[i + 1] != '\n'));
        line += ends ? 1 : 0;
        column = ends ? 1 : column + 1;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

bool iconvKnows(const std::string& name) {
    return Converter(name).valid();
}

std::vector<uint8_t> convertToUtf8(std::span<const uint8_t> source, const std::string& name,
                                   const std::string& file) {
    Converter converter(name);
    if (!converter.valid()) {
        throw Failure("--from: the system's iconv does not know '" + shownText(name) + "'");
    }
    std::vector<uint8_t> result;
    std::vector<char> input(source.begin(), source.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[16384];
    while (true) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done =
            iconv(converter.handle(), inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        const int error = errno;
        result.insert(result.end(), buffer, out);
        if (done != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        if (error == E2BIG) {
            continue;
        }
        const auto at = static_cast<std::size_t>(in - input.data());
        throw Failure(shownText(file) + ":" + placeOf(source, at) + ": " +
                      (error == EINVAL ? "the text ends inside a character of " + name
                                       : "the bytes there are no character of " + name) +
                      "; nothing written");
    }
    return result;
}

LikelyEncoding guessEncoding(std::span<const uint8_t> text) {
    std::size_t latin = 0;
    std::size_t windows = 0;
    std::size_t dos = 0;
    for (std::size_t at = 0; at < text.size();) {
        const uint8_t byte = text[at];
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = decodeUtf8(text, at);
        if (step.valid) {
            at += step.length; // UTF-8 among the bytes says nothing of the rest
            continue;
        }
        const uint8_t before = at > 0 ? text[at - 1] : ' ';
        const uint8_t after = at + 1 < text.size() ? text[at + 1] : ' ';
        const bool inWord = isAsciiLetter(before) || isAsciiLetter(after);
        const bool besideHigh = before >= 0x80 || after >= 0x80;
        if (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7 && inWord) {
            ++latin;
        }
        // 80h-9Fh are control codes in Latin-1, which no text holds; CP1252
        // has its quotes, dashes and signs there, code page 437 letters.
        if (isWindowsPunctuation(byte)) {
            ++windows;
        } else if (byte <= 0xA5 && inWord) {
            ++dos; // code page 437's letters
        }
        if (byte >= 0xB0 && byte <= 0xDF && besideHigh) {
            dos += 2; // a frame's lines and blocks come in runs
        }
        ++at;
    }
    if (dos > latin + windows) {
        return LikelyEncoding::Cp437;
    }
    return windows > 0 ? LikelyEncoding::Cp1252 : LikelyEncoding::Latin1;
}

std::string encodingName(LikelyEncoding encoding) {
    switch (encoding) {
    case LikelyEncoding::Latin1:
        return "Latin-1";
    case LikelyEncoding::Cp1252:
        return "CP1252 (Windows Latin-1)";
    case LikelyEncoding::Cp437:
        return "code page 437";
    }
    return "";
}

std::string fromOption(LikelyEncoding encoding) {
    switch (encoding) {
    case LikelyEncoding::Latin1:
        return "latin1";
    case LikelyEncoding::Cp1252:
        return "cp1252";
    case LikelyEncoding::Cp437:
        return "cp437";
    }
    return "";
}

} // namespace config_tool
