// The viewer's fixed screen: the blue top row with the centred title bar, the
// frame around the text window, and the key-help status row. Drawn once.
#pragma once

#include "frame/pc_services.h"
#include "frame/reader_config.h"

namespace screen {

void drawLayout(frame::PcServices& pc, const frame::ReaderConfig& config);

} // namespace screen
