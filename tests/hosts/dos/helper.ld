/* The DOSBox harness's own .COM helpers: loaded at 100h, entry jump first,
   then code, constants and data; .bss and the stack follow in memory. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .entry : { KEEP(*(.entry)) }
    .text : { *(.text.startUp) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : { bssStart = .; *(.bss .bss.* COMMON) bssEnd = .; }
    stackTop = ALIGN(bssEnd + 2048, 16);
    ASSERT(stackTop <= 0xFFF0, "the helper does not fit in one 64 KiB segment")
    /* The command line DOS passed: a length byte, the text, then CR. */
    pspCommandTail = 0x80;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*) }
}
