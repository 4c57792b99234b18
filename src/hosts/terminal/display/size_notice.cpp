// Three wordings, longest first; the shortest still names both sizes and
// fits 20x5 in three lines.
#include "hosts/terminal/display/size_notice.h"

#include <cstdio>
#include <cstring>

namespace terminal {
namespace {

constexpr const char* wordings[] = {
    ("The reader needs a terminal of at least 80 columns and 24 rows; this one is %d by %d. "
     "Please make it larger."),
    "The reader needs at least 80 columns and 24 rows; this one is %d by %d.",
    "Needs 80 columns and 24 rows; now %d by %d.",
};

// Greedy filling at spaces; a word longer than the width is cut. Returns
// false when the text needs more than `maxLines` lines (those that fit are
// kept).
bool wrap(const char* text, int width, int maxLines, SizeNotice& notice) {
    notice = SizeNotice{};
    const auto room = static_cast<std::size_t>(width);
    std::size_t at = 0;
    const std::size_t length = std::strlen(text);
    while (at < length) {
        while (at < length && text[at] == ' ') {
            ++at;
        }
        if (at == length) {
            break;
        }
        if (notice.count == maxLines) {
            return false;
        }
        std::size_t end = at;  // one past the last character taken
        std::size_t scan = at; // end of the words taken so far
        while (scan < length) {
            std::size_t wordEnd = scan;
            while (wordEnd < length && text[wordEnd] != ' ') {
                ++wordEnd;
            }
            if (wordEnd - at > room) {
                break;
            }
            end = wordEnd;
            scan = wordEnd;
            while (scan < length && text[scan] == ' ') {
                ++scan;
            }
        }
        if (end == at) {
            end = at + room; // a word wider than the terminal
        }
        char* line = notice.lines[notice.count++];
        std::memcpy(line, text + at, end - at);
        line[end - at] = '\0';
        at = end;
    }
    return true;
}

} // namespace

SizeNotice layOutSizeNotice(int columns, int rows) {
    const int width = columns < 1 ? 1 : (columns > noticeMaxWidth ? noticeMaxWidth : columns);
    const int lines = rows < 1 ? 1 : (rows > noticeMaxLines ? noticeMaxLines : rows);
    SizeNotice notice;
    for (const char* wording : wordings) {
        char text[200];
        std::snprintf(text, sizeof text, wording, columns, rows);
        if (wrap(text, width, lines, notice)) {
            return notice;
        }
    }
    return notice; // the shortest wording, as much of it as fits
}

} // namespace terminal
