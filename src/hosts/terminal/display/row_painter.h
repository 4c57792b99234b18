// Bringing one terminal row from what it shows to what it must show: only
// the cells that differ are written, blanks by spaces or by erasing (ech,
// el) where that is shorter, runs of one glyph by repeating it (rep) where
// that is shorter, and the runs of changed cells in the order that spares
// moves and look changes.
#pragma once

#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/screen_model.h"

namespace terminal {

class RowPainter {
  public:
    RowPainter(const Capabilities& capabilities, const CellMapping& mapping,
               const LookChanges& looks, const CursorMoves& moves)
        : capabilities_(capabilities), mapping_(mapping), looks_(looks), moves_(moves) {}

    void paint(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, int row,
               Output& out) const;
    // Writes the cell at `column` where the cursor stands, in its look (a
    // blank in the look nearest the terminal's that shows it alike), and
    // takes it into `shown`.
    void writeCell(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, int row,
                   int column, Output& out) const;

  private:
    // A run of cells that differ, first to last. Left without initialisers:
    // paint() keeps a row's worth and fills only those it finds.
    struct Run {
        int first;
        int last;
    };
    static constexpr int maxRuns = gridColumns / 2 + 1;
    // With up to this many runs another order than from the left is taken
    // (see paint()).
    static constexpr int orderedRuns = 6;
    // Runs this close count as one: crossing the cells costs about as much
    // as a move.
    static constexpr int shortGap = 4;

    void paintRuns(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, int row,
                   const Run* runs, int count, int start, Output& out) const;
    void paintRun(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, int row,
                  Run run, Output& out) const;
    int paintBlanks(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, int row,
                    int column, int last, Output& out) const;
    int writeOn(TerminalState& state, TerminalCell* shown, const TerminalCell* wanted, Run run,
                int column, Output& out) const;
    int writeSpaces(TerminalState& state, TerminalCell* shown, TerminalCell blank, int row,
                    int column, int end, Output& out) const;
    // Whether a run ending at `end` may be written as a glyph and its repeat.
    bool repeatable(const TerminalState& state, int end) const;
    // What writing blanks from `column` to `end` costs: spaces, or a space
    // and its repeat.
    int spacesCost(const TerminalState& state, int column, int end) const;

    const Capabilities& capabilities_;
    const CellMapping& mapping_;
    const LookChanges& looks_;
    const CursorMoves& moves_;
};

} // namespace terminal
