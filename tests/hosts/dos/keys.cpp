// KEYS.COM: puts keys into the BIOS keyboard buffer, as if they had been typed,
// for the program that runs next. Each argument is a key by its name in
// support/pc_keys.h (PgDn, Esc), as the other key scripts name them. The
// buffer holds 15.
#include "command_tail.h"
#include "hosts/dos/interrupts.h"
#include "hosts/dos/start.h"
#include "support/pc_keys.h"

extern "C" uint8_t dosMain() {
    using namespace dos;
    dos_helper::CommandTail tail;
    char word[12];
    while (tail.next(word, sizeof word)) {
        uint8_t length = 0;
        while (word[length] != 0) {
            ++length;
        }
        platform::Key key;
        if (!fake::keyNamed(word, length, key)) {
            dosWrite("KEYS: no key has that name\r\n$");
            return 1;
        }
        // INT 16h AH=05h: CH=scan code, CL=character; AL=0 when the key went
        // in, 1 when the buffer is full.
        Registers registers{pair(0x05, 0), 0, pair(key.scan, key.character)};
        interrupt<keyboardVector>(registers);
        if (registers.al() != 0) {
            dosWrite("KEYS: the keyboard buffer is full\r\n$");
            return 1;
        }
    }
    return 0;
}
