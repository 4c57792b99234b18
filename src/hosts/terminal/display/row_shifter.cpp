// All the deletes go first, top to bottom, then all the inserts: the cursor
// then goes down a column of edits (a line feed and a delete a row, say)
// rather than to and fro, and insert mode, where the cursor may move in it,
// is entered once. A row is shifted only where the cells it leaves right
// outweigh the edits; the renderer weighs the whole shift against drawing
// the rows again.
#include "hosts/terminal/display/row_shifter.h"

#include <cstring>

namespace terminal {
namespace {

// A shift pays only when it keeps a good stretch of the row's text.
constexpr int shortestKept = 6;
// The cursor's way between two edits of a column, about.
constexpr int movePerEdit = 2;

// How many of the first `count` cells of `a` and `b` are alike: compared two
// at a time, as one word, while they are.
int alikeCells(const TerminalCell* a, const TerminalCell* b, int count) {
    int at = 0;
    for (; at + 2 <= count; at += 2) {
        uint64_t left = 0;
        uint64_t right = 0;
        std::memcpy(&left, a + at, sizeof left);
        std::memcpy(&right, b + at, sizeof right);
        if (left != right) {
            break;
        }
    }
    while (at < count && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// How many of the last `count` cells before `aEnd` and `bEnd` are alike.
int alikeCellsBefore(const TerminalCell* aEnd, const TerminalCell* bEnd, int count) {
    int at = 0;
    for (; at + 2 <= count; at += 2) {
        uint64_t left = 0;
        uint64_t right = 0;
        std::memcpy(&left, aEnd - at - 2, sizeof left);
        std::memcpy(&right, bEnd - at - 2, sizeof right);
        if (left != right) {
            break;
        }
    }
    while (at < count && aEnd[-at - 1] == bEnd[-at - 1]) {
        ++at;
    }
    return at;
}

// The glyphs of `wanted` in columns [from, to] that `shown` does not show,
// counted no further than one past `bound`.
int glyphsToDrawPast(const TerminalCell* shown, const TerminalCell* wanted, int from, int to,
                     int bound) {
    int glyphs = 0;
    for (int column = from; column <= to && glyphs <= bound; ++column) {
        glyphs += static_cast<int>(!wanted[column].blank() && !(wanted[column] == shown[column]));
    }
    return glyphs;
}

} // namespace

int RowShifter::deleteCost(int count) const {
    return capabilities_.charactersDeleted(count).cost();
}

int RowShifter::insertCost(int count) const {
    return capabilities_.charactersInserted(count).cost();
}

bool RowShifter::can(Insert insert) const {
    if (deleteCost(1) >= unavailable) {
        return false;
    }
    if (insert == Insert::InsertMode) {
        return capabilities_.enterInsert.present() && capabilities_.exitInsert.present();
    }
    return insertCost(1) < unavailable;
}

std::optional<RowShift> RowShifter::rowShift(const TerminalState& state, const TerminalCell* shown,
                                             const TerminalCell* wanted, int row) const {
    const int columns = state.columns;
    const int first = alikeCells(shown, wanted, columns);
    const int last =
        columns - 1 - alikeCellsBefore(shown + columns, wanted + columns, columns - 1 - first);
    if (last - first + 1 < shortestKept) {
        return std::nullopt;
    }
    // The count that keeps the longest stretch from the first changed cell:
    // to the left the cells that come from further right, to the right the
    // cells after the ones brought in.
    int bestKept = 0;
    int bestCount = 0;
    int bestEnd = 0;
    // No count keeps more than the cells from `first` less the count: once
    // one keeps that many, larger counts are not tried.
    for (int count = 1; count <= Capabilities::maxShift && bestKept < columns - first - count;
         ++count) {
        // Most counts fail at the first cell: that is tried before the call.
        const int room = columns - first - count;
        int kept = wanted[first] == shown[first + count]
                       ? alikeCells(wanted + first, shown + first + count, room)
                       : 0;
        if (kept > bestKept) {
            bestKept = kept;
            bestCount = count;
            bestEnd = first + kept - 1;
        }
        kept = wanted[first + count] == shown[first]
                   ? alikeCells(wanted + first + count, shown + first, room)
                   : 0;
        if (kept > bestKept) {
            bestKept = kept;
            bestCount = -count;
            bestEnd = first + count + kept - 1;
        }
    }
    if (bestKept < shortestKept) {
        return std::nullopt;
    }
    RowShift edit;
    edit.row = row;
    edit.count = bestCount;
    const int count = bestCount > 0 ? bestCount : -bestCount;
    // The last column the kept cells come from: past it the row is
    // restored by the second edit, unless it is the terminal's last.
    const int source = bestCount > 0 ? bestEnd + count : bestEnd;
    const bool restore = source < state.terminalColumns - 1;
    if (bestCount > 0) {
        edit.deleteAt = first;
        edit.insertAt = restore ? bestEnd + 1 : -1;
    } else {
        edit.insertAt = first;
        edit.deleteAt = restore ? source + 1 - count : -1;
    }

    // Worth it when the edits, the cells brought in and the cells still to
    // draw weigh less than a byte for each cell drawing would change: when
    // the cells the shift keeps that drawing would change outnumber its
    // edits. They are counted only so far.
    const int keptFirst = bestCount > 0 ? first : first + count;
    const int keptLast = bestEnd < last ? bestEnd : last;
    const int inserts = can(Insert::InsertMode) ? 0 : insertCost(count);
    const int edits = (edit.deleteAt >= 0 ? deleteCost(count) + movePerEdit : 0) +
                      (edit.insertAt >= 0 ? inserts + movePerEdit : 0);
    if (edits >= unavailable ||
        glyphsToDrawPast(shown, wanted, keptFirst, keptLast, edits) <= edits) {
        return std::nullopt;
    }
    return edit;
}

std::optional<SidewaysShift> RowShifter::find(const ScreenModel& model, const Picture& picture,
                                              const bool* changed) const {
    if (!can(Insert::InsertMode) && !can(Insert::InsertCharacters)) {
        return std::nullopt;
    }
    SidewaysShift shift;
    for (int row = 0; row < picture.rows; ++row) {
        if (!changed[row]) {
            continue;
        }
        if (const std::optional<RowShift> edit =
                rowShift(model.state, model.cells[row], picture.cells[row], row)) {
            shift.row[shift.rows++] = *edit;
        }
    }
    if (shift.rows == 0) {
        return std::nullopt;
    }
    return shift;
}

void RowShifter::sendDelete(TerminalState& state, TerminalCell* cells, RowShift edit,
                            Output& out) const {
    const Capabilities& c = capabilities_;
    const int count = edit.count > 0 ? edit.count : -edit.count;
    moves_.move(state, nullptr, edit.row, edit.deleteAt, out);
    out.append(c, c.charactersDeleted(count));
    const int columns = state.columns;
    std::memmove(cells + edit.deleteAt, cells + edit.deleteAt + count,
                 sizeof(TerminalCell) * static_cast<std::size_t>(columns - edit.deleteAt - count));
    // What comes in at the right: the terminal's blank, or, on a terminal
    // wider than the picture, cells from past it.
    const TerminalCell fill =
        state.columns == state.terminalColumns ? looks_.fill(state) : unknownCell;
    for (int column = columns - count; column < columns; ++column) {
        cells[column] = fill;
    }
}

void RowShifter::sendInsert(TerminalState& state, TerminalCell* cells, const TerminalCell* wanted,
                            RowShift edit, Insert insert, bool& inInsertMode, Output& out) const {
    const Capabilities& c = capabilities_;
    const int count = edit.count > 0 ? edit.count : -edit.count;
    const int at = edit.insertAt;
    if (inInsertMode && !c.moveInInsert) {
        out.append(c, c.exitInsert);
        inInsertMode = false;
    }
    moves_.move(state, nullptr, edit.row, at, out);
    std::memmove(cells + at + count, cells + at,
                 sizeof(TerminalCell) * static_cast<std::size_t>(state.columns - at - count));
    if (insert == Insert::InsertCharacters) {
        out.append(c, c.charactersInserted(count));
        const TerminalCell fill = looks_.fill(state);
        for (int column = at; column < at + count; ++column) {
            cells[column] = fill;
        }
        return;
    }
    if (!inInsertMode) {
        out.append(c, c.enterInsert);
        inInsertMode = true;
    }
    for (int column = at; column < at + count; ++column) {
        painter_.writeCell(state, cells, wanted, edit.row, column, out);
    }
}

void RowShifter::send(const SidewaysShift& shift, Insert insert, const Picture& picture,
                      TerminalState& state, CellRows& cells, Output& out) const {
    for (int i = 0; i < shift.rows; ++i) {
        if (shift.row[i].deleteAt >= 0) {
            sendDelete(state, cells[shift.row[i].row], shift.row[i], out);
        }
    }
    bool inInsertMode = false;
    for (int i = 0; i < shift.rows; ++i) {
        const RowShift& edit = shift.row[i];
        if (edit.insertAt >= 0) {
            sendInsert(state, cells[edit.row], picture.cells[edit.row], edit, insert, inInsertMode,
                       out);
        }
    }
    if (inInsertMode) {
        out.append(capabilities_, capabilities_.exitInsert);
    }
}

} // namespace terminal
