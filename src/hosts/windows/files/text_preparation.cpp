// The same judgement and options as the terminal host's FILE: UTF-8 decoding
// of the start, a question mark for a character nothing folds.
#include "hosts/windows/files/text_preparation.h"

#include "preparation/preparer.h"
#include "preparation/utf8.h"

namespace windows {
namespace {

constexpr uint8_t replacement[] = {'?'};

} // namespace

bool wantsPreparation(const uint8_t* bytes, std::size_t size) {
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
        if (!step.valid && !step.cut) {
            return false;
        }
        beyondAscii = true;
        at += step.length;
    }
    return beyondAscii || tab;
}

std::size_t prepareShown(const uint8_t* source, std::size_t size, bool whole, uint8_t* into,
                         std::size_t capacity, bool& full) {
    preparation::Options options;
    options.replace = true;
    options.replacement = replacement;
    options.replacementLength = sizeof replacement;
    preparation::Preparer preparer(options, nullptr, nullptr);
    preparation::OutputBuffer out{into, capacity};
    preparer.prepare(source, size, whole, out);
    if (whole && !out.full && !preparer.finish(out)) {
        out.full = true;
    }
    full = out.full;
    return out.size;
}

} // namespace windows
