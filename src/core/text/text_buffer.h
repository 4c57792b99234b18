// The loaded text: a 64 KiB area of its own, read once by the loader and only
// read afterwards. The core reaches it only through these accessors, since on
// DOS it lives in a segment of its own.
#pragma once

#include <cstdint>

#include <text_storage.h> // the build's own: flat memory on a host, a segment on DOS

namespace text {

inline constexpr uint8_t lineFeed = 0x0A;
inline constexpr uint8_t carriageReturn = 0x0D;

class TextBuffer : public TextStorage {
  public:
    // One past the last line feed of the text; 0 until a load succeeds.
    uint16_t textEnd() const { return textEnd_; }
    void setTextEnd(uint16_t end) { textEnd_ = end; }

  private:
    uint16_t textEnd_ = 0;
};

} // namespace text
