/*
 * Turns the kernel's monotonic seconds and nanoseconds into one millisecond count.
 */
#include "hosts/terminal/support/clock.h"

#include <ctime>

namespace terminal {

uint64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Rounds down: 2 s and 5,999,999 ns give 2005.
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

} // namespace terminal
