// A key wakes the reader from a sleep in which other programs had the
// processor, and the reader's code has left its caches: run from there, a
// key waits for its code a line at a time, one wait after another. Asked for
// all at once, as soon as the key comes, the lines come in together. The
// asking is four lines a turn, so that it costs few instructions. Whether it
// pays shows only in the CPU time per key after a sleep, the "CPU per key"
// rows of bench/RESULTS.md (bench/compare.py), never in instruction counts.
#include "hosts/terminal/support/code_warming.h"

#include <cstdint>

// The first byte of the program's image and the end of its code, which the
// linker gives every program.
extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace terminal {

void warmCode() {
#if defined(__GNUC__)
    // Addresses as numbers: the lines lie between two symbols, not in one
    // object the compiler knows of.
    constexpr uintptr_t cacheLine = 64;
    const auto end = reinterpret_cast<uintptr_t>(etext);
    for (auto line = reinterpret_cast<uintptr_t>(__executable_start); line < end;
         line += 4 * cacheLine) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
        __builtin_prefetch(reinterpret_cast<const void*>(line + cacheLine));
        __builtin_prefetch(reinterpret_cast<const void*>(line + 2 * cacheLine));
        __builtin_prefetch(reinterpret_cast<const void*>(line + 3 * cacheLine));
    }
    // The compiler takes prefetches alone for work without effect and would
    // drop them, call and all: this says the function has an effect.
    asm volatile("" ::: "memory");
#endif
}

} // namespace terminal
