// The floor of a key's cost on this machine: a program that answers each key
// read from the terminal at once, with one write of BYTES bytes, and leaves on
// a lone Esc. What it spends per key is the terminal's and the kernel's part
// of any program's answer (a read, a sleep until the key, a write), which the
// benchmark shows beside the reader's and less's.
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    static char answer[4096];
    const auto bytes = static_cast<std::size_t>(asked < 1 ? 1 : asked > 4096 ? 4096 : asked);
    std::memset(answer, 'x', bytes);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (write(STDOUT_FILENO, "ready", 5) != 5) {
        return 1;
    }
    for (;;) {
        unsigned char key[256];
        const ssize_t got = read(STDIN_FILENO, key, sizeof key);
        if (got <= 0 || (got == 1 && key[0] == 0x1B)) {
            break;
        }
        if (write(STDOUT_FILENO, answer, bytes) < 0) {
            break;
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
