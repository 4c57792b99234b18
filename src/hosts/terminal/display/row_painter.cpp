// A row's changed cells fall into runs. With a few runs (the frame cells and
// the text of a row scrolled in, say) the order matters: starting with the
// run whose look the terminal already writes in, or the one the cursor is
// at, can spare a move and two look changes.
#include "hosts/terminal/display/row_painter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace terminal {
namespace {

// Without the newline glitch, writing a row's last column moves the cursor on
// at once, and on the bottom row of the screen or the scroll region that
// scrolls. Such a cell is left as it is.
bool wrapsAway(const Capabilities& capabilities, const TerminalState& state, int row, int column) {
    if (!capabilities.autoMargins || capabilities.newlineGlitch ||
        column != state.terminalColumns - 1) {
        return false;
    }
    return row == state.terminalRows - 1 || !state.regionKnown || row == state.regionBottom;
}

// Only a glyph of one ASCII byte is repeated: some terminals that take the
// repeat (tmux, say) repeat no character of several UTF-8 bytes, and the
// line set's glyphs are left out as well.
bool asciiGlyph(const Glyph& glyph) {
    return glyph.length == 1 && static_cast<unsigned char>(glyph.bytes[0]) < 0x80;
}

// Which cells of a row differ between what the terminal shows and what it
// must show, a bit a column: found once for the row, four cells at a time
// where the processor compares four at once, so that its runs are read off
// the bits rather than cell by cell.
class ChangedCells {
  public:
    ChangedCells(const TerminalCell* shown, const TerminalCell* wanted, int columns);
    // The first column from `column` on, before `end`, that differs
    // (`changed`) or agrees; else `end`.
    int next(int column, int end, bool changed) const;

  private:
    static_assert(gridColumns <= 128);
    uint64_t bits_[2] = {}; // columns 0-63, 64-127
};

ChangedCells::ChangedCells(const TerminalCell* shown, const TerminalCell* wanted, int columns) {
    // Gathered in locals: the cells are bytes, which may alias the bits.
    uint64_t bits[2] = {};
    int column = 0;
#if defined(__SSE2__)
    static_assert(sizeof(TerminalCell) == 4);
    for (; column + 4 <= columns; column += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + column));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wanted + column));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b)));
        const auto differ = static_cast<uint64_t>(~same & 0xF);
        bits[column / 64] |= differ << (column % 64); // four columns within one word
    }
#endif
    for (; column < columns; ++column) {
        if (!(shown[column] == wanted[column])) {
            bits[column / 64] |= uint64_t{1} << (column % 64);
        }
    }
    bits_[0] = bits[0];
    bits_[1] = bits[1];
}

int ChangedCells::next(int column, int end, bool changed) const {
    while (column < end) {
        const uint64_t word = changed ? bits_[column / 64] : ~bits_[column / 64];
        const uint64_t from = word >> (column % 64);
        if (from != 0) {
            const int found = column + std::countr_zero(from);
            return found < end ? found : end;
        }
        column = (column / 64 + 1) * 64;
    }
    return end;
}

// The last column of the run of `cell` that starts at `column` (which holds
// it), before `end`: four cells at a time where the processor compares four
// at once, as blanks often run to the row's end.
int runEndOf(const TerminalCell* cells, int column, int end, TerminalCell cell) {
    int at = column + 1;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(WritesAsIs::bits(cell)));
    for (; at + 4 <= end; at += 4) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + at));
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(next, four)));
        if (same != 0xF) {
            return at + std::countr_one(static_cast<unsigned>(same)) - 1;
        }
    }
#endif
    while (at < end && cells[at] == cell) {
        ++at;
    }
    return at - 1;
}

bool sameLook(const TerminalCell& a, const TerminalCell& b) {
    if (a.blank() || b.blank()) {
        return a.look.background == b.look.background;
    }
    return a.look == b.look;
}

} // namespace

void RowPainter::writeCell(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                           int row, int column, Output& out) const {
    const TerminalCell& cell = wanted[column];
    if (!wrapsAway(capabilities_, state, row, column)) {
        const Glyph& glyph = mapping_.glyph(cell.glyph);
        const Look look = cell.blank() ? looks_.lookForBlank(state, cell.look) : cell.look;
        if (!state.lookKnown || !(state.look == look)) {
            looks_.apply(state, look, out);
        }
        const bool lineSet = !cell.blank() && glyph.lineSet;
        if (state.lineSet != lineSet) {
            looks_.setLineSet(state, lineSet, out);
        }
        out.append(glyph.bytes, glyph.length);
        moves_.advance(state);
    }
    shown[column] = cell;
}

int RowPainter::paintBlanks(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                            int row, int column, int last, Output& out) const {
    const Capabilities& c = capabilities_;
    const TerminalCell blank = wanted[column];
    const int runEnd = runEndOf(wanted, column, state.columns, blank);
    const int end = runEnd < last ? runEnd : last; // the blanks that differ end here
    const int count = end - column + 1;
    const bool fits = state.lookKnown && blankLook(state.look) == blank.look && !state.lineSet;
    const int spaceBytes = spacesCost(state, column, end);
    if (fits && spaceBytes < Capabilities::cost(c.eraseCharacters[count < 80 ? count : 80])) {
        return writeSpaces(state, shown, blank, row, column, end, out); // no erase can be shorter
    }

    // The next cell to paint after these, on this row: writing spaces leaves
    // the cursor past them, erasing where it was.
    int next = end + 1;
    while (next < state.columns && shown[next] == wanted[next]) {
        ++next;
    }
    const auto onwardFrom = [&](int from, Look look, bool lineSet) {
        if (next >= state.columns) {
            return 0;
        }
        TerminalState after = state;
        after.look = look;
        after.lookKnown = true;
        after.lineSet = lineSet;
        after.cursor = Cursor{row, from, true, from < state.terminalColumns};
        return moves_.cost(after, shown, row, next);
    };

    int spaceLookCost = 0;
    const Look spaceLook = looks_.lookForBlank(state, blank.look, &spaceLookCost);
    const int spaces = spaceLookCost + looks_.lineSetCost(state, false) + spaceBytes +
                       onwardFrom(end + 1, spaceLook, false);

    Look eraseLook;
    int erase = unavailable;
    bool toEnd = false;
    int eraseLookCost = 0;
    if (looks_.lookForErase(state, blank.look, eraseLook, &eraseLookCost)) {
        const int lookCost = eraseLookCost + onwardFrom(column, eraseLook, state.lineSet);
        if (count <= Capabilities::maxColumns && c.eraseCharacters[count].present()) {
            erase = lookCost + c.eraseCharacters[count].length;
        }
        // Erasing to the end of the line also blanks the terminal's columns
        // past the picture, which must then be blanks of the terminal's own.
        const bool lineEnd = runEnd == state.columns - 1 &&
                             (state.columns == state.terminalColumns || blank == defaultBlank);
        if (lineEnd && c.clearToEnd.present() && lookCost + c.clearToEnd.length < erase) {
            erase = lookCost + c.clearToEnd.length;
            toEnd = true;
        }
    }
    if (erase < spaces) {
        looks_.apply(state, eraseLook, out);
        out.append(c, toEnd ? c.clearToEnd : c.eraseCharacters[count]);
        const TerminalCell filled = looks_.fill(state);
        for (int at = column; at <= (toEnd ? state.columns - 1 : end); ++at) {
            shown[at] = filled;
        }
        return end + 1;
    }
    looks_.apply(state, spaceLook, out);
    looks_.setLineSet(state, false, out);
    return writeSpaces(state, shown, blank, row, column, end, out);
}

bool RowPainter::repeatable(const TerminalState& state, int end) const {
    return capabilities_.hasRepeat() && !state.lineSet && end <= state.terminalColumns - 2;
}

int RowPainter::spacesCost(const TerminalState& state, int column, int end) const {
    const int count = end - column + 1;
    if (count < 2 || !repeatable(state, end)) {
        return count;
    }
    const int repeated = 1 + capabilities_.repeatTail[count].length;
    return repeated < count ? repeated : count;
}

int RowPainter::writeSpaces(TerminalState& state, TerminalCell* shown, TerminalCell blank, int row,
                            int column, int end, Output& out) const {
    const int count = end - column + 1;
    if (spacesCost(state, column, end) < count) {
        out.append(' ');
        out.append(capabilities_, capabilities_.repeatTail[count]);
        moves_.advance(state, count);
        std::fill(shown + column, shown + end + 1, blank);
        return end + 1;
    }
    for (int at = column; at <= end; ++at) {
        if (!wrapsAway(capabilities_, state, row, at)) {
            out.append(' ');
            moves_.advance(state);
        }
        shown[at] = blank;
    }
    return end + 1;
}

void RowPainter::paintRun(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                          int row, Run run, Output& out) const {
    int column = run.first;
    while (column <= run.last) {
        if (shown[column] == wanted[column]) {
            ++column;
            continue;
        }
        moves_.move(state, shown, row, column, out);
        if (wanted[column].blank()) {
            column = paintBlanks(state, shown, wanted, row, column, run.last, out);
            continue;
        }
        writeCell(state, shown, wanted, row, column, out);
        ++column;
        column = writeOn(state, shown, wanted, run, column, out);
    }
}

// The glyphs that follow in the look the terminal writes in go out as they
// are, and so do a few unchanged cells between them where writing them again
// is no longer than the shortest move over them. Where the terminal repeats
// a character (rep), a run of the ASCII glyph just written goes out as the
// repeat's tail when that is shorter. Returns where it stopped.
int RowPainter::writeOn(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                        Run run, int column, Output& out) const {
    const Capabilities& c = capabilities_;
    const int last = run.last < state.terminalColumns - 2 ? run.last : state.terminalColumns - 2;
    if (column > last || !state.cursor.columnKnown || !state.lookKnown) {
        return column;
    }
    // Nothing below changes the look, the character set or whether a repeat
    // may end at `last`: what they decide for a cell is settled here once,
    // in locals, which the cells written (bytes, that may alias anything)
    // leave alone.
    const WritesAsIs fits(state, mapping_);
    const bool repeats = repeatable(state, last);
    const bool spaceWritten = !state.lineSet && Capabilities::cost(c.eraseCharacters[1]) > 1;
    const Glyph* const glyphs = &mapping_.glyph(0);
    const int runLast = run.last;
    // A plain cell goes out as its glyph and nothing else, as the pass below
    // would weigh it: it differs, fits the look, may start no repeat of the
    // cell before, and a blank stands alone (one space, where no erase of
    // one cell is as short); or it is one unchanged cell before a changed
    // one. Gives its glyph, or null.
    const auto plain = [&](int at) -> const Glyph* {
        const TerminalCell cell = wanted[at];
        if (cell == shown[at]) {
            // One unchanged cell before a changed one goes out again where
            // that is no longer than the shortest move over it.
            const Glyph* const glyph = glyphs + cell.glyph;
            const bool again = at < last && !(shown[at + 1] == wanted[at + 1]) && fits(cell) &&
                               glyph->length <= moves_.stepRightCost(at);
            return again ? glyph : nullptr;
        }
        if ((repeats && cell == wanted[at - 1]) || !fits(cell)) {
            return nullptr;
        }
        if (cell.blank() && (!spaceWritten || (at != runLast && wanted[at + 1] == cell))) {
            return nullptr;
        }
        return glyphs + cell.glyph;
    };
    // What goes out, sent as one piece: at most a row of glyphs (a repeat's
    // tail is sent only where it is shorter than the glyphs). A glyph is
    // copied as one word, its three bytes and the length after them: the
    // byte past the glyph is written over by the next, or never sent.
    static_assert(sizeof(Glyph::bytes) == 3 && offsetof(Glyph, length) == 3);
    char sending[gridColumns * sizeof(Glyph::bytes) + 1];
    std::size_t length = 0;
    const auto send = [&](int at) {
        const Glyph& glyph = glyphs[wanted[at].glyph];
        std::memcpy(sending + length, &glyph, 4);
        length += glyph.length;
        shown[at] = wanted[at];
    };
    // Every pass leaves the cell before `column` the glyph last written.
    while (column <= last) {
        for (const Glyph* glyph = nullptr; column <= last && (glyph = plain(column)) != nullptr;
             ++column) {
            std::memcpy(sending + length, glyph, 4);
            length += glyph->length;
            shown[column] = wanted[column];
        }
        if (column > last) {
            break;
        }
        int next = column + 1; // the cells [column, next) go out
        if (!(shown[column] == wanted[column])) {
            if (!fits(wanted[column])) {
                break;
            }
            if (wanted[column] == wanted[column - 1] && repeats &&
                asciiGlyph(mapping_.glyph(wanted[column].glyph))) {
                int end = column; // the run's last cell to change
                for (int at = column + 1; at <= last && wanted[at] == wanted[column]; ++at) {
                    end = shown[at] == wanted[at] ? end : at;
                }
                const int count = end - column + 1;
                const CapString tail = c.repeatTail[count + 1];
                if (tail.length < count * mapping_.glyph(wanted[column].glyph).length) {
                    std::memcpy(sending + length, c.text(tail), tail.length);
                    length += tail.length;
                    for (; column <= end; ++column) {
                        shown[column] = wanted[column];
                    }
                    continue;
                }
            }
            if (wanted[column].blank()) {
                // Blanks between words go out as spaces (or a space and its
                // repeat, in the next pass) where no erase is shorter, as
                // paintBlanks() would send them.
                const int end = runEndOf(wanted, column, run.last + 1, wanted[column]);
                const int count = end - column + 1;
                const int spaces = end > last ? count : spacesCost(state, column, end);
                if (end > last || spaces >= Capabilities::cost(c.eraseCharacters[count])) {
                    break;
                }
                next = spaces < count ? column + 1 : end + 1;
            }
        } else {
            int bytes = 0;
            for (next = column; next <= last && shown[next] == wanted[next] && fits(shown[next]);
                 ++next) {
                bytes += mapping_.glyph(shown[next].glyph).length;
            }
            // Worth it only before a changed cell, and when no move is shorter.
            if (next > last || shown[next] == wanted[next] ||
                bytes > moves_.rightCost(column, next)) {
                break;
            }
        }
        for (; column < next; ++column) {
            send(column);
        }
    }
    state.cursor.column = column;
    out.append(sending, length);
    return column;
}

void RowPainter::paintRuns(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                           int row, const Run* runs, int count, int start, Output& out) const {
    for (int i = 0; i < count; ++i) {
        paintRun(state, shown, wanted, row, runs[(start + i) % count], out);
    }
}

void RowPainter::paint(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted,
                       int row, Output& out) const {
    Run runs[maxRuns];
    int count = 0;
    const int columns = state.columns;
    const ChangedCells changed(shown, wanted, columns);
    for (int column = changed.next(0, columns, true); column < columns;
         column = changed.next(column, columns, true)) {
        const int first = column;
        column = changed.next(column, columns, false);
        // A few unchanged cells between two runs in one look are crossed as
        // part of one run.
        const bool near = count > 0 && first - runs[count - 1].last - 1 <= shortGap &&
                          sameLook(wanted[runs[count - 1].last], wanted[first]);
        if (near) {
            runs[count - 1].last = column - 1;
        } else {
            runs[count++] = Run{first, column - 1};
        }
    }
    if (count == 0) {
        return;
    }
    // The order: from the first run in the current look, or the one nearest
    // the cursor, where there is one (that spares a move and two look
    // changes); else from the left. Painting the other order too, to weigh
    // it, spared a byte a page at most.
    int start = 0;
    for (int run = 1; count <= orderedRuns && start == 0 && run < count; ++run) {
        const TerminalCell& first = wanted[runs[run].first];
        const bool inLook = state.lookKnown && (first.blank() ? blankLook(state.look) == first.look
                                                              : state.look == first.look);
        const bool nearCursor =
            state.cursor.rowKnown && state.cursor.row == row && state.cursor.columnKnown &&
            runs[run - 1].last < state.cursor.column && state.cursor.column <= runs[run].first;
        start = inLook || nearCursor ? run : 0;
    }
    paintRuns(state, shown, wanted, row, runs, count, start, out);
}

} // namespace terminal
