// A message for standard error or standard output, gathered in a fixed buffer
// so that a line goes out in one write. One longer than the buffer goes out
// in parts as the buffer fills: whole and in order, never cut. Writes go
// through stdio, so standard output keeps its buffering and a failed write is
// seen. All inline: the display's capability check and the host both use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace terminal {

class Message {
  public:
    explicit Message(std::FILE* stream) : stream_(stream) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    Message& add(std::string_view text) {
        while (!text.empty()) {
            if (length_ == sizeof bytes_) {
                spill();
            }
            const std::size_t room = sizeof bytes_ - length_;
            const std::size_t part = text.size() < room ? text.size() : room;
            std::memcpy(bytes_ + length_, text.data(), part);
            length_ += part;
            text.remove_prefix(part);
        }
        return *this;
    }
    Message& add(char character) { return add(std::string_view(&character, 1)); }

    // `value` in decimal with a comma between thousands: 65535 as "65,535".
    Message& addCount(uint64_t value) {
        char digits[32];
        std::size_t at = sizeof digits;
        for (std::size_t written = 0; written == 0 || value != 0; ++written, value /= 10) {
            if (written != 0 && written % 3 == 0) {
                digits[--at] = ',';
            }
            digits[--at] = static_cast<char>('0' + value % 10);
        }
        return add(std::string_view(digits + at, sizeof digits - at));
    }

    // Writes what is gathered and flushes the stream; false when a write of
    // this message failed.
    bool send() {
        spill();
        if (std::fflush(stream_) != 0) {
            failed_ = true;
        }
        return !failed_;
    }

  private:
    void spill() {
        if (length_ != 0 && std::fwrite(bytes_, 1, length_, stream_) != length_) {
            failed_ = true;
        }
        length_ = 0;
    }

    std::FILE* stream_;
    bool failed_ = false;
    std::size_t length_ = 0;
    char bytes_[1024];
};

} // namespace terminal
