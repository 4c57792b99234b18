// One UTF-8 decoder serves all three: a character is taken whole or its first
// byte is reported as not UTF-8, so nothing is dropped silently.
#include "hosts/terminal/support/file_names.h"

#include <cstdint>
#include <optional>

#include "pc/cp437.h"

namespace terminal {
namespace {

// The character at `at`, which is moved past it; nullopt (and one byte on)
// when the bytes there are not UTF-8.
std::optional<char32_t> decode(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t point = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07u, least = 0x10000;
    } else {
        ++at;
        return std::nullopt;
    }
    if (at + length > text.size()) {
        ++at;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return std::nullopt;
        }
        point = (point << 6) | (next & 0x3Fu);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++at;
        return std::nullopt;
    }
    at += length;
    return point;
}

// C0 and C1 controls and DEL: what a terminal or the teletype would act on.
bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

} // namespace

bool isUtf8(std::string_view name) {
    std::size_t at = 0;
    while (at < name.size()) {
        if (!decode(name, at)) {
            return false;
        }
    }
    return true;
}

void addPrintableName(Message& message, std::string_view name) {
    std::size_t at = 0;
    while (at < name.size()) {
        const std::size_t start = at;
        const std::optional<char32_t> point = decode(name, at);
        if (!point || isControl(*point)) {
            message.add('?');
        } else {
            message.add(name.substr(start, at - start));
        }
    }
}

void setBannerName(config::ReaderConfig& config, std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && path.size() > 1) {
        path.remove_prefix(slash + 1);
    }
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < path.size() && length < config::fileNameCapacity - 1) {
        const std::optional<char32_t> point = decode(path, at);
        const int code = point && !isControl(*point) ? pc::unicodeToCp437(*point) : -1;
        config.fileName[length++] = code >= 0x20 ? static_cast<uint8_t>(code) : '?';
    }
    while (length < config::fileNameCapacity) {
        config.fileName[length++] = 0;
    }
}

} // namespace terminal
