// The region set for a move stays set: the next line move of the same window
// then costs only the cursor's way to the region's edge and one ind or ri.
// Rows the move leaves are blanks in what the terminal fills with (its
// current background where it erases in it), and are drawn from there.
#include "hosts/terminal/display/row_mover.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace terminal {
namespace {

// The rows set in `mask`, one turn each: they are few, and a count of bits
// is a call to a library routine where the processor's own is not assumed.
int rowsIn(uint32_t mask) {
    int rows = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++rows;
    }
    return rows;
}

bool sameRow(const TerminalCell* a, const TerminalCell* b, int columns) {
    return std::memcmp(a, b, sizeof(TerminalCell) * static_cast<std::size_t>(columns)) == 0;
}

// Which picture rows the terminal shows on which of its rows, as one mask
// of the terminal's rows for each picture row. The terminal's rows fall into
// classes of rows alike; a row finds its class by a key, a few of its cells
// folded, in a small table, and is compared whole with the class's first
// row only. So a page costs a compare or two a row, not one for every pair
// of rows alike (empty lines) nor a hash of every cell.
class RowMatches {
  public:
    RowMatches(const ScreenModel& model, const Picture& picture, const bool* changed)
        : model_(model), columns_(picture.columns) {
        for (int sample = 0; sample < samples; ++sample) {
            sampled_[sample] = spread[sample] < columns_ ? spread[sample] : columns_ - 1;
        }
        std::fill(std::begin(firstInSlot_), std::end(firstInSlot_), int8_t{-1});
        const int rows = picture.rows;
        int8_t classOf[gridRows];
        for (int row = 0; row < rows; ++row) {
            const TerminalCell* cells = model.cells[row];
            const uint64_t key = keyOf(cells);
            int found = classWith(key, cells);
            if (found < 0) {
                found = classes_++;
                Class& added = class_[found];
                added = Class{key, static_cast<int8_t>(row), 0, firstInSlot_[slotOf(key)]};
                firstInSlot_[slotOf(key)] = static_cast<int8_t>(found);
            }
            class_[found].rows |= uint32_t{1} << row;
            classOf[row] = static_cast<int8_t>(found);
        }
        for (int row = 0; row < rows; ++row) {
            if (!changed[row]) {
                alike_[row] = class_[classOf[row]].rows;
                continue;
            }
            const int found = classWith(keyOf(picture.cells[row]), picture.cells[row]);
            alike_[row] = found < 0 ? 0 : class_[found].rows;
        }
    }
    // Whether the picture's row `row` is what the terminal shows on row `from`.
    bool operator()(int row, int from) const { return (alike_[row] >> from) & 1u; }
    // The terminal's rows that show the picture's row `row`.
    uint32_t rowsAlike(int row) const { return alike_[row]; }

  private:
    // The columns sampled: spread over the left, where a short line has its
    // text; the first and last columns, a frame's sides on most rows, tell
    // little. Taken as they are on a row of the grid's width.
    static constexpr int samples = 7;
    static constexpr int spread[samples] = {3, 5, 8, 13, 21, 34, 55};
    static constexpr uint64_t multiplier = 0x9E3779B97F4A7C15u;
    static constexpr int slots = 32;
    struct Class {
        uint64_t key;
        int8_t first;  // the terminal's row compared with
        uint32_t rows; // the terminal's rows in the class
        int8_t next;   // the next class in the same slot, or -1
    };

    uint64_t keyOf(const TerminalCell* cells) const {
        if (columns_ == gridColumns) {
            // Written out: the compiler leaves a loop over the columns as one.
            const auto at = [cells](int sample) {
                return std::bit_cast<uint32_t>(cells[spread[sample]]);
            };
            uint64_t key = at(0);
            key = key * multiplier + at(1);
            key = key * multiplier + at(2);
            key = key * multiplier + at(3);
            key = key * multiplier + at(4);
            key = key * multiplier + at(5);
            return key * multiplier + at(6);
        }
        uint64_t key = 0;
        for (const int column : sampled_) {
            key = key * multiplier + std::bit_cast<uint32_t>(cells[column]);
        }
        return key;
    }
    static int slotOf(uint64_t key) { return static_cast<int>(key >> 59); }
    // The class of the terminal's rows alike `cells`, or -1.
    int classWith(uint64_t key, const TerminalCell* cells) const {
        for (int at = firstInSlot_[slotOf(key)]; at >= 0; at = class_[at].next) {
            if (class_[at].key == key && sameRow(cells, model_.cells[class_[at].first], columns_)) {
                return at;
            }
        }
        return -1;
    }

    const ScreenModel& model_;
    int columns_;
    int sampled_[samples];
    int8_t firstInSlot_[slots];
    Class class_[gridRows];
    int classes_ = 0;
    uint32_t alike_[gridRows] = {};
};

} // namespace

namespace {

// A window scrolled by one line: every changed row but one is the row next
// to it, and the one left is where the block ends. Rows in the block that
// did not change (two rows alike, say) must be the row next to them too.
// Where the row brought in is like the one beyond the block (an empty line
// above a blank row), the block still ends there, and that row is drawn. No
// move can leave fewer rows to draw, so the search is spared.
std::optional<RowMove> lineScroll(const Picture& picture, const bool* changed,
                                  const RowMatches& matches) {
    const int rows = picture.rows;
    int changedRows = 0;
    for (int row = 0; row < rows; ++row) {
        changedRows += changed[row] ? 1 : 0;
    }
    const auto next = [&](int row, int count) {
        const int from = row + count;
        return from >= 0 && from < rows && matches(row, from);
    };
    for (int count : {1, -1}) {
        int first = -1;
        int last = -1;
        int matched = 0;
        for (int row = 0; row < rows; ++row) {
            if (changed[row] && next(row, count)) {
                first = first < 0 ? row : first;
                last = row;
                ++matched;
            }
        }
        if (matched < 2) {
            continue;
        }
        const int left = count > 0 ? last + 1 : first - 1; // the row the move leaves
        if (matched == changedRows && matched >= 3) {
            // The row brought in is like the one beyond: it is the one left.
            if (count > 0) {
                --last;
            } else {
                ++first;
            }
        } else if (matched != changedRows - 1 || left < 0 || left >= rows || !changed[left]) {
            continue;
        }
        bool block = true;
        for (int row = first; block && row <= last; ++row) {
            block = changed[row] || next(row, count);
        }
        if (block) {
            return count > 0 ? RowMove{first, last + 1, count} : RowMove{first - 1, last, count};
        }
    }
    return std::nullopt;
}

// Whether `move` lies on the picture and brings a changed row right: the
// line move the video made, checked against what the terminal shows.
bool movedRight(const ScreenModel& model, const Picture& picture, const bool* changed,
                RowMove move) {
    const int count = move.count > 0 ? move.count : -move.count;
    if (move.top < 0 || move.bottom >= picture.rows || move.bottom - move.top < count) {
        return false;
    }
    for (int row = move.top; row <= move.bottom; ++row) {
        const int from = row + move.count;
        if (from >= move.top && from <= move.bottom && changed[row] &&
            sameRow(picture.cells[row], model.cells[from], picture.columns)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Only moves by which some changed row would come right are tried: those
// that bring it a row the terminal shows alike.
std::optional<RowMove> findRowMove(const ScreenModel& model, const Picture& picture,
                                   const bool* changed) {
    if (picture.linesKnown && picture.lines.count != 0) {
        if (movedRight(model, picture, changed, picture.lines)) {
            return picture.lines;
        }
    }
    RowMatches matches(model, picture, changed);
    if (const std::optional<RowMove> scroll = lineScroll(picture, changed, matches)) {
        return scroll;
    }
    const int rows = picture.rows;
    bool tried[2 * gridRows] = {};
    // For each count, the changed rows it would bring right: no block of
    // that count can gain more.
    int votes[2 * gridRows] = {};
    int candidates[2 * gridRows];
    int candidateCount = 0;
    int matchedRows = 0; // changed rows the terminal shows elsewhere
    for (int row = 0; row < rows; ++row) {
        if (!changed[row]) {
            continue;
        }
        // The terminal's other rows that show this one.
        uint32_t alike = matches.rowsAlike(row) & ~(uint32_t{1} << row);
        const bool matched = alike != 0;
        for (; alike != 0; alike &= alike - 1) {
            const int count = std::countr_zero(alike) - row;
            ++votes[count + gridRows];
            if (!tried[count + gridRows]) {
                tried[count + gridRows] = true;
                candidates[candidateCount++] = count;
            }
        }
        matchedRows += matched ? 1 : 0;
    }
    // On a page drawn anew, rows alike by chance (an empty line or two)
    // never pay for a move: it must bring three rows right at least.
    const bool drawnAnew = picture.linesKnown && picture.lines.count == 0;
    const int leastGain = drawnAnew ? 3 : 1;
    if (matchedRows < leastGain) {
        return std::nullopt;
    }
    // Rows as bits: the changed ones, and for each count the rows it
    // brings right; a block is a run of set bits.
    uint32_t changedRows = 0;
    for (int row = 0; row < rows; ++row) {
        changedRows |= static_cast<uint32_t>(changed[row]) << row;
    }
    const auto bits = [](int first, int last) { // rows [first, last]
        return first > last ? 0u : (~0u >> (31 - last)) & (~0u << first);
    };
    std::optional<RowMove> best;
    int bestGain = leastGain - 1;
    for (int candidate = 0; candidate < candidateCount; ++candidate) {
        const int count = candidates[candidate];
        if (votes[count + gridRows] < leastGain || votes[count + gridRows] < bestGain) {
            continue;
        }
        const int last = count > 0 ? rows - 1 - count : rows - 1;
        uint32_t right = 0;
        for (int row = count < 0 ? -count : 0; row <= last; ++row) {
            right |= static_cast<uint32_t>(matches(row, row + count)) << row;
        }
        while (right != 0) {
            const int first = std::countr_zero(right);
            const int end = first + std::countr_one(right >> first); // past the block
            right &= ~bits(first, end - 1);
            int gain = rowsIn(changedRows & bits(first, end - 1));
            // The rows left behind are drawn again, changed or not.
            const int behindFirst = count > 0 ? end : first + count;
            const int behindLast = count > 0 ? end - 1 + count : first - 1;
            gain -= rowsIn(~changedRows & bits(behindFirst, behindLast));
            const RowMove move = count > 0 ? RowMove{first, behindLast, count}
                                           : RowMove{behindFirst, end - 1, count};
            const bool smaller = best && move.bottom - move.top < best->bottom - best->top;
            if (gain > bestGain || (best && gain == bestGain && smaller)) {
                best = move;
                bestGain = gain;
            }
        }
    }
    return best;
}

// The region scrolled by the move, and the lines deleted or inserted at its
// top that do the same.
Repeat RowMover::scrolled(RowMove move) const {
    return move.count > 0 ? capabilities_.scrolledUp(move.count)
                          : capabilities_.scrolledDown(-move.count);
}

Repeat RowMover::edited(RowMove move) const {
    return move.count > 0 ? capabilities_.linesDeleted(move.count)
                          : capabilities_.linesInserted(-move.count);
}

RowMover::Plan RowMover::inRegion(const TerminalState& state, RowMove move) const {
    const bool upward = move.count > 0;
    Plan plan;
    plan.cost = moves_.costToRow(state, upward ? move.bottom : move.top) + scrolled(move).cost();
    const int edit = moves_.costToRow(state, move.top) + edited(move).cost();
    if (edit < plan.cost) {
        plan.way = Way::Edit;
        plan.cost = edit;
    }
    return plan;
}

// Deleting lines at one end of the block and inserting as many at the
// other leaves the rows between the block and the region's bottom in place.
int RowMover::editPairCost(const TerminalState& state, RowMove move) const {
    const Capabilities& c = capabilities_;
    const int count = move.count > 0 ? move.count : -move.count;
    const int deletes = c.linesDeleted(count).cost();
    const int inserts = c.linesInserted(count).cost();
    const int firstRow = move.count > 0 ? move.top : move.bottom - count + 1;
    const int secondRow = move.count > 0 ? move.bottom - count + 1 : move.top;
    TerminalState between = state;
    between.cursor = Cursor{firstRow, 0, true, false};
    return moves_.costToRow(state, firstRow) + deletes + moves_.costToRow(between, secondRow) +
           inserts;
}

RowMover::Plan RowMover::plan(const TerminalState& state, RowMove move) const {
    Plan best;
    if (state.regionKnown && state.regionTop == move.top && state.regionBottom == move.bottom) {
        best = inRegion(state, move);
    }
    if (capabilities_.hasRegion()) {
        TerminalState inside = state;
        inside.regionKnown = true;
        inside.regionTop = move.top;
        inside.regionBottom = move.bottom;
        inside.cursor = Cursor{};
        Plan set = inRegion(inside, move);
        set.cost += moves_.regionCost(move.top, move.bottom);
        set.setRegion = true;
        if (set.cost < best.cost) {
            best = set;
        }
    }
    if (state.regionKnown && state.regionTop <= move.top && move.bottom <= state.regionBottom) {
        Plan edit;
        if (move.bottom == state.regionBottom) {
            edit.way = Way::Edit;
            edit.cost = moves_.costToRow(state, move.top) + edited(move).cost();
        } else {
            edit.way = Way::EditPair;
            edit.cost = editPairCost(state, move);
        }
        if (edit.cost < best.cost) {
            best = edit;
        }
    }
    return best;
}

void RowMover::shift(ScreenModel& model, RowMove move, TerminalCell fill) {
    const int count = move.count > 0 ? move.count : -move.count;
    model.cells.rotate(move.top, move.bottom, move.count);
    const int firstLeft = move.count > 0 ? move.bottom - count + 1 : move.top;
    for (int row = firstLeft; row < firstLeft + count; ++row) {
        std::fill_n(model.cells[row], gridColumns, fill);
    }
}

TerminalCell RowMover::send(TerminalState& state, RowMove move, Output& out) const {
    const Capabilities& c = capabilities_;
    const Plan how = plan(state, move);
    const TerminalCell fill = looks_.scrollFill(state);
    const bool upward = move.count > 0;
    const int count = upward ? move.count : -move.count;
    if (how.setRegion) {
        char text[64];
        out.append(text, capabilities_.formatRegion(move.top, move.bottom, text, sizeof text));
        state.regionKnown = true;
        state.regionTop = move.top;
        state.regionBottom = move.bottom;
        state.cursor = Cursor{}; // setting a region homes the cursor on most terminals
    }
    switch (how.way) {
    case Way::Scroll:
        moves_.moveToRow(state, upward ? move.bottom : move.top, out);
        out.append(c, scrolled(move));
        break;
    case Way::Edit:
        moves_.moveToRow(state, move.top, out);
        out.append(c, edited(move));
        state.cursor.columnKnown = false;
        break;
    case Way::EditPair:
        moves_.moveToRow(state, upward ? move.top : move.bottom - count + 1, out);
        out.append(c, c.linesDeleted(count));
        state.cursor.columnKnown = false;
        moves_.moveToRow(state, upward ? move.bottom - count + 1 : move.top, out);
        out.append(c, c.linesInserted(count));
        state.cursor.columnKnown = false;
        break;
    }
    return fill;
}

} // namespace terminal
