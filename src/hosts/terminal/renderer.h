// The renderer: keeps a model of what the terminal shows and brings it to a
// new picture with the fewest bytes it can find. Rows that moved by whole
// lines are moved by the terminal when that weighs less than drawing them;
// then each row's changed cells are painted; the look, cursor moves and
// erasing are chosen by the byte cost of this terminal's own strings.
#pragma once

#include "hosts/terminal/cell_mapping.h"
#include "hosts/terminal/cursor_moves.h"
#include "hosts/terminal/look_changes.h"
#include "hosts/terminal/output_buffer.h"
#include "hosts/terminal/row_moves.h"
#include "hosts/terminal/row_painter.h"
#include "hosts/terminal/row_shifts.h"
#include "hosts/terminal/screen_model.h"
#include "hosts/terminal/terminfo.h"

namespace terminal {

class Renderer {
  public:
    Renderer(const Capabilities& capabilities, const CellMapping& mapping);

    // A terminal of this size whose contents, cursor, look and scroll region
    // are not known: the next update clears it first.
    void reset(int terminalRows, int terminalColumns);
    // The contents and cursor are no longer known (another screen was
    // switched to); the region and size still are.
    void forgetContents();

    // Brings the terminal to `picture`, at most 25x80 and the terminal's size.
    void update(const Picture& picture, Output& out);

    void showCursorAt(int row, int column, Output& out);
    void hideCursor(Output& out);
    // The normal look and character set, and a scroll region of the whole
    // screen: what the shell expects.
    void normalLook(Output& out);
    void wholeScreenRegion(Output& out);

    const TerminalState& state() const { return model_.state; }
    const LookChanges& looks() const { return looks_; }
    const CursorMoves& moves() const { return moves_; }

  private:
    // One way of bringing the terminal to a picture, painted on the side:
    // its bytes (kept while they fit) and the terminal's state after them.
    struct Trial {
        // Room for a page of text and its frame in most looks; a longer way is
        // weighed all the same, and made again if chosen.
        static constexpr std::size_t capacity = 2048;
        TerminalState state;
        Output out;
        char bytes[capacity];

        void begin(const TerminalState& from) {
            state = from;
            out = Output(bytes, capacity);
        }
        std::size_t cost() const { return out.size(); }
    };
    // The ways an update can take: the changed rows drawn, rows moved by
    // lines first, or rows shifted sideways first.
    enum class Way : uint8_t { Draw, Move, Shift };
    struct Plan {
        Way way = Way::Draw;
        const Trial* trial = nullptr; // the way painted on the side, if it was
        RowMove move;
        bool inLook = false; // the move made in `look`, not the current one
        Look look;
        TerminalCell fill = unknownCell; // what the move leaves in the rows it opens
        bool after[gridRows] = {};       // the rows that still differ after the move
        SidewaysShift shift;
        RowShifter::Insert insert = RowShifter::Insert::InsertMode;
    };

    void clearScreen(Output& out);
    void paintAll(ScreenModel& model, const Picture& picture, const bool* changed, Output& out);
    void rowsAfterMove(RowMove move, const Picture& picture, const bool* changed,
                       bool* after) const;
    void paintTrial(const RowMove* move, TerminalCell fill, const Picture& picture,
                    const bool* paint, Trial& trial) const;
    void paintOver(const TerminalCell (*shown)[gridColumns], const Picture& picture,
                   const bool* changed, Trial& trial) const;
    static int cellsToDraw(const TerminalCell* shown, const TerminalCell* wanted, int columns);
    bool redrawCostsMore(const Picture& picture, const bool* changed, std::size_t weighed,
                         Trial& redraw) const;
    bool fillLook(const ScreenModel& model, const Picture& picture, RowMove move, Look& look) const;
    void moveRows(RowMove move, TerminalCell fill, const Picture& picture, const bool* after,
                  bool* changed);

    Plan plan(const Picture& picture, const bool* changed, int changedRows);
    void weighMove(const Picture& picture, RowMove move, Plan& plan, Trial*& best, Trial*& other);
    void weighShift(const Picture& picture, const bool* changed, const SidewaysShift& shift,
                    Plan& plan, Trial*& best, Trial*& other);
    void emit(const Plan& plan, const Picture& picture, bool* changed, Output& out);
    bool commit(const Trial& trial, const Picture& picture, const bool* changed, Output& out);

    const Capabilities& capabilities_;
    const CellMapping& mapping_;
    LookChanges looks_;
    CursorMoves moves_;
    RowPainter painter_;
    RowMover mover_;
    RowShifter shifter_;
    ScreenModel model_;
    ShownHashes hashes_;
    // The best way weighed so far, and the one being weighed.
    Trial trials_[2];
    // The terminal's rows as a sideways shift leaves them.
    TerminalCell shifted_[gridRows][gridColumns];
    bool contentsKnown_ = false;
    bool visibilityKnown_ = false;
    bool cursorVisible_ = true;
};

} // namespace terminal
