// A FILE laid out for the window before it is prepared: a Markdown file, or
// a text with a line wider than the window. The layout needs the whole text
// (a paragraph, a table, the links at the end), so the file is read into
// memory of its own, up to a bound far past what the reader shows, and laid
// out there; the preparation then reads the laid-out bytes in place of the
// file's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal {

class LaidOutText {
  public:
    LaidOutText() = default;
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;
    ~LaidOutText() { release(); }

    // Reads the open file `descriptor` from where it stands, up to
    // `sourceLimit` bytes, and lays it out, as Markdown when `markdown`.
    // False when it can't be read or memory runs out; nothing is held then.
    bool load(int descriptor, bool markdown);

    // Copies up to `count` laid-out bytes into `into`, from where the last
    // copy stopped; how many.
    std::size_t take(uint8_t* into, std::size_t count);

    bool loaded() const { return text_ != nullptr; }
    bool ended() const { return at_ == size_; }
    void release();

    // Far more than any text the reader shows (65,535 bytes) is made of.
    static constexpr std::size_t sourceLimit = 1u << 20;

  private:
    uint8_t* text_ = nullptr;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

} // namespace terminal
