// Rows whose text the picture shows a few columns further left or right than
// the terminal does (a window scrolled sideways) are shifted by the terminal
// rather than drawn again: characters deleted at one end of the text (dch,
// dch1) and as many inserted at the other (ich, ich1, or written in insert
// mode, smir/rmir), so that what lies past the text, the frame's right edge,
// stays where it is.
#pragma once

#include <optional>

#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/row_painter.h"
#include "hosts/terminal/display/screen_model.h"

namespace terminal {

// One row's edit: `count` characters deleted at column `deleteAt`, then as
// many inserted at `insertAt` (-1: not needed, the shift reaching the
// terminal's last column).
struct RowShift {
    int row = 0;
    int count = 0; // columns the text moves left; right when negative
    int deleteAt = -1;
    int insertAt = -1;
};

// The rows to shift, top to bottom.
struct SidewaysShift {
    int rows = 0;
    RowShift row[gridRows];
};

class RowShifter {
  public:
    // How the inserted characters are made.
    enum class Insert : uint8_t { InsertMode, InsertCharacters };

    // The characters written in insert mode are written as `painter` writes
    // a cell.
    RowShifter(const Capabilities& capabilities, const RowPainter& painter,
               const LookChanges& looks, const CursorMoves& moves)
        : capabilities_(capabilities), painter_(painter), looks_(looks), moves_(moves) {}

    bool can(Insert insert) const;
    // The changed rows whose shift looks cheaper than drawing them again, if
    // any; none when the terminal can't delete and insert characters.
    std::optional<SidewaysShift> find(const ScreenModel& model, const Picture& picture,
                                      const bool* changed) const;
    // Sends the deletes, then the inserts, and takes their effect on `state`
    // and `cells` (the terminal's rows). Ends outside insert mode.
    void send(const SidewaysShift& shift, Insert insert, const Picture& picture,
              TerminalState& state, CellRows& cells, Output& out) const;

  private:
    std::optional<RowShift> rowShift(const TerminalState& state, const TerminalCell* shown,
                                     const TerminalCell* wanted, int row) const;
    int deleteCost(int count) const;
    int insertCost(int count) const;
    void sendDelete(TerminalState& state, TerminalCell* cells, RowShift edit, Output& out) const;
    void sendInsert(TerminalState& state, TerminalCell* cells, const TerminalCell* wanted,
                    RowShift edit, Insert insert, bool& inInsertMode, Output& out) const;

    const Capabilities& capabilities_;
    const RowPainter& painter_;
    const LookChanges& looks_;
    const CursorMoves& moves_;
};

} // namespace terminal
