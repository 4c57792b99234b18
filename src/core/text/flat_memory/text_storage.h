// The text buffer's 64 KiB area on a host with flat memory: an array of its own.
// The DOS build has its own version of this file, reaching the area in a
// segment of its own; the build chooses which one the core sees. A line
// feed is looked for with the compiler's own form of the C library's byte
// search, which needs no header of the library in the core.
#pragma once

#include <array>
#include <cstdint>

namespace text {

class TextStorage {
  public:
    uint8_t at(uint16_t offset) const { return bytes_[offset]; }
    void put(uint16_t offset, uint8_t value) { bytes_[offset] = value; }
    // The offset of the first `value` in [from, end), or `end` where there is none.
    uint16_t find(uint8_t value, uint16_t from, uint16_t end) const {
        if (from >= end) {
            return end;
        }
        const void* found = __builtin_memchr(bytes_.data() + from, value, end - from);
        return found == nullptr
                   ? end
                   : static_cast<uint16_t>(static_cast<const uint8_t*>(found) - bytes_.data());
    }

    // For a host's file read only: the start of the area.
    uint8_t* hostBytes() { return bytes_.data(); }

  private:
    std::array<uint8_t, 65536> bytes_{};
};

} // namespace text
