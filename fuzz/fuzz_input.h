// What the fuzz targets share: reading an input front to back (zeros once it
// is used up, so every input is a valid scenario) and stopping on a broken
// property the way libFuzzer records a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

class InputBytes {
  public:
    InputBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return position_ < size_ ? data_[position_++] : uint8_t{0}; }

    uint16_t word() {
        const uint8_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }

    // Everything not yet read, at most `limit` bytes.
    std::vector<uint8_t> rest(std::size_t limit) {
        const std::size_t count = remaining() < limit ? remaining() : limit;
        std::vector<uint8_t> bytes(data_ + position_, data_ + position_ + count);
        position_ += count;
        return bytes;
    }

    std::size_t remaining() const { return size_ - position_; }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A property that does not hold: say which, and abort so that libFuzzer keeps
// the input as a crash.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) {
        fail(what);
    }
}

} // namespace fuzz
