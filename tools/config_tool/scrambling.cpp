// Descrambling runs the loader's own routine on each piece, so the tool can't
// drift from what the reader does; scrambling adds the loader's subtrahend to
// each whole little-endian word where the loader subtracts it.
#include "config_tool/scrambling.h"

#include <algorithm>
#include <memory>

#include "config_tool/text_facts.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

// Scrambles and descrambles texts without changing their length, and words the warnings about what
// a reader would leave out. Both directions copy their input and walk the copy in pieces of this
// size, so the borders fall at the same offsets and one undoes the other. The size is odd, so a
// full piece ends in an unpaired byte and the next piece starts its words anew.
constexpr std::size_t pieceSize = text::maxTextBytes;

// Bytes 41h 42h make the word 4241h; adding 1000h gives 5241h, stored as 41h 52h. The sum wraps at
// 16 bits, which the loader's subtraction undoes: FFFFh + 2 = 0001h, and 0001h - 2 = FFFFh.
// Testing at + 1 leaves an odd last byte alone and copes with an empty piece.
void scramblePiece(std::span<uint8_t> piece, uint16_t subtrahend) {
    for (std::size_t at = 0; at + 1 < piece.size(); at += 2) {
        const auto word = static_cast<uint16_t>(piece[at] | (piece[at + 1] << 8));
        const auto result = static_cast<uint16_t>(word + subtrahend);
        piece[at] = static_cast<uint8_t>(result & 0xFF);
        piece[at + 1] = static_cast<uint8_t>(result >> 8);
    }
}

// A piece must not be over pieceSize, or the 16-bit cast would cut its length. The buffer may
// still hold the end of a longer piece before it, so just this piece's length is copied back.
void descramblePiece(std::span<uint8_t> piece, uint16_t key, text::TextBuffer& buffer) {
    std::copy(piece.begin(), piece.end(), buffer.hostBytes());
    text::descramble(buffer, static_cast<uint16_t>(piece.size()), key);
    std::copy(buffer.hostBytes(), buffer.hostBytes() + piece.size(), piece.begin());
}

std::string bytesText(std::size_t count) {
    return withThousands(count) + (count == 1 ? " byte" : " bytes");
}

} // namespace

std::vector<uint8_t> scrambleText(std::span<const uint8_t> plain, uint16_t key) {
    std::vector<uint8_t> bytes(plain.begin(), plain.end());
    scrambleInPlace(bytes, key);
    return bytes;
}

void scrambleInPlace(std::span<uint8_t> bytes, uint16_t key) {
    const uint16_t subtrahend = text::scrambleSubtrahend(key);
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        const std::size_t length = std::min(pieceSize, bytes.size() - at);
        scramblePiece(bytes.subspan(at, length), subtrahend);
    }
}

std::vector<uint8_t> descrambleText(std::span<const uint8_t> scrambled, uint16_t key) {
    std::vector<uint8_t> bytes(scrambled.begin(), scrambled.end());
    const auto buffer = std::make_unique<text::TextBuffer>();
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        const std::size_t length = std::min(pieceSize, bytes.size() - at);
        descramblePiece(std::span(bytes).subspan(at, length), key, *buffer);
    }
    return bytes;
}

namespace {

// A DOS text's end-of-file mark (1Ah, with only more of them or 00h after
// it): the end of the text, which the reader's window never shows anyway,
// not a line it hides.
bool endsInEndOfFileMark(std::span<const uint8_t> tail) {
    constexpr uint8_t endOfFileMark = 0x1A;
    return !tail.empty() && tail.front() == endOfFileMark &&
           std::all_of(tail.begin(), tail.end(),
                       [](uint8_t byte) { return byte == endOfFileMark || byte == 0; });
}

} // namespace

std::vector<std::string> textWarnings(std::span<const uint8_t> plain) {
    std::vector<std::string> warnings;
    if (plain.size() > pieceSize) {
        warnings.push_back("the text is " + bytesText(plain.size()) + " long; the reader reads " +
                           "only the first " + bytesText(pieceSize) + " and will not show the " +
                           "rest");
    }
    const auto read = plain.first(std::min(plain.size(), pieceSize));
    const auto lastLineFeed = std::find(read.rbegin(), read.rend(), text::lineFeed);
    if (read.empty()) {
        warnings.emplace_back("the text is empty; the reader will report a text file error");
    } else if (lastLineFeed == read.rend()) {
        warnings.emplace_back("the text holds no line feed; the reader will report a text file "
                              "error");
    } else if (lastLineFeed != read.rbegin() &&
               !endsInEndOfFileMark(
                   read.last(static_cast<std::size_t>(lastLineFeed - read.rbegin())))) {
        const auto after = static_cast<std::size_t>(lastLineFeed - read.rbegin());
        warnings.push_back(plain.size() > pieceSize
                               ? "the reader will not show the " + bytesText(after) +
                                     " after the last line feed in the bytes it reads"
                               : "the last line has no line feed; the reader will not show its " +
                                     bytesText(after));
    }
    return warnings;
}

} // namespace config_tool
