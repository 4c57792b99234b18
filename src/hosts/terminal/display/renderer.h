// The renderer: keeps a model of what the terminal shows and brings it to a
// new picture with the fewest bytes it can find. Rows that moved by whole
// lines are moved by the terminal when that weighs less than drawing them;
// then each row's changed cells are painted; the look, cursor moves and
// erasing are chosen by the byte cost of this terminal's own strings.
#pragma once

#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output_buffer.h"
#include "hosts/terminal/display/row_moves.h"
#include "hosts/terminal/display/row_painter.h"
#include "hosts/terminal/display/screen_model.h"
#include "hosts/terminal/display/terminfo.h"

namespace terminal {

class Renderer {
  public:
    Renderer(Capabilities& capabilities, const CellMapping& mapping);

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
        // weighed all the same, and painted again if chosen.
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

    void clearScreen(Output& out);
    void paintAll(ScreenModel& model, const Picture& picture, const bool* changed, Output& out);
    void rowsAfterMove(RowMove move, const Picture& picture, const bool* changed,
                       bool* after) const;
    void paintTrial(const RowMove* move, TerminalCell fill, const Picture& picture,
                    const bool* paint, Trial& trial) const;
    bool redrawCostsMore(const Picture& picture, const bool* changed, std::size_t moving,
                         Trial& redraw) const;
    bool fillLook(const ScreenModel& model, const Picture& picture, RowMove move, Look& look) const;
    void moveRows(RowMove move, TerminalCell fill, const Picture& picture, const bool* after,
                  bool* changed);
    bool commit(const Trial& trial, const Picture& picture, const bool* changed, Output& out);

    Capabilities& capabilities_;
    const CellMapping& mapping_;
    LookChanges looks_;
    CursorMoves moves_;
    RowPainter painter_;
    RowMover mover_;
    ScreenModel model_;
    ShownHashes hashes_;
    Trial trials_[2];
    bool contentsKnown_ = false;
    bool visibilityKnown_ = false;
    bool cursorVisible_ = true;
};

} // namespace terminal
