// iconv converts in pieces of a fixed size; a failure names the line and
// column of the bytes it stopped at.
#include "config_tool/text_encoding.h"

#include <cerrno>
#include <iconv.h>

#include "config_tool/code_page.h"
#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

// Line and column (from 1, in bytes) of offset `at`.
std::string placeOf(std::span<const uint8_t> source, std::size_t at) {
    // Only the bytes before `at` are walked, so offset 0 is always 1:1.
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        // A CR ends a line only when no LF follows it, so a CR LF moves the line on once, at its
        // LF. In "a\r\nb" the b at offset 3 is at 2:1.
        const bool ends = source[i] == '\n' ||
                          (source[i] == '\r' && (i + 1 >= source.size() || source[i + 1] != '\n'));
        line += ends ? 1 : 0;
        column = ends ? 1 : column + 1;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

} // namespace

bool iconvKnows(const std::string& name) {
    return IconvConverter("UTF-8", name).valid();
}

std::vector<uint8_t> convertToUtf8(std::span<const uint8_t> source, const std::string& name,
                                   const std::string& file) {
    IconvConverter converter("UTF-8", name);
    if (!converter.valid()) {
        throw Failure("--from: the system's iconv does not know '" + shownText(name) + "'");
    }
    std::vector<uint8_t> result;
    // iconv wants a pointer to plain char that it can move, hence the copy; offsets in it equal
    // offsets in `source`.
    std::vector<char> input(source.begin(), source.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[16384];
    while (true) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // With no input left iconv gets a null pointer, so an empty source ends in the first round
        // with an empty result.
        const std::size_t done =
            iconv(converter.handle(), inLeft > 0 ? &in : nullptr, &inLeft, &out, &outLeft);
        // Taken before the insert below, whose allocation could change errno.
        const int error = errno;
        // Done before the result is judged: a round that stops with E2BIG has still converted a
        // piece, and the next round writes over the buffer.
        result.insert(result.end(), buffer, out);
        if (done != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) {
                break;
            }
            continue;
        }
        // The buffer is full. iconv has moved `in` and `inLeft` past what it converted, so the
        // next round goes on from there.
        if (error == E2BIG) {
            continue;
        }
        // iconv leaves `in` at the start of the sequence it could not convert.
        const auto at = static_cast<std::size_t>(in - input.data());
        throw Failure(shownText(file) + ":" + placeOf(source, at) + ": " +
                      (error == EINVAL ? "the text ends inside a character of " + name
                                       : "the bytes there are no character of " + name) +
                      "; nothing written");
    }
    return result;
}

} // namespace config_tool
