// The loaded text: a 64 KiB area of its own, read once by the loader and only
// read afterwards. The core reaches it only through these accessors, since on
// DOS it lives in a segment of its own.
#pragma once

#include <array>
#include <cstdint>

namespace text {

inline constexpr uint8_t lineFeed = 0x0A;
inline constexpr uint8_t carriageReturn = 0x0D;

class TextBuffer {
  public:
    uint8_t at(uint16_t offset) const { return bytes_[offset]; }
    void put(uint16_t offset, uint8_t value) { bytes_[offset] = value; }

    // One past the last line feed of the text; 0 until a load succeeds.
    uint16_t textEnd() const { return textEnd_; }
    void setTextEnd(uint16_t end) { textEnd_ = end; }

    // For a host backend's file read only: the start of the area.
    uint8_t* hostBytes() { return bytes_.data(); }

  private:
    std::array<uint8_t, 65536> bytes_{};
    uint16_t textEnd_ = 0;
};

} // namespace text
