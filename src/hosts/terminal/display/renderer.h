// The renderer: keeps a model of what the terminal shows and brings it to a
// new picture with the fewest bytes it can find. An update runs in steps:
//
// 1. The picture: 25x80 cells (glyph and look) in terminal rows, with the
//    line move the host's video made, where it knows one, and which row of
//    the last picture each row holds, where it knows that. The rows that
//    differ from the model are the changed rows. While the terminal shows the
//    last picture, a row that holds the same row of it is not compared, nor
//    a row that holds the row a row move brings to it.
// 2. The row-move search (row_mover.h): the video's own line move where it
//    brings rows right; else a window scrolled by one line; else moves
//    between rows found alike (by a key of a few cells, then compared
//    whole), on a page the video drew anew only one that brings three rows
//    right or more.
//    Rows whose text moved sideways are found by row_shifter.h.
// 3. The weighed ways, painted on the side into a trial buffer: the rows
//    moved by the terminal (scroll region, line edits) in the look their
//    opened rows need, or the rows shifted by character deletes and inserts,
//    each followed by painting what still differs (row_painter.h). A way is
//    painted only when a byte for each cell it leaves to draw and its own
//    strings weigh less than the cells drawing would change.
// 4. The cheaper one sent: the weighed way against drawing the changed rows
//    again, which is painted too only when that bound does not decide, nor
//    the cells a move spares by a clear margin.
//    Without a way to weigh, the rows are painted straight into the output.
// 5. Commit: the way's bytes go out as painted and the model takes its
//    state and the picture's rows; one that did not fit is made again for
//    real. Looks, cursor moves and erases all cost this terminal's strings.
#pragma once

#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/cursor_moves.h"
#include "hosts/terminal/display/look_changes.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/row_mover.h"
#include "hosts/terminal/display/row_painter.h"
#include "hosts/terminal/display/row_shifter.h"
#include "hosts/terminal/display/screen_model.h"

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
        char bytes[capacity];
        Output out{bytes, capacity};

        void begin(const TerminalState& from) {
            state = from;
            out = Output(bytes, capacity);
        }
        std::size_t cost() const { return out.size(); }
    };
    // The ways an update can take: the changed rows drawn, rows moved by
    // lines first, or rows shifted sideways first.
    enum class Way : uint8_t { Draw, Move, Shift };
    // The cells by which drawing must outweigh a move, at the least, for
    // the move to be taken without painting the drawing to weigh it.
    static constexpr int clearMargin = 16;
    struct Plan {
        Way way = Way::Draw;
        const Trial* trial = nullptr; // the way painted on the side, if it was
        RowMove move;
        bool inLook = false; // the move made in `look`, not the current one
        Look look;
        TerminalCell fill = unknownCell; // what the move leaves in the rows it opens
        bool after[gridRows] = {};       // the rows that still differ after the move
        bool clearlyLighter = false;     // ... and drawing need not be weighed against it
        SidewaysShift shift;
        RowShifter::Insert insert = RowShifter::Insert::InsertMode;
    };

    void clearScreen(Output& out);
    void paintAll(ScreenModel& model, const Picture& picture, const bool* changed, Output& out);
    bool differs(const Picture& picture, int row, int shown) const;
    void rowsAfterMove(RowMove move, const Picture& picture, const bool* changed,
                       bool* after) const;
    void paintTrial(const RowMove* move, TerminalCell fill, const Picture& picture,
                    const bool* paint, Trial& trial) const;
    void paintOver(const CellRows& shown, const Picture& picture, const bool* changed,
                   Trial& trial) const;
    int cellsToDraw(const TerminalCell* shown, const TerminalCell* wanted, int columns) const;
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
    // The best way weighed so far, and the one being weighed.
    Trial trials_[2];
    // The terminal's rows as a sideways shift leaves them.
    CellRows shifted_;
    // What the model knows of the terminal's screen and cursor.
    enum class Contents : uint8_t {
        Unknown,     // the next update clears the screen first
        Cleared,     // the model holds what the terminal shows
        LastPicture, // ... and that is every row of the last update's picture
    };
    enum class CursorShown : uint8_t { Unknown, Shown, Hidden };
    Contents contents_ = Contents::Unknown;
    CursorShown cursorShown_ = CursorShown::Unknown;
    // The update under way starts from the last picture, of the same size:
    // the rows the picture kept from it are known without a compare.
    bool fromLastPicture_ = false;
};

} // namespace terminal
