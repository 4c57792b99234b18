// Moving the cursor by the fewest bytes: cursor addressing (cup), row and
// column addresses (vpa, hpa), counted or single relative moves, carriage
// return, tabs (ht, cbt) where the tab stops are every 8 columns, or writing
// again the cells in between, whichever this terminal's strings make
// shortest. Relative moves up and down stay inside the scroll
// region's bounds, where every terminal agrees on what they do.
#pragma once

#include <bit>
#include <cstdint>

#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/screen_model.h"

namespace terminal {

// Whether a cell goes out as it is in the look and character set the
// terminal writes in: a glyph in that look and set, or, outside the line
// set, a blank that shows what a space shows of that look. Settled once for
// the look (which must be known); a cell is then tested by its bits rather
// than field by field, as the painter and the moves over cells ask for
// every cell they write or cross.
class WritesAsIs {
  public:
    WritesAsIs(const TerminalState& state, const CellMapping& mapping)
        : glyphs_(&mapping.glyph(0)), look_(bits(TerminalCell{0, state.look})),
          // In the line set no blank fits: a word no blank has.
          space_(state.lineSet ? bits(TerminalCell{0, Look{}})
                               : bits(TerminalCell{' ', blankLook(state.look)})),
          lineSet_(state.lineSet) {}

    bool operator()(TerminalCell cell) const {
        if (cell.blank()) {
            return bits(cell) == space_;
        }
        return (bits(cell) & ~glyphBits) == look_ && glyphs_[cell.glyph].lineSet == lineSet_;
    }

    // A cell's bits as one word; those that hold its glyph, the others its look.
    static uint32_t bits(TerminalCell cell) { return std::bit_cast<uint32_t>(cell); }
    static constexpr uint32_t glyphBits =
        std::bit_cast<uint32_t>(TerminalCell{0xFF, Look{0, 0, 0}});

  private:
    const Glyph* glyphs_;
    uint32_t look_;
    uint32_t space_;
    bool lineSet_;
};

class CursorMoves {
  public:
    // Reads from `capabilities` as they are now: an entry changed later
    // needs CursorMoves of its own.
    CursorMoves(const Capabilities& capabilities, const CellMapping& mapping,
                const LookChanges& looks);

    // To (row, column). `shown` is that row as the terminal shows it: moving
    // right may write its cells again.
    int cost(const TerminalState& state, const TerminalCell* shown, int row, int column) const;
    void move(TerminalState& state, const TerminalCell* shown, int row, int column,
              Output& out) const;

    // To `row`, the column left as it comes.
    int costToRow(const TerminalState& state, int row) const;
    void moveToRow(TerminalState& state, int row, Output& out) const;

    // Where a glyph written at the cursor leaves it (inline: the painter
    // asks for every glyph it writes).
    void advance(TerminalState& state) const {
        Cursor& at = state.cursor;
        if (!at.columnKnown) {
            return;
        }
        if (at.column + 1 < state.terminalColumns) {
            ++at.column;
        } else {
            atEdge(state);
        }
    }
    // Where `count` glyphs written at the cursor leave it.
    void advance(TerminalState& state, int count) const;

    // The shortest move right along the row from `from` to `to` that writes
    // nothing (cuf1, cuf, ht).
    int rightCost(int from, int to) const;
    // rightCost(column, column + 1), settled for every column once.
    int stepRightCost(int column) const { return stepRight_[column]; }

    // What a cursor address (cup) and a scroll region (csr) cost here:
    // formatted once a position is first asked for, and kept (2,000
    // positions); unavailable when the terminal lacks them.
    int cupCost(int row, int column) const;
    int regionCost(int top, int bottom) const;

  private:
    enum class Vertical : uint8_t { None, UpOnes, Up, DownOnes, Down, Address };
    enum class Horizontal : uint8_t { None, Address, RightOnes, Right, LeftOnes, Left, Rewrite };
    struct Plan {
        bool address = false; // cup; else the parts below
        bool sgrReset = false;
        Vertical vertical = Vertical::None;
        bool carriageReturn = false; // before the horizontal part
        int tabs = 0;                // then so many ht (cbt where negative)
        Horizontal horizontal = Horizontal::None;
        int count = 0;
        int cost = unavailable;
    };

    Plan plan(const TerminalState& state, const TerminalCell* shown, int row, int column) const;
    // `plan` with the reset (sgr0) a move in this look needs first.
    Plan withReset(const TerminalState& state, Plan plan) const;
    int verticalCost(const TerminalState& state, int row, Vertical& how) const;
    int forwardCost(const TerminalState& state, const TerminalCell* shown, int from, int to,
                    Horizontal& how) const;
    int rewriteCost(const TerminalState& state, const TerminalCell* shown, int from, int to) const;
    // Tabs from `from` towards `to`, then the rest of the way by `how`
    // (`count` columns): unavailable where no tab helps, or where the tabs
    // alone cost `budget` or more.
    struct Tabbed {
        int tabs = 0;
        Horizontal how = Horizontal::None;
        int count = 0;
        int cost = unavailable;
    };
    Tabbed tabbed(const TerminalState& state, const TerminalCell* shown, int from, int to,
                  int budget) const;
    int leftCost(int count, Horizontal& how) const;
    void emitVertical(TerminalState& state, Vertical how, int row, Output& out) const;
    // Where a glyph written in the last column leaves the cursor.
    void atEdge(TerminalState& state) const;
    int resetCost(const TerminalState& state) const;

    // The cup string for a position, from a small cache of recent ones.
    const char* cup(int row, int column, std::size_t& length) const;

    const Capabilities& capabilities_;
    const CellMapping& mapping_;
    const LookChanges& looks_;
    // The shorter of the single and the counted relative move right (left)
    // for each count, and which it is: weighed for every move considered,
    // so settled once for the entry. The single one wins a tie.
    struct Straight {
        int cost = unavailable;
        Horizontal how = Horizontal::None;
    };
    Straight rightBy_[Capabilities::maxColumns + 1];
    Straight leftBy_[Capabilities::maxColumns + 1];
    int stepRight_[Capabilities::maxColumns] = {};
    // The same for moves up and down, by rows (the single one wins a tie);
    // counts reach the screen's height less one.
    struct Upright {
        int cost = unavailable;
        Vertical how = Vertical::None;
    };
    Upright upBy_[Capabilities::maxRows + 1];
    Upright downBy_[Capabilities::maxRows + 1];
    // From the tables where the count is in them, else worked out (a
    // terminal larger than the screen).
    Straight straightRight(int count) const;
    Straight straightLeft(int count) const;
    Upright straightUp(int count) const;
    Upright straightDown(int count) const;
    Straight rightBy(int count) const {
        return count <= Capabilities::maxColumns ? rightBy_[count] : straightRight(count);
    }
    Straight leftBy(int count) const {
        return count <= Capabilities::maxColumns ? leftBy_[count] : straightLeft(count);
    }
    Upright upBy(int count) const {
        return count <= Capabilities::maxRows ? upBy_[count] : straightUp(count);
    }
    Upright downBy(int count) const {
        return count <= Capabilities::maxRows ? downBy_[count] : straightDown(count);
    }
    // Caches of what the terminal's formatted strings cost: they change
    // nothing a caller sees.
    mutable uint8_t cupLengths_[Capabilities::maxRows][Capabilities::maxColumns] = {};
    mutable uint8_t regionLengths_[Capabilities::maxRows][Capabilities::maxRows] = {};
    struct CupText {
        int row = -1;
        int column = -1;
        std::size_t length = 0;
        char text[64] = {};
    };
    // Slots taken by row * 80 + column modulo a prime: the addresses of one
    // column on every row (80 apart) and of up to 61 neighbouring columns of
    // a row each fall in a slot of their own, so the starts of a page's
    // lines, or of a row's runs, never push each other out.
    static constexpr std::size_t keptCups = 61;
    mutable CupText cupTexts_[keptCups];
};

} // namespace terminal
