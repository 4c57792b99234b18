// The DOS image's check of its own bytes, run by the loader between the line
// count and the settle delay.
#pragma once

#include "core/platform/pc_services.h"

namespace dos {

// True while the loaded image matches the checksum stored at build time;
// otherwise shows the damage message and returns false.
bool checkOwnImage(platform::PcServices& pc);

} // namespace dos
