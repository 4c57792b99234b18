// The host's clock for deadlines and time-outs: milliseconds that only go
// forward, whatever is done to the time of day meanwhile.
#pragma once

#include <cstdint>

namespace terminal {

uint64_t monotonicMs();

} // namespace terminal
