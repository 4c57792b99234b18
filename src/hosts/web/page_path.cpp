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

// A part the browser or the server would not take as the file it names: the
// parent folder; an empty part (a leading, doubled or trailing separator),
// which names a folder; and a part that begins or ends with a space or ends
// with a dot. The browser drops spaces at the ends of an address ("docs/ "
// becomes the folder "docs/"), and some servers drop trailing dots and spaces
// from every part, as DOS and Windows names do.
bool refusedPart(std::string_view part) {
    return part.empty() || part == ".." || part.front() == ' ' || part.back() == ' ' ||
           part.back() == '.';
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
            const std::string_view part = std::string_view(path).substr(partStart);
            if (part == ".") { // the folder itself: "./README.DAT" is "README.DAT"
                path.resize(partStart);
                continue;
            }
            if (refusedPart(part)) {
                return std::nullopt;
            }
            path += '/';
            partStart = path.size();
            continue;
        }
        path += character;
    }
    // The last part names the file; "." there would be a folder.
    if (refusedPart(std::string_view(path).substr(partStart))) {
        return std::nullopt;
    }
    return path;
}

} // namespace web
