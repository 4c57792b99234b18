// Where an update's bytes gather before their one write; for weighing one
// way of drawing against another, a buffer that keeps them while they fit
// and counts the rest, so that the way chosen need not be drawn again.
#pragma once

#include <cstddef>
#include <cstring>

#include "hosts/terminal/display/capabilities.h"

namespace terminal {

class Output {
  public:
    // Bytes kept in `data` (at most `capacity`; what does not fit is sent at
    // once through `overflow`, so nothing is lost).
    Output(char* data, std::size_t capacity, void (*overflow)(const char*, std::size_t))
        : data_(data), capacity_(capacity), overflow_(overflow) {}
    // Bytes kept while they fit in `data`, then only counted: a way of
    // drawing that is weighed and, if it weighs least, sent as it is.
    Output(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
    std::size_t size() const { return counted_; }

    void append(const char* bytes, std::size_t length) {
        counted_ += length;
        if (data_ == nullptr) {
            return;
        }
        if (used_ + length > capacity_) {
            if (overflow_ == nullptr) {
                data_ = nullptr; // counted from here on
                lost_ = true;
                return;
            }
            spill();
        }
        if (length > capacity_) {
            overflow_(bytes, length);
            return;
        }
        copy(data_ + used_, bytes, length);
        used_ += length;
    }
    void append(const Capabilities& capabilities, CapString string) {
        append(capabilities.text(string), string.length);
    }
    void append(char byte) { append(&byte, 1); }
    void append(const Capabilities& capabilities, Repeat repeat) {
        if (repeat.byCount()) {
            append(capabilities, repeat.counted);
            return;
        }
        for (int i = 0; repeat.single.present() && i < repeat.count; ++i) {
            append(capabilities, repeat.single);
        }
    }

    // Whether some bytes were only counted, having no room.
    bool lost() const { return lost_; }

    // The kept bytes, and a fresh start.
    const char* data() const { return data_; }
    std::size_t kept() const { return used_; }
    void clear() {
        used_ = 0;
        counted_ = 0;
    }

  private:
    // Most strings are a few bytes (a move, a look, a glyph): those are
    // copied by fixed-size moves the compiler writes in place, rather than
    // by a call to the C library's copy for a length it can't know.
    static void copy(char* to, const char* from, std::size_t length) {
        switch (length) {
        case 1:
            to[0] = from[0];
            return;
        case 2:
            std::memcpy(to, from, 2);
            return;
        case 3:
            std::memcpy(to, from, 2);
            to[2] = from[2];
            return;
        case 4:
            std::memcpy(to, from, 4);
            return;
        default:
            if (length >= 5 && length <= 8) {
                // Two overlapping moves of four cover five to eight bytes.
                std::memcpy(to, from, 4);
                std::memcpy(to + length - 4, from + length - 4, 4);
                return;
            }
            std::memcpy(to, from, length);
        }
    }
    void spill() {
        overflow_(data_, used_);
        used_ = 0;
    }

    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::size_t counted_ = 0;
    bool lost_ = false;
    void (*overflow_)(const char*, std::size_t) = nullptr;
};

} // namespace terminal
