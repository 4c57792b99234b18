// The keys decoded and not yet read, first in first out, in a ring of fixed
// size: one read of the terminal (256 bytes) gives at most a key per byte and
// two more from the decoder, and the reader takes keys before it reads again.
#pragma once

#include <array>
#include <cstddef>

#include "core/platform/pc_services.h"

namespace terminal {

class KeyQueue {
  public:
    static constexpr std::size_t capacity = 512;

    bool empty() const { return count_ == 0; }
    std::size_t room() const { return capacity - count_; }
    // Adds `key` at the end; false, keeping nothing, when the queue is full.
    bool push(platform::Key key) {
        if (count_ == capacity) {
            return false;
        }
        keys_[(first_ + count_) % capacity] = key;
        ++count_;
        return true;
    }
    // The oldest key, taken from the queue; only when not empty().
    platform::Key pop() {
        const platform::Key key = keys_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return key;
    }

  private:
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::array<platform::Key, capacity> keys_;
};

} // namespace terminal
