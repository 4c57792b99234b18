// The notice shown instead of the screen while the terminal is smaller than
// 80x24: the size needed and the size now, broken at spaces to fit.
#pragma once

namespace terminal {

inline constexpr int noticeMaxLines = 25;
inline constexpr int noticeMaxWidth = 80;

struct SizeNotice {
    int count = 0;
    char lines[noticeMaxLines][noticeMaxWidth + 1] = {};
};

// The notice for a terminal of `columns` by `rows`, in at most `rows` lines
// of at most `columns` characters (each bound to 25 and 80): the fullest
// wording that fits, words kept whole wherever the width allows.
SizeNotice layOutSizeNotice(int columns, int rows);

} // namespace terminal
