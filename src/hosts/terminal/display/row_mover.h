// Rows the picture shows a fixed number of rows higher or lower than the
// terminal does (a window scrolled by lines) are moved by the terminal itself
// rather than drawn again: by scrolling a scroll region (set once and kept,
// ind/ri or indn/rin) or by deleting and inserting lines (dl/il), whichever
// this terminal's strings make shortest.
#pragma once

#include <optional>

#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/screen_model.h"

namespace terminal {

// The move that leaves the most rows already right, if any does. `changed`:
// the rows the picture shows otherwise than the terminal does now. Where the
// picture knows the line move its video made, that move is taken when it
// brings rows right, and no other is sought when the video moved no lines.
std::optional<RowMove> findRowMove(const ScreenModel& model, const Picture& picture,
                                   const bool* changed);

class RowMover {
  public:
    RowMover(const Capabilities& capabilities, const LookChanges& looks, const CursorMoves& moves)
        : capabilities_(capabilities), looks_(looks), moves_(moves) {}

    // Bytes of the cheapest way; unavailable when the terminal has none.
    int cost(const TerminalState& state, RowMove move) const { return plan(state, move).cost; }
    // Sends the move and takes its effect on `state`; returns what the rows
    // it leaves hold now. shift() then moves the cells of a model alike.
    TerminalCell send(TerminalState& state, RowMove move, Output& out) const;
    static void shift(ScreenModel& model, RowMove move, TerminalCell fill);

  private:
    enum class Way : uint8_t { Scroll, Edit, EditPair };
    struct Plan {
        bool setRegion = false;
        Way way = Way::Scroll;
        int cost = unavailable;
    };
    Plan plan(const TerminalState& state, RowMove move) const;
    Plan inRegion(const TerminalState& state, RowMove move) const;
    Repeat scrolled(RowMove move) const;
    Repeat edited(RowMove move) const;
    int editPairCost(const TerminalState& state, RowMove move) const;

    const Capabilities& capabilities_;
    const LookChanges& looks_;
    const CursorMoves& moves_;
};

} // namespace terminal
