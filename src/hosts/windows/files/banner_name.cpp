// UTF-16: a surrogate pair is one character, which code page 437 never has.
#include "hosts/windows/files/banner_name.h"

#include <cstddef>

#include "pc/cp437.h"

namespace windows {
namespace {

// Fills the configuration's fixed file name field from a path: drop trailing slashes, walk back to
// the last separator, then convert what lies between. `C:\docs\a.txt` gives `a.txt`. The copy
// stops one byte short of the field's capacity and the rest is zeroed, so a zero always ends the
// name.
bool isSeparator(wchar_t unit) {
    return unit == L'\\' || unit == L'/' || unit == L':';
}

bool isHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(wchar_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void setBannerName(config::ReaderConfig& config, const wchar_t* path) {
    std::size_t end = 0;
    while (path[end] != L'\0') {
        ++end;
    }
    while (end > 1 && (path[end - 1] == L'\\' || path[end - 1] == L'/')) {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && !isSeparator(path[start - 1])) {
        --start;
    }
    // `C:\` was cut to `C:` above, and its colon leaves nothing after it.
    if (start == end) {
        start = 0; // a root or a drive alone is shown as given
    }
    std::size_t length = 0;
    for (std::size_t at = start; at < end && length < config::fileNameCapacity - 1; ++at) {
        const wchar_t unit = path[at];
        int code = -1;
        // Skipping the low half with `code` still -1 makes the pair a single `?`.
        if (isHighSurrogate(unit) && at + 1 < end && isLowSurrogate(path[at + 1])) {
            ++at;
        } else if (unit >= 0x20 && !(unit >= 0x7F && unit <= 0x9F)) {
            code = pc::unicodeToCp437(static_cast<char32_t>(unit));
        }
        config.fileName[length++] = code >= 0x20 ? static_cast<uint8_t>(code) : '?';
    }
    while (length < config::fileNameCapacity) {
        config.fileName[length++] = 0;
    }
}

} // namespace windows
