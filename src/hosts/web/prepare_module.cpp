// The preparation's own module, reader-prepare.wasm: the page loads it only
// for a modern text its query string names, so that the fold table stays out
// of what every visit loads. The page writes the fetched text into its
// source area, runs it, and reads the prepared bytes from its output area.
#include <cstddef>
#include <cstdint>

#include "hosts/web/text_preparation.h"

namespace {

// As much of an answer as the page keeps, and one byte more than the reader
// reads, which tells it the text went on.
constexpr std::size_t sourceCapacity = std::size_t{1} << 20;
constexpr std::size_t outputCapacity = 65536;

uint8_t source[sourceCapacity];
uint8_t output[outputCapacity];
bool lastCut = false;

} // namespace

extern "C" {

__attribute__((used)) uint8_t* prepare_source() {
    return source;
}

__attribute__((used)) uint8_t* prepare_output() {
    return output;
}

// Judges the `size` bytes of the source area, and prepares a modern text into
// the output area: its size there, or -1 when the text stays as it is.
__attribute__((used)) int prepare_text(int size, int sourceCut) {
    const std::size_t length = size < 0 ? 0 : static_cast<std::size_t>(size);
    if (length > sourceCapacity || !web::isModernText(source, length, sourceCut != 0)) {
        return -1;
    }
    const web::PreparedText prepared =
        web::prepareText(source, length, sourceCut != 0, output, outputCapacity);
    lastCut = prepared.cut;
    return static_cast<int>(prepared.size);
}

// Whether the last prepared text goes on past the output area.
__attribute__((used)) int prepare_cut() {
    return lastCut ? 1 : 0;
}
}
