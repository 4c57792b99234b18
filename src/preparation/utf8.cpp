// The second byte's range is what keeps out overlong forms, surrogates and
// code points past U+10FFFF.
#include "preparation/utf8.h"

namespace preparation {
namespace {

bool isContinuation(uint8_t byte) {
    return (byte & 0xC0u) == 0x80u;
}

// The range the second byte of a sequence must lie in: narrower than 80h-BFh
// after E0h, EDh, F0h and F4h.
bool secondByteFits(uint8_t lead, uint8_t second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return isContinuation(second);
    }
}

} // namespace

Utf8Step decodeUtf8(const uint8_t* bytes, std::size_t size, std::size_t at) {
    const uint8_t lead = bytes[at];
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return {0, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::size_t next = at + i;
        if (next >= size) {
            return {0, i, false, true};
        }
        const bool fits = i == 1 ? secondByteFits(lead, bytes[next]) : isContinuation(bytes[next]);
        if (!fits) {
            return {0, i, false};
        }
        point = (point << 6) | (bytes[next] & 0x3Fu);
    }
    return {point, length, true};
}

} // namespace preparation
