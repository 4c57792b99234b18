// The self-integrity test's checksum over the program's .COM image, shared by
// the image itself and the build step that stores the checksum into it. The
// configuration block is left out, since distributors patch it, and so is the
// stored checksum right after it.
#pragma once

#include <cstdint>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"

namespace dos {

// Image offsets (the image is loaded at 100h): the entry jump, the block, the
// checksum word, then the code.
inline constexpr uint16_t blockOffset = 3;
inline constexpr uint16_t checksumOffset = blockOffset + config::configBlockSize;
inline constexpr uint16_t codeOffset = checksumOffset + 2;

// Rotate right and add, byte by byte: any single damaged byte, and most
// swaps of two bytes, change the sum.
inline uint16_t addToChecksum(uint16_t sum, const uint8_t* bytes, uint16_t from, uint16_t to) {
    for (uint16_t i = from; i < to; ++i) {
        sum = static_cast<uint16_t>(((sum >> 1) | (sum << 15)) + bytes[i]);
    }
    return sum;
}

// The checksum of an image of `size` bytes (at least codeOffset).
inline uint16_t imageChecksum(const uint8_t* image, uint16_t size) {
    return addToChecksum(addToChecksum(0, image, 0, blockOffset), image, codeOffset, size);
}

// Shown where the text file error goes, and ended the same way, with a beep.
inline void showImageDamaged(platform::PcServices& pc) {
    pc.setCursor(23, 1);
    pc.writeString("-- PROGRAM FILE DAMAGED, Program abort !\a$");
}

} // namespace dos
