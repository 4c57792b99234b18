// The program's own global allocation functions, over malloc() and free():
// the C++ library's throw when memory runs out, and the reader has no
// exceptions. Out of memory ends the reader the way every other way out does,
// the terminal put back first. Under the sanitizers theirs are used instead:
// their library comes first in the link.
#include <cstddef>
#include <cstdlib>

#include "hosts/terminal/ways_out.h"

namespace {

void* allocate(std::size_t size) {
    // A request for no bytes still gets a pointer of its own.
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr) {
        terminal::endOutOfMemory();
    }
    return memory;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
