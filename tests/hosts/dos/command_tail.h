// The words of a DOS helper's command line, as DOS leaves it in the PSP at 80h:
// a length byte, then the text after the program name.
#pragma once

#include <cstdint>

extern "C" const uint8_t pspCommandTail[]; // from helper.ld

namespace dos_helper {

class CommandTail {
  public:
    // Copies the next space-separated word, zero-terminated, into `word`;
    // false when none is left or it does not fit in `capacity` - 1 bytes.
    bool next(char* word, uint8_t capacity) {
        const uint8_t length = pspCommandTail[0];
        while (position_ < length && pspCommandTail[1 + position_] == ' ') {
            ++position_;
        }
        uint8_t size = 0;
        while (position_ < length && pspCommandTail[1 + position_] != ' ') {
            if (size + 1 >= capacity) {
                return false;
            }
            word[size++] = static_cast<char>(pspCommandTail[1 + position_++]);
        }
        word[size] = 0;
        return size > 0;
    }

  private:
    uint8_t position_ = 0;
};

} // namespace dos_helper
