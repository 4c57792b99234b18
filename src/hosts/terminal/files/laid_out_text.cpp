// The source and the laid-out text live on the C library's heap for as long
// as the file is open: the reader holds nothing else of this size, and most
// texts it is given are never laid out.
#include "hosts/terminal/files/laid_out_text.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "markdown/markdown_layout.h"
#include "preparation/plain_layout.h"

namespace terminal {
namespace {

// The source, read whole up to the limit; nullptr when it can't be.
uint8_t* readSource(int descriptor, std::size_t& size) {
    auto* source = static_cast<uint8_t*>(std::malloc(LaidOutText::sourceLimit));
    if (source == nullptr) {
        return nullptr;
    }
    size = 0;
    while (size < LaidOutText::sourceLimit) {
        const ssize_t got = ::read(descriptor, source + size, LaidOutText::sourceLimit - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            std::free(source);
            return nullptr;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return source;
}

} // namespace

void LaidOutText::release() {
    std::free(text_);
    text_ = nullptr;
    size_ = 0;
    at_ = 0;
}

bool LaidOutText::load(int descriptor, bool markdown) {
    release();
    std::size_t size = 0;
    uint8_t* source = readSource(descriptor, size);
    if (source == nullptr) {
        return false;
    }
    const preparation::LayoutOptions options;
    // Room for indentation repeated on more lines than the source had; made
    // larger while the layout does not fit.
    for (std::size_t room = size * 2 + 4096; room <= 16 * sourceLimit; room *= 2) {
        auto* text = static_cast<uint8_t*>(std::malloc(room));
        if (text == nullptr) {
            break;
        }
        preparation::OutputBuffer out{text, room};
        preparation::LayoutReport report;
        const bool done = markdown ? markdown::layOutMarkdown(source, size, options, out, report)
                                   : preparation::layOutPlain(source, size, options, out, report);
        if (done) {
            text_ = text;
            size_ = out.size;
            break;
        }
        std::free(text);
    }
    std::free(source);
    return text_ != nullptr;
}

std::size_t LaidOutText::take(uint8_t* into, std::size_t count) {
    std::size_t taken = 0;
    while (taken < count && at_ < size_) {
        into[taken++] = text_[at_++];
    }
    return taken;
}

} // namespace terminal
