// A delay of n milliseconds takes n * baud / 9000 pad characters: nine bits
// a character (seven data bits, parity, stop). Where the terminal has no pad
// character a delay would have to stop the output for that long; none of the
// strings the display sends needs one on a line that needs padding at all,
// so such a delay is left out rather than splitting an update's write.
#include "hosts/terminal/display/padding.h"

#include <termios.h>

namespace terminal {
namespace {

constexpr long bitsPerCharacter = 9;

struct Speed {
    speed_t code;
    int baud;
};

constexpr Speed speeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

} // namespace

int lineBaudRate(int descriptor) {
    termios modes{};
    if (tcgetattr(descriptor, &modes) != 0) {
        return 0;
    }
    const speed_t code = cfgetospeed(&modes);
    for (const Speed& speed : speeds) {
        if (speed.code == code) {
            return speed.baud;
        }
    }
    return 0;
}

std::size_t applyPadding(const char* raw, int affectedLines, const PaddingRules& rules, char* out,
                         std::size_t room) {
    if (raw == nullptr) {
        return 0;
    }
    const bool normalDelays = !rules.flowControl && rules.paddingBaudRate > 0 &&
                              rules.lineBaudRate >= rules.paddingBaudRate;
    std::size_t used = 0;
    const auto put = [&](char character) {
        if (used < room) {
            out[used] = character;
        }
        ++used;
    };
    for (const char* at = raw; *at != '\0';) {
        if (at[0] != '$' || at[1] != '<' || !(isDigit(at[2]) || at[2] == '.')) {
            put(*at++);
            continue;
        }
        // "$<" digits, an optional tenth, then '*' and '/' in any order, then '>'.
        const char* scan = at + 2;
        long tenths = 0;
        while (isDigit(*scan)) {
            tenths = tenths * 10 + (*scan++ - '0');
        }
        tenths *= 10;
        if (*scan == '.') {
            ++scan;
            if (isDigit(*scan)) {
                tenths += *scan++ - '0';
            }
            while (isDigit(*scan)) {
                ++scan;
            }
        }
        bool mandatory = false;
        while (*scan == '*' || *scan == '/') {
            if (*scan == '*') {
                tenths *= affectedLines > 0 ? affectedLines : 1;
            } else {
                mandatory = true;
            }
            ++scan;
        }
        if (*scan != '>') {
            put(*at++); // not a delay after all: the '$' is text
            continue;
        }
        at = scan + 1;
        if ((mandatory || normalDelays) && !rules.noPadCharacter) {
            const long pads = tenths / 10 * rules.lineBaudRate / (bitsPerCharacter * 1000);
            for (long i = 0; i < pads; ++i) {
                put(rules.padCharacter);
            }
        }
    }
    return used <= room ? used : 0;
}

} // namespace terminal
