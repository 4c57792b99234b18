// UTF-8 as RFC 3629 defines it, one character at a time, with no heap and no
// run-time library: shared by reader-config and the reader, which prepares a
// text named on its command line the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace preparation {

// One step of decoding: a character, or the bytes of a malformed sequence
// (`valid` false, `point` 0). `length` is at least 1, so decoding always moves on.
struct Utf8Step {
    char32_t point = 0;
    std::size_t length = 1;
    bool valid = false;
    bool cut = false; // malformed only because the bytes end inside the sequence
};

// Decodes the character at `at` of the `size` bytes. Overlong forms,
// surrogates, code points past U+10FFFF and cut sequences are malformed; a
// malformed sequence covers its lead byte and the continuation bytes that could
// still have belonged to it, so one bad character is reported once.
Utf8Step decodeUtf8(const uint8_t* bytes, std::size_t size, std::size_t at);

} // namespace preparation
