// Sums the image as DOS loaded it (at 100h of the program's segment, where the
// compiler's near pointers reach it) and compares with the word that the build
// stored after the configuration block.
#include "hosts/dos/image_check.h"

#include "hosts/dos/image_checksum.h"
#include "hosts/dos/interrupts.h"

// The stored word, written by the build after linking. It is defined in
// assembly so that the compiler cannot know, and fold, its value.
asm(R"(
    .section .image_checksum,"a",@progbits
    .globl storedImageChecksum
storedImageChecksum:
    .word 0
)");

extern "C" {
extern const uint16_t storedImageChecksum;
extern const uint8_t imageStart[]; // from the linker script
extern const uint8_t imageEnd[];
}

namespace dos {

bool checkOwnImage(platform::PcServices& pc) {
    const auto size = static_cast<uint16_t>(nearOffset(imageEnd) - nearOffset(imageStart));
    if (imageChecksum(imageStart, size) == storedImageChecksum) {
        return true;
    }
    showImageDamaged(pc);
    return false;
}

} // namespace dos
