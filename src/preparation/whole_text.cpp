/*
 * Judging decodes the bytes as UTF-8 and stops at the first malformed sequence. Preparing follows
 * the judgement handed back to it: an optional layout pass into the scratch buffer, then one
 * Preparer run over whichever bytes result.
 */
#include "preparation/whole_text.h"

#include "preparation/line_builder.h"
#include "preparation/plain_layout.h"
#include "preparation/preparer.h"
#include "preparation/utf8.h"

namespace preparation {
namespace {

// A character nothing folds is shown as a question mark, as in reader FILE.
constexpr uint8_t replacement[] = {'?'};

} // namespace

WholeTextJudgement judgeWholeText(const uint8_t* bytes, std::size_t size, bool cutShort) {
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
        const Utf8Step step = decodeUtf8(bytes, size, at);
        // A cut sequence reaches the end of the bytes: E2h 82h there gives length 2, so with
        // `cutShort` it counts as beyond ASCII and the loop ends.
        if (!step.valid && !(step.cut && cutShort)) {
            return {};
        }
        beyondAscii = true;
        at += step.length;
    }
    const bool wide = widestLine(bytes, size, LayoutOptions{}) > windowWidth;
    return {beyondAscii || tab || wide, wide};
}

std::size_t prepareWholeText(const uint8_t* source, std::size_t size, bool whole,
                             WholeTextJudgement judgement, uint8_t* scratch,
                             std::size_t scratchCapacity, uint8_t* into, std::size_t capacity,
                             bool& full) {
    if (judgement.layOut) {
        OutputBuffer laidOut{scratch, scratchCapacity};
        LayoutReport report;
        // On failure `source` and `size` still describe the original text.
        if (layOutPlain(source, size, LayoutOptions{}, laidOut, report)) {
            source = scratch;
            size = laidOut.size;
        }
    }
    Options options;
    options.replace = true;
    options.replacement = replacement;
    options.replacementLength = sizeof replacement;
    Preparer preparer(options, nullptr, nullptr);
    OutputBuffer out{into, capacity};
    preparer.prepare(source, size, whole, out);
    // Skipped once `out` is full, since a line end would then follow text broken off midway.
    if (whole && !out.full && !preparer.finish(out)) {
        out.full = true;
    }
    full = out.full;
    return out.size;
}

} // namespace preparation
