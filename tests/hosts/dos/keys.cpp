// KEYS.COM: puts keys into the BIOS keyboard buffer, as if they had been typed,
// for the program that runs next. Each argument is a key as four hex digits,
// scan code then character code (PgDn 5100, Esc 011B). The buffer holds 15.
#include "command_tail.h"
#include "hosts/dos/interrupts.h"
#include "hosts/dos/start.h"

extern "C" uint8_t dosMain() {
    using namespace dos;
    dos_helper::CommandTail tail;
    char word[8];
    while (tail.next(word, sizeof word)) {
        uint16_t key;
        if (!dos_helper::parseHex(word, key)) {
            dosWrite("KEYS: a key is four hex digits\r\n$");
            return 1;
        }
        // INT 16h AH=05h: AL=0 when the key went in, 1 when the buffer is full.
        Registers registers{pair(0x05, 0), 0, key};
        interrupt<keyboardVector>(registers);
        if (registers.al() != 0) {
            dosWrite("KEYS: the keyboard buffer is full\r\n$");
            return 1;
        }
    }
    return 0;
}
