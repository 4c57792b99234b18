// SNAP.COM: runs a program and saves its screens for the DOSBox tests:
//   SNAP read flags file program
// `read` is the key read (INT 16h AH=00h, counted from 1) before which the
// screen is also saved, 0 for none; the screen at the program's first clock
// read (INT 21h AH=2Ch) is always saved. `flags` holds letters, or "-": H hides
// waiting keys from INT 16h AH=01h, as a user who presses a key only later;
// M leaves the program too little memory for a 64 KiB segment.
#include "command_tail.h"
#include "hosts/dos/interrupts.h"
#include "hosts/dos/start.h"
#include "screen_record.h"

extern "C" {
dos_record::Snapshot snapshot;
uint16_t keyReadsLeft;
uint8_t hideWaitingKeys;
uint32_t previousKeyboard; // offset, then segment
uint32_t previousDos;
uint32_t savedStack;
extern const uint8_t stackTop[];
extern const uint8_t keyboardHook[];
extern const uint8_t dosHook[];
}

// captureScreen copies the 4000 bytes of video memory (B000h in mode 7, else
// B800h) and the page 0 cursor from the BIOS data area into the record at
// CS:DI, keeping every register. The hooks run on the program's stack with
// its DS, so they reach their own data through CS.
asm(R"(
    .section .text.snapHooks,"ax",@progbits
captureScreen:
    pushfw
    pushaw
    pushw %ds
    pushw %es
    cld
    pushw %cs
    popw %es
    movw $0x40, %ax
    movw %ax, %ds
    movb 0x49, %bl
    movw 0x50, %dx
    movw $0xB800, %ax
    cmpb $7, %bl
    jne 1f
    movw $0xB000, %ax
1:  movw %ax, %ds
    xorw %si, %si
    movw $2000, %cx
    rep movsw
    movb %dh, %al
    stosb
    movb %dl, %al
    stosb
    movb %bl, %al
    stosb
    popw %es
    popw %ds
    popaw
    popfw
    retw

    .globl keyboardHook
keyboardHook:
    cmpb $0x01, %ah
    je 2f
    cmpb $0x00, %ah
    jne 3f
    decw %cs:keyReadsLeft
    jnz 3f
    pushw %di
    movw $snapshot+8010, %di
    callw captureScreen
    popw %di
    orb $2, %cs:snapshot
3:  ljmpw *%cs:previousKeyboard
2:  cmpb $0, %cs:hideWaitingKeys
    je 3b
    sti
    cmpw %ax, %ax
    lretw $2

    .globl dosHook
dosHook:
    cmpb $0x2C, %ah
    jne 4f
    testb $1, %cs:snapshot
    jnz 4f
    orb $1, %cs:snapshot
    pushw %di
    movw $snapshot+4007, %di
    callw captureScreen
    popw %di
4:  ljmpw *%cs:previousDos
)");

namespace {

using namespace dos;

constexpr uint16_t keyboardSlot = 0x16 * 4;
constexpr uint16_t dosSlot = 0x21 * 4;
constexpr uint16_t programLeftParagraphs = 0x600; // 24 KiB: the reader's image, not its text

struct [[gnu::packed]] ExecBlock {
    uint16_t environment; // 0: a copy of ours
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
};

const uint8_t emptyTail[] = {0, 0x0D};

uint16_t codeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// Swaps an interrupt vector with interrupts off, returning the old one.
uint32_t swapVector(uint16_t slot, uint32_t handler) {
    uint32_t old;
    asm volatile("cli\n\tpushw $0\n\tpopw %%fs\n\t"
                 "movl %%fs:(%1), %0\n\tmovl %2, %%fs:(%1)\n\tsti"
                 : "=&r"(old)
                 : "r"(static_cast<uint32_t>(slot)), "r"(handler)
                 : "memory");
    return old;
}

uint32_t farPointer(const void* object) {
    return (static_cast<uint32_t>(codeSegment()) << 16) | nearOffset(object);
}

// EXEC keeps nothing but CS:IP for its caller on every DOS, so the stack and
// the registers the compiled code relies on are put back here.
bool runProgram(const char* program, const ExecBlock& block) {
    uint16_t ax = pair(0x4B, 0x00);
    uint16_t bx = nearOffset(&block);
    uint16_t dx = nearOffset(program);
    uint16_t flags;
    asm volatile(
        "pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\tpushw %%ds\n\tpushw %%es\n\t"
        "movl %%esp, %%cs:savedStack\n\t"
        "int $0x21\n\t"
        "movw %%cs, %%bx\n\tcli\n\tmovw %%bx, %%ss\n\tmovl %%cs:savedStack, %%esp\n\tsti\n\t"
        "popw %%es\n\tpopw %%ds\n\tpopl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\t"
        "pushfw\n\tpopw %w3"
        : "+a"(ax), "+b"(bx), "+d"(dx), "=r"(flags)
        :
        : "ecx", "cc", "memory");
    return (flags & carryFlag) == 0;
}

void leaveLittleMemory() {
    const uint16_t largest = dosCall(0x48, 0, 0xFFFF).bx;
    if (largest > programLeftParagraphs) {
        static_cast<void>(dosCall(0x48, 0, static_cast<uint16_t>(largest - programLeftParagraphs)));
    }
}

void capture(dos_record::Screen& screen) {
    asm volatile("callw captureScreen" : : "D"(nearOffset(&screen)) : "memory");
}

// Takes the keys the program left, so none reaches the next one.
uint8_t flushKeys() {
    uint8_t count = 0;
    for (;;) {
        Registers check{pair(0x01, 0)};
        interrupt<keyboardVector>(check);
        if (check.zero()) {
            return count;
        }
        Registers read{pair(0x00, 0)};
        interrupt<keyboardVector>(read);
        count = static_cast<uint8_t>(count + (count < 0xFF ? 1 : 0));
    }
}

bool writeSnapshot(const char* name) {
    const Registers created = dosCall(0x3C, 0, 0, 0, nearOffset(name));
    if (created.carry()) {
        return false;
    }
    const Registers written = dosCall(0x40, 0, created.ax, sizeof snapshot, nearOffset(&snapshot));
    static_cast<void>(dosCall(0x3E, 0, created.ax));
    return !written.carry() && written.ax == sizeof snapshot;
}

bool parseDecimal(const char* word, uint16_t& value) {
    value = 0;
    for (; *word != 0; ++word) {
        if (*word < '0' || *word > '9') {
            return false;
        }
        value = static_cast<uint16_t>(value * 10 + (*word - '0'));
    }
    return true;
}

bool hasFlag(const char* flags, char flag) {
    for (; *flags != 0; ++flags) {
        if (*flags == flag) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" uint8_t dosMain() {
    dos_helper::CommandTail tail;
    char readWord[6];
    char flags[8];
    char file[64];
    char program[64];
    uint16_t read;
    if (!tail.next(readWord, sizeof readWord) || !parseDecimal(readWord, read) ||
        !tail.next(flags, sizeof flags) || !tail.next(file, sizeof file) ||
        !tail.next(program, sizeof program)) {
        dosWrite("usage: SNAP read flags file program\r\n$");
        return 1;
    }
    // EXEC needs memory: keep only what this program takes.
    static_cast<void>(dosCall(0x4A, 0, static_cast<uint16_t>((nearOffset(stackTop) + 15u) >> 4)));
    if (hasFlag(flags, 'M')) {
        leaveLittleMemory();
    }
    keyReadsLeft = read;
    hideWaitingKeys = hasFlag(flags, 'H') ? 1 : 0;
    const uint16_t segment = codeSegment();
    const ExecBlock block{0, nearOffset(emptyTail), segment, 0x5C, segment, 0x6C, segment};
    previousKeyboard = swapVector(keyboardSlot, farPointer(keyboardHook));
    previousDos = swapVector(dosSlot, farPointer(dosHook));
    const bool ran = runProgram(program, block);
    static_cast<void>(swapVector(dosSlot, previousDos));
    static_cast<void>(swapVector(keyboardSlot, previousKeyboard));
    if (!ran) {
        dosWrite("SNAP: the program did not start\r\n$");
        return 1;
    }
    capture(snapshot.final);
    const Registers exit = dosCall(0x4D);
    snapshot.exitCode = exit.al();
    snapshot.exitType = exit.ah();
    snapshot.keysLeft = flushKeys();
    if (!writeSnapshot(file)) {
        dosWrite("SNAP: the file cannot be written\r\n$");
        return 1;
    }
    return 0;
}
