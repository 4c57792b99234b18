// The DOS entry of the reader: gives back the memory the program does not use,
// reserves a 64 KiB segment for the text, puts in its own critical-error
// handler, and runs the reader with the image's own block and check.
#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/dos/dos_pc.h"
#include "hosts/dos/image_check.h"
#include "hosts/dos/interrupts.h"
#include "hosts/dos/start.h"

// DOS's critical-error handler asks "Abort, Retry, Fail" over the screen; this
// one answers Fail (AL=3) at once, so a disk or device error just fails the
// DOS call that met it. DOS puts the previous handler back when the program
// ends, from the copy it keeps in the program's PSP.
asm(R"(
    .section .text.criticalErrorHandler,"ax",@progbits
criticalErrorHandler:
    movb $3, %al
    iretw
)");

extern "C" {
extern const uint8_t criticalErrorHandler[];
extern const uint8_t stackTop[]; // from the linker script: the end of the program's memory
}

namespace {

constexpr uint8_t criticalErrorVector = 0x24;
constexpr uint16_t textParagraphs = 0x1000; // 64 KiB

text::TextBuffer textBuffer;

void installCriticalErrorHandler() {
    static_cast<void>(
        dos::dosCall(0x25, criticalErrorVector, 0, 0, dos::nearOffset(criticalErrorHandler)));
}

// Shrinks the program's memory block (it starts at the PSP, which is ES) to
// what the image, its data and its stack take, then asks DOS for the text's
// own segment. Returns 0 when DOS has no such block free.
uint16_t reserveTextSegment() {
    const auto programParagraphs = static_cast<uint16_t>((dos::nearOffset(stackTop) + 15u) >> 4);
    if (dos::dosCall(0x4A, 0, programParagraphs).carry()) {
        return 0;
    }
    const dos::Registers allocated = dos::dosCall(0x48, 0, textParagraphs);
    return allocated.carry() ? 0 : allocated.ax;
}

} // namespace

extern "C" uint8_t dosMain() {
    dos::DosPc pc;
    const uint16_t segment = reserveTextSegment();
    if (segment == 0) {
        dos::dosWrite("-- NOT ENOUGH MEMORY FOR THE TEXT, Program abort !\r\n$");
        pc.terminate(0);
    }
    textBuffer.placeAt(segment);
    installCriticalErrorHandler();
    reader::runReader(pc, config::programConfig, textBuffer, dos::checkOwnImage);
    return 0;
}
