// What compiled C++ asks of the C++ library, which the reader does not link:
// the global allocation functions, over malloc() and free(), the handler of a
// pure virtual call, and the hooks through which the standard headers report
// a misuse (a view read past its end, a container grown past its size limit). The library's
// versions throw, and the reader has no exceptions; an optimised build drops the calls that can't
// happen, an unoptimised one keeps them, so the reader links in every build type only with these.
// Each ends the reader the way every other way out does, the terminal put back first. Under the
// sanitizers theirs are used instead: their library comes first in the link.
#include <cstddef>
#include <cstdlib>

#include "hosts/terminal/tty/signals.h"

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

// Named in an abstract class's table of virtual functions, which an
// unoptimised build may keep; called only through an object still being made.
extern "C" void __cxa_pure_virtual() {
    terminal::endByInternalError();
}

// The GNU C++ library's hooks, declared by its headers and defined in the
// library itself. A size beyond what can be allocated is memory running out;
// the others are a fault of the reader's own.
#if defined(__GLIBCXX__)
namespace std {

void __throw_bad_alloc() {
    terminal::endOutOfMemory();
}

void __throw_bad_array_new_length() {
    terminal::endOutOfMemory();
}

void __throw_length_error(const char*) {
    terminal::endOutOfMemory();
}

void __throw_logic_error(const char*) {
    terminal::endByInternalError();
}

void __throw_invalid_argument(const char*) {
    terminal::endByInternalError();
}

void __throw_out_of_range(const char*) {
    terminal::endByInternalError();
}

void __throw_out_of_range_fmt(const char*, ...) {
    terminal::endByInternalError();
}

void __throw_bad_function_call() {
    terminal::endByInternalError();
}

} // namespace std
#endif
