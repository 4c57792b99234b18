// The viewer's main loop: shows the first page, then runs one command per key
// until Esc.
#pragma once

#include "core/screen/view_state.h"

namespace viewer {

void runKeyLoop(screen::ViewContext& context);

} // namespace viewer
