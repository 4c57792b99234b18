// The viewer's fixed screen: the blue top row with the centred title bar, the
// frame around the text window, and the key-help status row. Drawn once.
#pragma once

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"

namespace screen {

void drawLayout(platform::PcServices& pc, const config::ReaderConfig& config);

} // namespace screen
