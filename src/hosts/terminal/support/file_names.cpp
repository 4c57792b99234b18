// One UTF-8 decoder serves all three: a character is taken whole or its first
// byte is reported as not UTF-8, so nothing is dropped silently.
#include "hosts/terminal/support/file_names.h"

#include <cstdint>
#include <optional>

#include "pc/cp437.h"
#include "preparation/utf8.h"

namespace terminal {
namespace {

// The character at `at`, which is moved past it; nullopt (and one byte on)
// when the bytes there are not UTF-8.
std::optional<char32_t> decode(std::string_view text, std::size_t& at) {
    const preparation::Utf8Step step =
        preparation::decodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size(), at);
    if (!step.valid) {
        ++at;
        return std::nullopt;
    }
    at += step.length;
    return step.point;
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
