// Preloaded (LD_PRELOAD) into reader-config by its signal tests. Its first
// fsync, the one of the hidden temporary file, waits at the FIFO named by
// STALL_FIFO: it writes one byte when the test opens the FIFO to read, so the
// test knows the temporary file is there, and it goes on when the test opens
// the FIFO to write and closes it. Signals sent meanwhile find the tool with
// its temporary file written, whatever the machine's load.
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void waitForTheTest(const char* fifo) {
    const int ready = ::open(fifo, O_WRONLY);
    if (ready >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t written = ::write(ready, &byte, 1);
        ::close(ready);
    }
    const int go = ::open(fifo, O_RDONLY);
    if (go >= 0) {
        char byte = 0;
        while (::read(go, &byte, 1) > 0) {
        }
        ::close(go);
    }
}

} // namespace

extern "C" int fsync(int fd) {
    static bool waited = false;
    const char* fifo = std::getenv("STALL_FIFO");
    if (!waited && fifo != nullptr) {
        waited = true;
        waitForTheTest(fifo);
    }
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
