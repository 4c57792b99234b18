// The same judgement and options as the terminal host's FILE, by the shared
// preparation's reading of a whole text: UTF-8 decoding, a question mark for
// a character nothing folds, a text wider than the window laid out first.
#include "hosts/windows/files/text_preparation.h"

#include "preparation/whole_text.h"

namespace windows {

bool wantsPreparation(const uint8_t* bytes, std::size_t size) {
    return preparation::judgeWholeText(bytes, size, true).prepare;
}

std::size_t prepareShown(const uint8_t* source, std::size_t size, bool whole, uint8_t* scratch,
                         std::size_t scratchCapacity, uint8_t* into, std::size_t capacity,
                         bool& full) {
    const preparation::WholeTextJudgement judgement =
        preparation::judgeWholeText(source, size, true);
    return preparation::prepareWholeText(source, size, whole, judgement, scratch, scratchCapacity,
                                         into, capacity, full);
}

} // namespace windows
