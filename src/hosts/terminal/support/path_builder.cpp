// The buffer always holds the path so far and its terminating NUL; the NUL
// takes the last byte of the buffer, as it does for the system's own limit.
#include "hosts/terminal/support/path_builder.h"

#include <cstring>

namespace terminal {

void PathBuilder::append(std::string_view text) {
    if (tooLong_ || text.size() >= sizeof(PathStorage) - length_) {
        tooLong_ = true;
        return;
    }
    if (text.empty()) {
        return; // an empty view may have no characters to copy from at all
    }
    std::memcpy(text_ + length_, text.data(), text.size());
    length_ += text.size();
    text_[length_] = '\0';
}

void PathBuilder::truncate(std::size_t length) {
    if (length < length_) {
        length_ = length;
        text_[length_] = '\0';
    }
}

} // namespace terminal
