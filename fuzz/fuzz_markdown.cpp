// The Markdown layout on any bytes, at a width from the input: it returns,
// no line it makes passes the reach, and every word of the parser's own plain
// text is in it, in order (with the layout's link numbers and drawing left
// out, and the marks between words, which the plain text sometimes drops).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "markdown/markdown_layout.h"
#include "preparation/utf8.h"
#include "support/laid_out_words.h"

namespace {

std::string parsersPlainText(const std::vector<uint8_t>& source) {
    return laid_out_words::parsersPlainText(reinterpret_cast<const char*>(source.data()),
                                            source.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    preparation::LayoutOptions options;
    options.width = static_cast<uint16_t>(20 + input.byte() % 55);
    const std::vector<uint8_t> source = input.rest(1 << 16);
    // The layout is given UTF-8 only (the hosts lay out no other text); and
    // a text that draws with the layout's own box lines or bullet would make
    // the check take its characters for the layout's.
    for (std::size_t at = 0; at < source.size();) {
        const preparation::Utf8Step step =
            preparation::decodeUtf8(source.data(), source.size(), at);
        const bool drawn = (step.point >= 0x2500 && step.point <= 0x259F) || step.point == 0x2219;
        if (!step.valid || drawn) {
            return 0;
        }
        at += step.length;
    }
    std::vector<uint8_t> buffer(64 * source.size() + 4096);
    preparation::OutputBuffer out{buffer.data(), buffer.size()};
    preparation::LayoutReport report;
    fuzz::require(markdown::layOutMarkdown(source.data(), source.size(), options, out, report),
                  "the layout fits a buffer of 64 times the source");
    const std::string laidOut(buffer.begin(),
                              buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
    for (std::size_t at = 0; at < out.size;) {
        std::size_t end = at;
        while (end < out.size && out.bytes[end] != '\n') {
            ++end;
        }
        const std::size_t columns = preparation::columnsOfText(options, {out.bytes + at, end - at});
        fuzz::require(columns <= options.reach, "no laid-out line passes the reach");
        at = end + 1;
    }
    fuzz::require(laid_out_words::keepsWordsInOrder(parsersPlainText(source), laidOut),
                  "every word of the parser's plain text is kept, in order");
    return 0;
}
