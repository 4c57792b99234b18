// Names are checked part by part before they become a URL, so that no name
// (a patched block's or a visitor's query string) can fetch anything but a
// file in the page's own folder or below it.
#include "hosts/web/page_path.h"

#include <cstdint>

namespace web {
namespace {

// Longer names are no read-me a page names; the limit keeps the URL short.
constexpr std::size_t maxNameLength = 200;

bool refusedCharacter(char character) {
    const auto byte = static_cast<uint8_t>(character);
    if (byte < 0x20 || byte == 0x7F) {
        return true;
    }
    switch (character) {
    case ':': // a scheme ("https:") or a drive ("C:")
    case '%': // an escape the server would decode into "/" or ".."
    case '?':
    case '#':
        return true;
    default:
        return false;
    }
}

bool refusedPart(std::string_view part) {
    return part.empty() || part == "." || part == "..";
}

} // namespace

std::optional<std::string> pagePathOf(std::string_view name) {
    if (name.empty() || name.size() > maxNameLength) {
        return std::nullopt;
    }
    std::string path;
    path.reserve(name.size());
    std::size_t partStart = 0;
    for (const char character : name) {
        if (refusedCharacter(character)) {
            return std::nullopt;
        }
        if (character == '\\' || character == '/') {
            if (refusedPart(std::string_view(path).substr(partStart))) {
                return std::nullopt;
            }
            path += '/';
            partStart = path.size();
            continue;
        }
        path += character;
    }
    if (refusedPart(std::string_view(path).substr(partStart))) {
        return std::nullopt;
    }
    return path;
}

} // namespace web
