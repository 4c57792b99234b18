// Start-up code of the .COM programs built here. DOS loads the image at 100h
// of a fresh segment with CS, DS, ES and SS all set to it and jumps to its first
// byte, which is an explicit three-byte near jump (a plain jmp may come out as
// the two-byte form) over whatever the linker script puts behind it.
#include "hosts/dos/start.h"

// DOS leaves the previous program's bytes in the memory that .bss takes, so it
// is cleared here. The stack moves to the top of the program's own area, so
// that the memory behind it can be given back to DOS; the whole of ESP is
// set, since the compiled code addresses the stack through it. The direction
// flag is cleared, as the compiled code expects.
asm(R"(
    .section .entry,"ax",@progbits
    .globl _start
_start:
    .byte 0xE9
    .word startUp - (_start + 3)

    .section .text.startUp,"ax",@progbits
startUp:
    cld
    movw $bssStart, %di
    movw $bssEnd, %cx
    subw %di, %cx
    xorw %ax, %ax
    rep stosb
    movl $stackTop, %esp
    calll dosMain
    movb $0x4C, %ah
    int $0x21
)");
