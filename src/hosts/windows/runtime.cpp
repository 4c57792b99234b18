// What compiled C++ asks of the C++ library, which READER.EXE does not link:
// the global allocation functions, over the process heap, and the handler of
// a pure virtual call. Nothing of the reader allocates with new; these are
// here so that the link needs no C++ library at all.
#include <cstddef>
#include <windows.h>

namespace {

constexpr UINT outOfMemoryStatus = 3;
constexpr UINT internalErrorStatus = 4;

void* allocate(std::size_t size) {
    void* memory = HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1);
    if (memory == nullptr) {
        ExitProcess(outOfMemoryStatus);
    }
    return memory;
}

void release(void* memory) {
    if (memory != nullptr) {
        HeapFree(GetProcessHeap(), 0, memory);
    }
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void operator delete(void* memory) noexcept {
    release(memory);
}

void operator delete[](void* memory) noexcept {
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    release(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    release(memory);
}

// Named in an abstract class's table of virtual functions; called only
// through an object still being made, a fault of the reader's own.
extern "C" void __cxa_pure_virtual() {
    ExitProcess(internalErrorStatus);
}
