// BIOS video, equipment, keyboard and printer calls, DOS file, console, clock
// and exit calls, and the video memory cells (character byte, then attribute
// byte, 80 cells a row).
#include "hosts/dos/dos_pc.h"

#include "core/text/text_buffer.h"
#include "hosts/dos/far_memory.h"
#include "hosts/dos/interrupts.h"

namespace dos {
namespace {

// The cursor and teletype calls take the page in BH, so it is the high byte of their BX.
constexpr uint8_t videoPage = 0;
constexpr uint8_t readAccess = 0;
constexpr uint16_t firstPrinter = 0;

// The arguments follow the register order AL, BX, CX, DX, and the function goes into AH. The
// returned copy holds the registers and flags as the call left them.
Registers video(uint8_t function, uint8_t al = 0, uint16_t bx = 0, uint16_t cx = 0,
                uint16_t dx = 0) {
    Registers registers{pair(function, al), bx, cx, dx};
    interrupt<videoVector>(registers);
    return registers;
}

Registers keyboard(uint8_t function) {
    Registers registers{pair(function, 0)};
    interrupt<keyboardVector>(registers);
    return registers;
}

// The byte offset of a cell, or nothing for a cell outside the 80x25 grid.
bool cellOffset(uint8_t row, uint8_t column, uint16_t& offset) {
    // A refused cell leaves `offset` unset, so callers must test the result before they use it.
    if (row >= platform::screenRows || column >= platform::screenColumns) {
        return false;
    }
    // The sum is done in int, so the byte-sized row cannot overflow: row 24, column 79 gives (24 *
    // 80 + 79) * 2 = 3998, the last character byte of the screen.
    offset = static_cast<uint16_t>((row * platform::screenColumns + column) * 2);
    return true;
}

} // namespace

uint16_t DosPc::equipmentList() {
    Registers registers;
    interrupt<equipmentVector>(registers);
    return registers.ax;
}

void DosPc::setVideoMode(uint8_t mode) {
    static_cast<void>(video(0x00, mode));
}

void DosPc::setCursor(uint8_t row, uint8_t column) {
    static_cast<void>(video(0x02, 0, pair(videoPage, 0), 0, pair(row, column)));
}

void DosPc::scrollWindow(platform::ScrollDirection direction, uint8_t count, uint8_t fill,
                         uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    // Functions 06h and 07h scroll up and down. BH carries the attribute for the blanked rows, CX
    // and DX the top left and bottom right corners, both inside the window. A count of 0 blanks
    // the whole window.
    const uint8_t function = direction == platform::ScrollDirection::Up ? 0x06 : 0x07;
    static_cast<void>(video(function, count, pair(fill, 0), pair(top, left), pair(bottom, right)));
}

void DosPc::teletype(uint8_t character) {
    static_cast<void>(video(0x0E, character, pair(videoPage, 0)));
}

platform::Key DosPc::readKey() {
    // Function 00h waits until a key is there and takes it out of the buffer; AH is the scan code
    // and AL the character.
    const Registers registers = keyboard(0x00);
    return platform::Key{registers.ah(), registers.al()};
}

bool DosPc::keyWaiting() {
    // Function 01h sets the zero flag when no key waits. It leaves a waiting key in the buffer, so
    // the next readKey() still gets it.
    return !keyboard(0x01).zero();
}

uint8_t DosPc::printChar(uint8_t character) {
    // AH = 0 prints the character in AL on the printer numbered in DX; the printer status comes
    // back in AH.
    Registers registers{pair(0x00, character), 0, 0, firstPrinter};
    interrupt<printerVector>(registers);
    return registers.ah();
}

bool DosPc::openFile(const char* name, platform::FileHandle& handle) {
    const Registers registers = dosCall(0x3D, readAccess, 0, 0, nearOffset(name));
    // When the open fails, AX is a DOS error code and not a handle, so `handle` has meaning only
    // if the result is true.
    handle = registers.ax;
    return !registers.carry();
}

// DS:DX must point at the buffer's own segment for the call, so DS is switched
// around it; nothing in between touches the program's data.
bool DosPc::readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                     uint16_t& bytesRead) {
    uint16_t ax = pair(0x3F, 0);
    uint16_t flags;
    // DX is zeroed, so the bytes land from offset 0 of the buffer's segment. The flags are taken
    // last, which works because the pops before them leave the carry from DOS unchanged;
    // arithmetic placed there would lose it.
    asm volatile("pushw %%ds\n\tpushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                 "movw %w[segment], %%ds\n\txorw %%dx, %%dx\n\t"
                 "int $0x21\n\t"
                 "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\tpopw %%ds\n\t"
                 "pushfw\n\tpopw %w[flags]"
                 : "+a"(ax), [flags] "=r"(flags)
                 : "b"(handle), "c"(count), [segment] "r"(into.segment())
                 : "edx", "cc", "memory");
    // At the end of the file this is less than `count`, down to 0. After a failure it is the DOS
    // error code, so the result must be checked first.
    bytesRead = ax;
    return (flags & carryFlag) == 0;
}

void DosPc::closeFile(platform::FileHandle handle) {
    static_cast<void>(dosCall(0x3E, 0, handle));
}

void DosPc::writeString(const char* text) {
    // The text must end with "$", as DOS function 09h prints up to that character and does not
    // stop at a zero byte.
    dosWrite(text);
}

uint8_t DosPc::getSeconds() {
    // Function 2Ch returns the time of day with the seconds, 0 to 59, in DH.
    return dosCall(0x2C).dh();
}

void DosPc::terminate(uint8_t exitCode) {
    dosExit(exitCode);
}

void DosPc::storeCharacter(uint8_t row, uint8_t column, uint8_t character) {
    uint16_t offset;
    if (cellOffset(row, column, offset)) {
        farWrite(videoSegment_, offset, character);
    }
}

// Every other byte from the run's first cell on, up to the end of its row.
void DosPc::storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters, uint8_t count) {
    uint16_t offset;
    if (!cellOffset(row, column, offset)) {
        return;
    }
    // cellOffset() has already refused columns from 80 up, so this is 1 to 80 and cannot wrap.
    // From column 75 the room is 5, and a run of 10 characters is cut to its first 5 instead of
    // running on into the next row.
    const auto room = static_cast<uint8_t>(platform::screenColumns - column);
    const uint8_t inside = count < room ? count : room;
    for (uint8_t i = 0; i < inside; ++i) {
        farWrite(videoSegment_, offset, characters[i]);
        offset = static_cast<uint16_t>(offset + 2);
    }
}

void DosPc::storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) {
    uint16_t offset;
    if (cellOffset(row, column, offset)) {
        // The attribute is the odd byte right after the character, which stays as it is.
        farWrite(videoSegment_, static_cast<uint16_t>(offset + 1), attribute);
    }
}

uint8_t DosPc::readAttribute(uint8_t row, uint8_t column) {
    uint16_t offset;
    if (!cellOffset(row, column, offset)) {
        // A caller cannot tell this 0 from a cell whose attribute really is 0.
        return 0;
    }
    return farRead(videoSegment_, static_cast<uint16_t>(offset + 1));
}

} // namespace dos
