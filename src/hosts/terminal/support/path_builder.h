// A path built in a caller's buffer of PATH_MAX bytes, the most that open()
// and stat() take. A path that would not fit is marked too long, and a path
// too long opens nothing: it is never cut to a shorter one, which could name
// another file.
#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

namespace terminal {

using PathStorage = char[PATH_MAX];

class PathBuilder {
  public:
    explicit PathBuilder(PathStorage& storage) : text_(storage) { text_[0] = '\0'; }
    PathBuilder(const PathBuilder&) = delete;
    PathBuilder& operator=(const PathBuilder&) = delete;

    // Adds `text` at the end; once the path is too long it stays so.
    void append(std::string_view text);
    // Keeps the first `length` bytes (at most the current length).
    void truncate(std::size_t length);

    bool tooLong() const { return tooLong_; }
    std::size_t length() const { return length_; }
    std::string_view view() const { return {text_, length_}; }
    const char* c_str() const { return text_; }

  private:
    char* text_;
    std::size_t length_ = 0;
    bool tooLong_ = false;
};

} // namespace terminal
