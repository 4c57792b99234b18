/*
 * Turns a name into the code page 437 bytes of the configuration's file name field, and holds one
 * text, trimmed on arrival, that callers copy out piece by piece by offset until it is cleared.
 */
#include "hosts/web/fetched_text.h"

#include <algorithm>

#include "pc/cp437.h"
#include "preparation/utf8.h"

namespace web {
namespace {

// The reader reads at most this many bytes of its text.
constexpr std::size_t readerReads = FetchedText::keptBytes - 1;

bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point < 0xA0);
}

} // namespace

void setBannerName(config::ReaderConfig& config, std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    if (name.empty()) {
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < name.size() && length < config::fileNameCapacity - 1) {
        const preparation::Utf8Step step = preparation::decodeUtf8(bytes, name.size(), at);
        at += step.length;
        const int code = step.valid && !isControl(step.point) ? pc::unicodeToCp437(step.point) : -1;
        // A code below 0x20 becomes '?' just as -1 does, so no control byte enters the field.
        config.fileName[length++] = code >= 0x20 ? static_cast<uint8_t>(code) : '?';
    }
    // The loop stops one short of the capacity, so at least one zero ends the name.
    std::fill(config.fileName + length, config.fileName + config::fileNameCapacity, 0);
}

void FetchedText::take(std::vector<uint8_t> bytes, bool cutShort) {
    // Must come before the move: 65,535 bytes fit, while 65,536 count as cut though all are kept.
    cut_ = cutShort || bytes.size() > readerReads;
    bytes_ = std::move(bytes);
    if (bytes_.size() > keptBytes) {
        bytes_.resize(keptBytes);
    }
}

void FetchedText::clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    cut_ = false;
}

std::size_t FetchedText::copy(std::size_t offset, std::size_t count, uint8_t* into) const {
    if (offset >= bytes_.size()) {
        return 0;
    }
    // The check above keeps this subtraction from wrapping: 10 bytes held, offset 8, count 5 gives
    // 2.
    const std::size_t copied = std::min(count, bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), copied, into);
    return copied;
}

} // namespace web
