// Relative moves up and down are used only towards a row inside the scroll
// region: terminals stop them at its margins, and some stop a move from
// outside the region at the margin it moves towards, so a move to a row
// outside it is made by address. A cursor-down that is a line feed never
// leaves the region's bottom row, where it would scroll. After the last
// column was written the column is not known (the wrap is pending): only
// carriage return and column addresses start from there.
#include "hosts/terminal/display/cursor_moves.h"

#include <iterator>

namespace terminal {
namespace {

// Writing the cells again pays only over a short way: a counted move costs
// about four bytes.
constexpr int longestRewrite = 8;

// The tab stops: every 8 columns from column 0. ht goes to the next one, cbt
// to the one before (column 0 at most); neither writes or erases a cell.
constexpr int tabWidth = 8;

} // namespace

CursorMoves::CursorMoves(const Capabilities& capabilities, const CellMapping& mapping,
                         const LookChanges& looks)
    : capabilities_(capabilities), mapping_(mapping), looks_(looks) {
    rightBy_[0] = leftBy_[0] = Straight{0, Horizontal::None};
    for (int count = 1; count <= Capabilities::maxColumns; ++count) {
        rightBy_[count] = straightRight(count);
        leftBy_[count] = straightLeft(count);
    }
    for (int column = 0; column < Capabilities::maxColumns; ++column) {
        stepRight_[column] = rightCost(column, column + 1);
    }
    upBy_[0] = downBy_[0] = Upright{0, Vertical::None};
    for (int count = 1; count <= Capabilities::maxRows; ++count) {
        upBy_[count] = straightUp(count);
        downBy_[count] = straightDown(count);
    }
}

// The single string `count` times or the counted one, for any count (the
// counted strings are kept for the screen's width and height only).
CursorMoves::Straight CursorMoves::straightRight(int count) const {
    const Capabilities& c = capabilities_;
    const int counted =
        count < Capabilities::maxColumns ? Capabilities::cost(c.right[count]) : unavailable;
    const int ones = count * Capabilities::cost(c.cursorRight);
    return counted < ones ? Straight{counted, Horizontal::Right}
                          : Straight{ones, Horizontal::RightOnes};
}

CursorMoves::Straight CursorMoves::straightLeft(int count) const {
    const Capabilities& c = capabilities_;
    const int counted =
        count < Capabilities::maxColumns ? Capabilities::cost(c.left[count]) : unavailable;
    const int ones = count * Capabilities::cost(c.cursorLeft);
    return counted < ones ? Straight{counted, Horizontal::Left}
                          : Straight{ones, Horizontal::LeftOnes};
}

CursorMoves::Upright CursorMoves::straightUp(int count) const {
    const Capabilities& c = capabilities_;
    const int counted =
        count < Capabilities::maxRows ? Capabilities::cost(c.up[count]) : unavailable;
    const int ones = count * Capabilities::cost(c.cursorUp);
    return ones <= counted ? Upright{ones, Vertical::UpOnes} : Upright{counted, Vertical::Up};
}

CursorMoves::Upright CursorMoves::straightDown(int count) const {
    const Capabilities& c = capabilities_;
    const int counted =
        count < Capabilities::maxRows ? Capabilities::cost(c.down[count]) : unavailable;
    const int ones = count * Capabilities::cost(c.cursorDown);
    return ones <= counted ? Upright{ones, Vertical::DownOnes} : Upright{counted, Vertical::Down};
}

int CursorMoves::resetCost(const TerminalState& state) const {
    if (capabilities_.moveInStandout || (state.lookKnown && state.look.flags == 0)) {
        return 0;
    }
    return Capabilities::cost(capabilities_.exitAttributes);
}

int CursorMoves::verticalCost(const TerminalState& state, int row, Vertical& how) const {
    const Capabilities& c = capabilities_;
    how = Vertical::Address;
    int best = row < Capabilities::maxRows ? Capabilities::cost(c.rowAddress[row]) : unavailable;
    if (!state.cursor.rowKnown) {
        return best;
    }
    const int from = state.cursor.row;
    if (from == row) {
        how = Vertical::None;
        return 0;
    }
    if (!state.regionKnown) {
        return best;
    }
    const int count = from > row ? from - row : row - from;
    const bool upward = row < from;
    if (upward ? row < state.regionTop : row > state.regionBottom) {
        return best;
    }
    const Upright straight = upward ? upBy(count) : downBy(count);
    if (straight.cost < best) {
        how = straight.how;
        best = straight.cost;
    }
    return best;
}

int CursorMoves::rewriteCost(const TerminalState& state, const TerminalCell* shown, int from,
                             int to) const {
    if (to - from > longestRewrite || !state.lookKnown || shown == nullptr) {
        return unavailable;
    }
    const Look blank = blankLook(state.look);
    int cost = 0;
    for (int column = from; column < to; ++column) {
        const TerminalCell& cell = shown[column];
        const Glyph& glyph = mapping_.glyph(cell.glyph);
        const bool fits = cell.blank() ? cell.look == blank && !state.lineSet
                                       : cell.look == state.look && glyph.lineSet == state.lineSet;
        if (!fits) {
            return unavailable;
        }
        cost += glyph.length;
    }
    return cost;
}

int CursorMoves::forwardCost(const TerminalState& state, const TerminalCell* shown, int from,
                             int to, Horizontal& how) const {
    const int rewrite = rewriteCost(state, shown, from, to);
    const Straight straight = rightBy(to - from);
    how = straight.cost < rewrite ? straight.how : Horizontal::Rewrite;
    return straight.cost < rewrite ? straight.cost : rewrite;
}

int CursorMoves::leftCost(int count, Horizontal& how) const {
    const Straight straight = leftBy(count);
    how = straight.how;
    return straight.cost;
}

// Forward: ht to the last stop at or before `to`, then right. Back: cbt to
// the first stop at or after `to`, then left, or to the stop before it,
// then right. A way whose tabs alone cost `budget` or more is not weighed
// further: it could not be taken.
CursorMoves::Tabbed CursorMoves::tabbed(const TerminalState& state, const TerminalCell* shown,
                                        int from, int to, int budget) const {
    const Capabilities& c = capabilities_;
    Tabbed best;
    Horizontal how = Horizontal::None;
    if (to > from && c.tabsForward()) {
        const int stop = to / tabWidth * tabWidth;
        const int tabs = stop / tabWidth - from / tabWidth;
        if (tabs > 0 && tabs * c.tabForward.length < budget) {
            const int rest = stop == to ? 0 : forwardCost(state, shown, stop, to, how);
            best = Tabbed{tabs, stop == to ? Horizontal::None : how, to - stop,
                          tabs * c.tabForward.length + rest};
        }
    } else if (to < from && c.tabsBack()) {
        const int previous = (from - 1) / tabWidth; // the stop the first cbt reaches
        const int after = (to + tabWidth - 1) / tabWidth;
        if (after <= previous && (previous - after + 1) * c.backTab.length < budget) {
            const int count = after * tabWidth - to;
            const int rest = count == 0 ? 0 : leftCost(count, how);
            const int tabs = previous - after + 1;
            best = Tabbed{-tabs, count == 0 ? Horizontal::None : how, count,
                          tabs * c.backTab.length + rest};
        }
        const int before = to / tabWidth;
        if (before * tabWidth != to && (previous - before + 1) * c.backTab.length < budget) {
            const int rest = forwardCost(state, shown, before * tabWidth, to, how);
            const int tabs = previous - before + 1;
            const int cost = tabs * c.backTab.length + rest;
            if (cost < best.cost) {
                best = Tabbed{-tabs, how, to - before * tabWidth, cost};
            }
        }
    }
    return best;
}

int CursorMoves::rightCost(int from, int to) const {
    const Capabilities& c = capabilities_;
    int best = rightBy(to - from).cost;
    const int stop = to / tabWidth * tabWidth;
    const int tabs = stop / tabWidth - from / tabWidth;
    if (c.tabsForward() && tabs > 0) {
        const int tabbedCost = tabs * c.tabForward.length + rightBy(to - stop).cost;
        best = tabbedCost < best ? tabbedCost : best;
    }
    return best;
}

CursorMoves::Plan CursorMoves::plan(const TerminalState& state, const TerminalCell* shown, int row,
                                    int column) const {
    const Capabilities& c = capabilities_;
    Plan best;
    best.address = true;
    best.cost = cupCost(row, column);
    if (row == 0 && column == 0 && Capabilities::cost(c.home) < best.cost) {
        best.cost = c.home.length;
    }
    Vertical vertical = Vertical::None;
    const int verticalPart = verticalCost(state, row, vertical);
    if (verticalPart < best.cost) {
        const Cursor& at = state.cursor;
        auto consider = [&](bool carriageReturn, Horizontal how, int count, int cost,
                            int tabs = 0) {
            if (verticalPart + cost < best.cost) {
                best = Plan{false, false, vertical, carriageReturn,
                            tabs,  how,   count,    verticalPart + cost};
            }
        };
        // Tabs from `from` (0 after a carriage return): only a way shorter
        // than the best so far is weighed.
        const auto considerTabs = [&](bool carriageReturn, int from) {
            const int margin = carriageReturn ? Capabilities::cost(c.carriageReturn) : 0;
            const Tabbed tabs =
                tabbed(state, shown, from, column, best.cost - verticalPart - margin);
            if (tabs.tabs != 0) {
                consider(carriageReturn, tabs.how, tabs.count, margin + tabs.cost, tabs.tabs);
            }
        };
        // No horizontal move at all: nothing else can cost less.
        if (at.columnKnown && at.column == column) {
            consider(false, Horizontal::None, 0, 0);
            return withReset(state, best);
        }
        if (column < Capabilities::maxColumns) {
            consider(false, Horizontal::Address, 0, Capabilities::cost(c.columnAddress[column]));
        }
        Horizontal how = Horizontal::None;
        if (at.columnKnown && column > at.column) {
            const int cost = forwardCost(state, shown, at.column, column, how);
            consider(false, how, column - at.column, cost);
        }
        if (at.columnKnown) {
            considerTabs(false, at.column);
        }
        if (at.columnKnown && column < at.column) {
            const int count = at.column - column;
            consider(false, Horizontal::LeftOnes, count, count * Capabilities::cost(c.cursorLeft));
            if (count < Capabilities::maxColumns) {
                consider(false, Horizontal::Left, count, Capabilities::cost(c.left[count]));
            }
        }
        // From the margin, where the carriage return alone leaves room.
        const int toMargin = Capabilities::cost(c.carriageReturn);
        if (column == 0) {
            consider(true, Horizontal::None, 0, toMargin);
        } else if (verticalPart + toMargin < best.cost) {
            const int cost = forwardCost(state, shown, 0, column, how);
            consider(true, how, column, toMargin + cost);
            considerTabs(true, 0);
        }
    }
    return withReset(state, best);
}

CursorMoves::Plan CursorMoves::withReset(const TerminalState& state, Plan plan) const {
    const int reset = resetCost(state);
    if (reset > 0) {
        plan.sgrReset = true;
        plan.cost += reset;
    }
    return plan;
}

int CursorMoves::cost(const TerminalState& state, const TerminalCell* shown, int row,
                      int column) const {
    const Cursor& at = state.cursor;
    if (at.rowKnown && at.columnKnown && at.row == row && at.column == column) {
        return 0;
    }
    return plan(state, shown, row, column).cost;
}

void CursorMoves::emitVertical(TerminalState& state, Vertical how, int row, Output& out) const {
    const Capabilities& c = capabilities_;
    const int count = state.cursor.row > row ? state.cursor.row - row : row - state.cursor.row;
    switch (how) {
    case Vertical::None:
        break;
    case Vertical::UpOnes:
    case Vertical::DownOnes:
        for (int i = 0; i < count; ++i) {
            out.append(c, how == Vertical::UpOnes ? c.cursorUp : c.cursorDown);
        }
        break;
    case Vertical::Up:
        out.append(c, c.up[count]);
        break;
    case Vertical::Down:
        out.append(c, c.down[count]);
        break;
    case Vertical::Address:
        out.append(c, c.rowAddress[row]);
        break;
    }
    state.cursor.row = row;
    state.cursor.rowKnown = true;
}

void CursorMoves::move(TerminalState& state, const TerminalCell* shown, int row, int column,
                       Output& out) const {
    const Cursor& at = state.cursor;
    if (at.rowKnown && at.columnKnown && at.row == row && at.column == column) {
        return;
    }
    const Capabilities& c = capabilities_;
    const Plan how = plan(state, shown, row, column);
    if (how.sgrReset) {
        out.append(c, c.exitAttributes);
        state.look = Look{};
        state.lookKnown = c.sgr0ResetsColours;
        state.lineSet = state.lineSet && !c.sgr0EndsLineSet;
    }
    if (how.address) {
        if (row == 0 && column == 0 && Capabilities::cost(c.home) < cupCost(0, 0)) {
            out.append(c, c.home);
        } else {
            std::size_t length = 0;
            const char* text = cup(row, column, length);
            out.append(text, length);
        }
        state.cursor = Cursor{row, column, true, true};
        return;
    }
    emitVertical(state, how.vertical, row, out);
    if (how.carriageReturn) {
        out.append(c, c.carriageReturn);
        state.cursor.column = 0;
        state.cursor.columnKnown = true;
    }
    if (how.tabs != 0) {
        for (int i = 0; i < (how.tabs > 0 ? how.tabs : -how.tabs); ++i) {
            out.append(c, how.tabs > 0 ? c.tabForward : c.backTab);
        }
        const bool leftAfter =
            how.horizontal == Horizontal::Left || how.horizontal == Horizontal::LeftOnes;
        state.cursor.column = leftAfter ? column + how.count : column - how.count;
    }
    const int from = state.cursor.column;
    switch (how.horizontal) {
    case Horizontal::None:
        break;
    case Horizontal::Address:
        out.append(c, c.columnAddress[column]);
        break;
    case Horizontal::RightOnes:
    case Horizontal::LeftOnes:
        for (int i = 0; i < how.count; ++i) {
            out.append(c, how.horizontal == Horizontal::RightOnes ? c.cursorRight : c.cursorLeft);
        }
        break;
    case Horizontal::Right:
        out.append(c, c.right[how.count]);
        break;
    case Horizontal::Left:
        out.append(c, c.left[how.count]);
        break;
    case Horizontal::Rewrite:
        for (int cell = from; cell < column; ++cell) {
            const Glyph& glyph = mapping_.glyph(shown[cell].glyph);
            out.append(glyph.bytes, glyph.length);
        }
        break;
    }
    state.cursor = Cursor{row, column, true, true};
}

int CursorMoves::costToRow(const TerminalState& state, int row) const {
    Vertical how = Vertical::None;
    const int vertical = verticalCost(state, row, how);
    const int address = cupCost(row, 0);
    return (vertical < address ? vertical : address) + resetCost(state);
}

void CursorMoves::moveToRow(TerminalState& state, int row, Output& out) const {
    Vertical how = Vertical::None;
    const int vertical = verticalCost(state, row, how);
    if (vertical < cupCost(row, 0) && resetCost(state) == 0) {
        emitVertical(state, how, row, out);
        return;
    }
    move(state, nullptr, row, 0, out);
}

void CursorMoves::atEdge(TerminalState& state) const {
    Cursor& at = state.cursor;
    if (!capabilities_.autoMargins) {
        at.column = state.terminalColumns - 1;
    } else if (capabilities_.newlineGlitch) {
        at.columnKnown = false; // the wrap waits for the next character
    } else {
        // The entry says the cursor wraps at once; many terminals wait as
        // with the glitch all the same. Only an address is safe from here.
        at = Cursor{};
    }
}

void CursorMoves::advance(TerminalState& state, int count) const {
    Cursor& at = state.cursor;
    if (count <= 0 || !at.columnKnown) {
        return;
    }
    const int room = state.terminalColumns - 1 - at.column; // glyphs that only move it on
    if (count <= room) {
        at.column += count;
        return;
    }
    at.column += room > 0 ? room : 0;
    // One glyph at the edge decides; any after it leave the cursor as it is.
    atEdge(state);
}

namespace {

// The length of a string (`measure` gives it, at most a room of 64 bytes),
// kept in `known` (0: not yet measured, 255: none, or too long to keep)
// where there is a place for it.
template <typename Measure> int keptLength(uint8_t* known, Measure measure) {
    constexpr std::size_t room = 64;
    if (known == nullptr) {
        const std::size_t length = measure(room);
        return length != 0 ? static_cast<int>(length) : unavailable;
    }
    if (*known == 0) {
        const std::size_t length = measure(room);
        *known = length != 0 && length < 255 ? static_cast<uint8_t>(length) : 255;
    }
    return *known != 255 ? *known : unavailable;
}

} // namespace

int CursorMoves::cupCost(int row, int column) const {
    const bool kept =
        row >= 0 && row < Capabilities::maxRows && column >= 0 && column < Capabilities::maxColumns;
    return keptLength(kept ? &cupLengths_[row][column] : nullptr,
                      [&](std::size_t room) { return capabilities_.cupLength(row, column, room); });
}

int CursorMoves::regionCost(int top, int bottom) const {
    const bool kept = top >= 0 && bottom >= top && bottom < Capabilities::maxRows;
    return keptLength(kept ? &regionLengths_[top][bottom] : nullptr, [&](std::size_t room) {
        return capabilities_.regionLength(top, bottom, room);
    });
}

const char* CursorMoves::cup(int row, int column, std::size_t& length) const {
    CupText& kept =
        cupTexts_[static_cast<unsigned>(row * Capabilities::maxColumns + column) % keptCups];
    if (kept.row != row || kept.column != column) {
        kept.length = capabilities_.formatCup(row, column, kept.text, sizeof kept.text);
        kept.row = row;
        kept.column = column;
    }
    length = kept.length;
    return kept.text;
}

} // namespace terminal
