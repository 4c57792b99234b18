// A BIOS or DOS call as the real-mode CPU makes it: AX to DX in, AX to DX and
// the flags out. Some BIOSes lose BP, SI, DI or the segment registers in their
// video services, so every call keeps them itself.
#pragma once

#include <cstdint>

namespace dos {

inline constexpr uint16_t carryFlag = 0x0001;
inline constexpr uint16_t zeroFlag = 0x0040;

struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t flags = 0;

    bool carry() const { return (flags & carryFlag) != 0; }
    bool zero() const { return (flags & zeroFlag) != 0; }
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
};

// A register value from its high and low bytes.
constexpr uint16_t pair(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// The 16-bit offset of an object in the program's own segment.
inline uint16_t nearOffset(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

inline constexpr uint8_t videoVector = 0x10;
inline constexpr uint8_t equipmentVector = 0x11;
inline constexpr uint8_t keyboardVector = 0x16;
inline constexpr uint8_t printerVector = 0x17;
inline constexpr uint8_t dosVector = 0x21;

template <uint8_t Vector> [[gnu::noinline]] void interrupt(Registers& registers) {
    asm volatile("pushw %%ds\n\tpushw %%es\n\t"
                 "pushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                 "int %[vector]\n\t"
                 "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\t"
                 "popw %%es\n\tpopw %%ds\n\t"
                 "pushfw\n\tpopw %[flags]"
                 : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx),
                   "+d"(registers.dx), [flags] "=r"(registers.flags)
                 : [vector] "i"(Vector)
                 : "cc", "memory");
}

// Function `function` of DOS, with the other registers as given.
inline Registers dosCall(uint8_t function, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0,
                         uint16_t dx = 0) {
    Registers registers{pair(function, al), bx, cx, dx};
    interrupt<dosVector>(registers);
    return registers;
}

// Writes a "$"-terminated string to standard output.
inline void dosWrite(const char* text) {
    static_cast<void>(dosCall(0x09, 0, 0, 0, nearOffset(text)));
}

[[noreturn]] inline void dosExit(uint8_t code) {
    static_cast<void>(dosCall(0x4C, code));
    __builtin_unreachable();
}

} // namespace dos
