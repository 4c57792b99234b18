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

// The value of a word of hexadecimal digits, or false when it holds others.
inline bool parseHex(const char* word, uint16_t& value) {
    value = 0;
    for (; *word != 0; ++word) {
        const char c = *word;
        uint8_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint8_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint8_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint8_t>(c - 'a' + 10);
        } else {
            return false;
        }
        value = static_cast<uint16_t>((value << 4) | digit);
    }
    return true;
}

} // namespace dos_helper
