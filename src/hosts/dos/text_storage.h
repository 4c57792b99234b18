// The text buffer's 64 KiB area on DOS: a segment of its own, reserved from
// DOS at start-up, reached byte by byte through far accessors. The host build
// has its own version of this file with the same at(), put() and find().
#pragma once

#include <cstdint>

#include "hosts/dos/far_memory.h"

namespace text {

class TextStorage {
  public:
    uint8_t at(uint16_t offset) const { return dos::farRead(segment_, offset); }
    void put(uint16_t offset, uint8_t value) { dos::farWrite(segment_, offset, value); }
    // The offset of the first `value` in [from, end), or `end` where there is none.
    uint16_t find(uint8_t value, uint16_t from, uint16_t end) const {
        while (from < end && at(from) != value) {
            ++from;
        }
        return from;
    }

    // The paragraph where the area starts; set once, before the text is loaded.
    uint16_t segment() const { return segment_; }
    void placeAt(uint16_t segment) { segment_ = segment; }

  private:
    uint16_t segment_ = 0;
};

} // namespace text
