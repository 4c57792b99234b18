// The little runtime support that compiled C++ asks for without a C library:
// the memory functions the compiler may call for copies and clears, and the
// handler of a pure virtual call.
#include <cstddef>

#include "hosts/dos/interrupts.h"

extern "C" {

void* memset(void* destination, int value, std::size_t count) {
    void* cursor = destination;
    asm volatile("rep stosb" : "+D"(cursor), "+c"(count) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* to = destination;
    asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

// Copies backwards when the areas overlap with the destination higher up.
void* memmove(void* destination, const void* source, std::size_t count) {
    if (destination <= source || count == 0) {
        return memcpy(destination, source, count);
    }
    void* to = static_cast<char*>(destination) + count - 1;
    const void* from = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return destination;
}

int memcmp(const void* first, const void* second, std::size_t count) {
    const auto* a = static_cast<const unsigned char*>(first);
    const auto* b = static_cast<const unsigned char*>(second);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

// A pure virtual call is a fault of the program: leave with exit code FFh.
void __cxa_pure_virtual() {
    dos::dosExit(0xFF);
}
}
