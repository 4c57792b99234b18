// The run layer shared by the screen and print tests.
#include "support/cell_runs.h"

namespace fake {

void layRuns(pc::PcVideo& video, const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        unsigned cell = run.row * 80u + run.column;
        for (const char character : run.text) {
            const auto row = static_cast<uint8_t>(cell / 80u);
            const auto column = static_cast<uint8_t>(cell % 80u);
            video.storeCharacter(row, column, static_cast<uint8_t>(character));
            video.storeAttribute(row, column, run.attribute);
            ++cell;
        }
    }
}

} // namespace fake
