/* The reader's .COM image, loaded by DOS at 100h: the entry jump, the
   105-byte configuration block right behind it (where distributors' tools
   look for it), the checksum word of the self-integrity test, then code and
   constants. There is no initialised writable data besides the block, so the
   image stays as it was loaded and the checksum can be taken at run time. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    imageStart = .;
    .entry : { KEEP(*(.entry)) }
    ASSERT(. == 0x103, "the entry jump must take exactly three bytes")
    .reader_config : { KEEP(*(.reader_config)) }
    ASSERT(ADDR(.reader_config) == 0x103, "the configuration block must start at 103h")
    ASSERT(SIZEOF(.reader_config) == 105, "the configuration block must be 105 bytes")
    .image_checksum : { KEEP(*(.image_checksum)) }
    ASSERT(ADDR(.image_checksum) == 0x16C && SIZEOF(.image_checksum) == 2,
           "the image checksum must be the word at 16Ch")
    .text : { *(.text.startUp) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    ASSERT(SIZEOF(.data) == 0,
           "writable data with initial values would change the image that the checksum covers")
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors do not run in the DOS image")
    imageEnd = .;

    .bss (NOLOAD) : { bssStart = .; *(.bss .bss.* COMMON) bssEnd = .; }
    /* 2 KiB of stack above .bss: the DOSBox tests still pass with 256 bytes,
       BIOS calls and hardware interrupts on top of the deepest call chain. */
    stackTop = ALIGN(bssEnd + 2048, 16);
    ASSERT(stackTop <= 0xFFF0, "the program does not fit in one 64 KiB segment")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*) }
}
