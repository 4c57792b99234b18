// The text buffer's 64 KiB area on a host with flat memory: an array of its own.
// The DOS build has its own version of this file, reaching the area in a
// segment of its own; the build chooses which one the core sees.
#pragma once

#include <array>
#include <cstdint>

namespace text {

class TextStorage {
  public:
    uint8_t at(uint16_t offset) const { return bytes_[offset]; }
    void put(uint16_t offset, uint8_t value) { bytes_[offset] = value; }

    // For a host's file read only: the start of the area.
    uint8_t* hostBytes() { return bytes_.data(); }

  private:
    std::array<uint8_t, 65536> bytes_{};
};

} // namespace text
