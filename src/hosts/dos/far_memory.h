// Bytes in another real-mode segment: the text buffer and the video memory lie
// outside the program's own 64 KiB, which the compiler's near pointers cover.
// The segment goes into FS for each access, since no BIOS or DOS call
// promises to keep FS, and the offset stays within 16 bits, as a real CPU
// faults on a real-mode offset past FFFFh.
#pragma once

#include <cstdint>

namespace dos {

inline uint8_t farRead(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)));
    return value;
}

inline void farWrite(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value));
}

} // namespace dos
