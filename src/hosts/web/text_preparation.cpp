// The whole text is in memory, so it is judged and prepared in one pass each,
// by the shared preparation's reading of a whole text.
#include "hosts/web/text_preparation.h"

#include "preparation/whole_text.h"

namespace web {
namespace {

// Where a text is laid out for the window before it is prepared: as much as
// the page keeps of an answer, and room for the indentation wrapped lines
// take on.
uint8_t laidOut[(std::size_t{1} << 20) * 3 / 2];

} // namespace

bool isModernText(const uint8_t* bytes, std::size_t size, bool cutShort) {
    return preparation::judgeWholeText(bytes, size, cutShort).prepare;
}

PreparedText prepareText(const uint8_t* source, std::size_t size, bool sourceCut, uint8_t* out,
                         std::size_t capacity) {
    const preparation::WholeTextJudgement judgement =
        preparation::judgeWholeText(source, size, sourceCut);
    bool full = false;
    const std::size_t prepared = preparation::prepareWholeText(
        source, size, !sourceCut, judgement, laidOut, sizeof laidOut, out, capacity, full);
    return {prepared, full || sourceCut};
}

} // namespace web
