// The whole text is in memory, so it is judged and prepared in one pass each.
#include "hosts/web/text_preparation.h"

#include "preparation/preparer.h"
#include "preparation/utf8.h"

namespace web {
namespace {

constexpr uint8_t replacement[] = {'?'};

preparation::Options readerOptions() {
    preparation::Options options;
    options.replace = true;
    options.replacement = replacement;
    options.replacementLength = sizeof replacement;
    return options;
}

} // namespace

bool isModernText(const uint8_t* bytes, std::size_t size, bool cutShort) {
    bool beyondAscii = false;
    bool tab = false;
    std::size_t at = 0;
    while (at < size) {
        const uint8_t byte = bytes[at];
        if (byte < 0x80) {
            tab = tab || byte == '\t';
            ++at;
            continue;
        }
        const preparation::Utf8Step step = preparation::decodeUtf8(bytes, size, at);
        if (!step.valid && !(step.cut && cutShort)) {
            return false;
        }
        beyondAscii = true;
        at += step.length;
    }
    return beyondAscii || tab;
}

// The layout step for the window (Markdown, and plain paragraphs wider than
// the window wrapped again) belongs before this preparation, once the shared
// preparation offers it: `source` is then the laid-out text.
PreparedText prepareText(const uint8_t* source, std::size_t size, bool sourceCut, uint8_t* out,
                         std::size_t capacity) {
    preparation::Preparer preparer(readerOptions(), nullptr, nullptr);
    preparation::OutputBuffer output{out, capacity};
    preparer.prepare(source, size, !sourceCut, output);
    const bool whole = !output.full && !sourceCut && preparer.finish(output);
    return {output.size, !whole};
}

} // namespace web
