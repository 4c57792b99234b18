// plan() weighs, emit() sends: nothing reaches the output before the way is
// chosen, and the way chosen is sent as it was painted on the side.
#include "hosts/terminal/display/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace terminal {
namespace {

uint32_t word(const TerminalCell* cell) {
    uint32_t value = 0;
    std::memcpy(&value, cell, sizeof value);
    return value;
}

// The rows after a window's move have their blanks in the looks the rows
// before had, most often (the frame's and the window's): where a row of the
// grid's width has blanks of those `kinds` only, they are added to `tally`,
// counted a look at a time in loops the compiler makes into vector compares.
bool kindsCounted(const TerminalCell* cells, const Look* blanks, int kinds, int* tally) {
    constexpr auto glyphBits = std::bit_cast<uint32_t>(TerminalCell{0xFF, Look{0, 0, 0}});
    constexpr auto space = std::bit_cast<uint32_t>(TerminalCell{' ', Look{0, 0, 0}});
    int all = 0;
    for (int column = 0; column < gridColumns; ++column) {
        all += static_cast<int>((word(cells + column) & glyphBits) == space);
    }
    int counts[8];
    int counted = 0;
    for (int kind = 0; kind < kinds; ++kind) {
        const auto blank = std::bit_cast<uint32_t>(TerminalCell{' ', blanks[kind]});
        int count = 0;
        for (int column = 0; column < gridColumns; ++column) {
            count += static_cast<int>(word(cells + column) == blank);
        }
        counts[kind] = count;
        counted += count;
    }
    if (counted != all) {
        return false;
    }
    for (int kind = 0; kind < kinds; ++kind) {
        tally[kind] += counts[kind];
    }
    return true;
}

} // namespace

Renderer::Renderer(const Capabilities& capabilities, const CellMapping& mapping)
    : capabilities_(capabilities), mapping_(mapping), looks_(capabilities, mapping.colourMode()),
      moves_(capabilities, mapping, looks_), painter_(capabilities, mapping, looks_, moves_),
      mover_(capabilities, looks_, moves_), shifter_(capabilities, painter_, looks_, moves_) {}

void Renderer::reset(int terminalRows, int terminalColumns) {
    model_.state = TerminalState{};
    model_.state.terminalRows = terminalRows;
    model_.state.terminalColumns = terminalColumns;
    contents_ = Contents::Unknown;
    cursorShown_ = CursorShown::Unknown;
}

void Renderer::forgetContents() {
    contents_ = Contents::Unknown;
    cursorShown_ = CursorShown::Unknown;
    model_.state.cursor = Cursor{};
    model_.state.lookKnown = false;
}

void Renderer::wholeScreenRegion(Output& out) {
    TerminalState& state = model_.state;
    if (capabilities_.hasRegion() && !state.regionIsFull()) {
        char text[64];
        out.append(text, capabilities_.formatRegion(0, state.terminalRows - 1, text, sizeof text));
        state.cursor = Cursor{};
    }
    state.regionKnown = true;
    state.regionTop = 0;
    state.regionBottom = state.terminalRows - 1;
}

void Renderer::clearScreen(Output& out) {
    TerminalState& state = model_.state;
    wholeScreenRegion(out);
    looks_.apply(state, Look{}, out);
    if (mapping_.charset() == Charset::LineSet) {
        out.append(capabilities_, capabilities_.exitLineSet);
        state.lineSet = false;
    }
    TerminalCell blank = unknownCell;
    if (capabilities_.clear.present()) {
        out.append(capabilities_, capabilities_.clear);
        blank = defaultBlank;
        state.cursor = Cursor{0, 0, true, true};
    }
    model_.cells.fill(blank);
    contents_ = Contents::Cleared;
}

void Renderer::paintAll(ScreenModel& model, const Picture& picture, const bool* changed,
                        Output& out) {
    for (int row = 0; row < picture.rows; ++row) {
        if (changed[row]) {
            painter_.paint(model.state, model.cells[row], picture.cells[row], row, out);
        }
    }
}

// The look to make the move in: the one whose erasing gives the blank most
// common in the rows the move leaves, when that is not the current one.
bool Renderer::fillLook(const ScreenModel& model, const Picture& picture, RowMove move,
                        Look& look) const {
    const int count = move.count > 0 ? move.count : -move.count;
    const int first = move.count > 0 ? move.bottom - count + 1 : move.top;
    Look blanks[8];
    int tally[8] = {};
    int kinds = 0;
    for (int row = first; row < first + count; ++row) {
        // Cells come in runs of one glyph and look (the blanks after a
        // line's text, above all): a run's kind is looked up once.
        const TerminalCell* cells = picture.cells[row];
        if (picture.columns == gridColumns && kinds > 0 &&
            kindsCounted(cells, blanks, kinds, tally)) {
            continue;
        }
        for (int column = 0; column < picture.columns;) {
            const TerminalCell cell = cells[column];
            int end = column + 1;
            while (end < picture.columns && cells[end] == cell) {
                ++end;
            }
            if (cell.blank()) {
                int kind = 0;
                while (kind < kinds && !(blanks[kind] == cell.look)) {
                    ++kind;
                }
                if (kind == kinds && kinds < 8) {
                    blanks[kinds++] = cell.look;
                }
                if (kind < kinds) {
                    tally[kind] += end - column;
                }
            }
            column = end;
        }
    }
    int most = -1;
    for (int kind = 0; kind < kinds; ++kind) {
        if (most < 0 || tally[kind] > tally[most]) {
            most = kind;
        }
    }
    if (most < 0 || !looks_.lookForErase(model.state, blanks[most], look)) {
        return false;
    }
    return !(model.state.lookKnown && model.state.look == look);
}

// Whether picture row `row` differs from the terminal's row `shown`: known
// without a compare where the picture holds the cells the terminal's row
// showed, while the terminal shows the last picture.
bool Renderer::differs(const Picture& picture, int row, int shown) const {
    if (fromLastPicture_ && picture.heldAt(row, shown)) {
        return false;
    }
    const auto rowBytes = sizeof(TerminalCell) * static_cast<std::size_t>(picture.columns);
    return std::memcmp(model_.cells[shown], picture.cells[row], rowBytes) != 0;
}

// Which rows differ from the picture once `move` is made, but for the rows
// it leaves: those hold what the terminal fills them with, which depends on
// the look the move is made in (see paintTrial() and moveRows()).
void Renderer::rowsAfterMove(RowMove move, const Picture& picture, const bool* changed,
                             bool* after) const {
    for (int row = 0; row < picture.rows; ++row) {
        const int from = row + move.count;
        if (row < move.top || row > move.bottom) {
            after[row] = changed[row];
        } else if (from >= move.top && from <= move.bottom) {
            after[row] = differs(picture, row, from);
        } else {
            after[row] = true;
        }
    }
}

// Paints `picture` over the model as it would be after `move` (or as it is),
// from the trial's state into the trial; the model is not changed. `paint`:
// the rows that differ, as rowsAfterMove() gives them (or `changed`).
void Renderer::paintTrial(const RowMove* move, TerminalCell fill, const Picture& picture,
                          const bool* paint, Trial& trial) const {
    const auto rowBytes = sizeof(TerminalCell) * static_cast<std::size_t>(picture.columns);
    TerminalCell fillRow[gridColumns];
    for (TerminalCell& cell : fillRow) {
        cell = fill;
    }
    TerminalCell scratch[gridColumns];
    for (int row = 0; row < picture.rows; ++row) {
        if (!paint[row]) {
            continue;
        }
        const TerminalCell* shown = model_.cells[row];
        if (move != nullptr && row >= move->top && row <= move->bottom) {
            const int from = row + move->count;
            shown = from >= move->top && from <= move->bottom ? model_.cells[from] : fillRow;
            if (shown == fillRow && std::memcmp(shown, picture.cells[row], rowBytes) == 0) {
                continue;
            }
        }
        std::memcpy(scratch, shown, sizeof scratch);
        painter_.paint(trial.state, scratch, picture.cells[row], row, trial.out);
    }
}

// A byte at least for each non-blank cell of `wanted` that differs from
// `shown` (null: from every cell): what no way of drawing the row can spare.
// Where the terminal repeats a glyph, a run of one cell may cost a byte in
// all: only its cells that differ from the one before count.
int Renderer::cellsToDraw(const TerminalCell* shown, const TerminalCell* wanted,
                          int columns) const {
    // Cells compared as words over a whole row of fixed width: a loop the
    // compiler makes into vector compares. The wanted cells are copied after
    // one that differs from the first, so that every cell has one before it.
    if (columns == gridColumns) {
        uint32_t want[gridColumns + 1];
        std::memcpy(want + 1, wanted, sizeof(TerminalCell) * gridColumns);
        want[0] = ~want[1];
        constexpr auto glyphBits = std::bit_cast<uint32_t>(TerminalCell{0xFF, Look{0, 0, 0}});
        constexpr auto space = std::bit_cast<uint32_t>(TerminalCell{' ', Look{0, 0, 0}});
        // Without repeats every cell counts as a glyph of its own.
        const uint32_t runBits = capabilities_.hasRepeat() ? ~uint32_t{0} : 0;
        int cells = 0;
        if (shown == nullptr) {
            for (int column = 0; column < gridColumns; ++column) {
                const uint32_t cell = want[column + 1];
                cells += static_cast<int>(((cell & glyphBits) != space) &
                                          (((cell ^ want[column]) | ~runBits) != 0));
            }
            return cells;
        }
        for (int column = 0; column < gridColumns; ++column) {
            const uint32_t cell = want[column + 1];
            cells +=
                static_cast<int>(((cell & glyphBits) != space) & (cell != word(shown + column)) &
                                 (((cell ^ want[column]) | ~runBits) != 0));
        }
        return cells;
    }
    int cells = 0;
    for (int column = 0; column < columns; ++column) {
        const auto want = std::bit_cast<uint32_t>(wanted[column]);
        const bool drawn = wanted[column].glyph != ' ' &&
                           (shown == nullptr || want != std::bit_cast<uint32_t>(shown[column]));
        const bool newGlyph = !capabilities_.hasRepeat() || column == 0 ||
                              want != std::bit_cast<uint32_t>(wanted[column - 1]);
        cells += static_cast<int>(drawn && newGlyph);
    }
    return cells;
}

// Whether a way that weighs `weighed` costs less than drawing the rows
// again: the rows are painted on the side, into `redraw`.
bool Renderer::redrawCostsMore(const Picture& picture, const bool* changed, std::size_t weighed,
                               Trial& redraw) const {
    redraw.begin(model_.state);
    paintTrial(nullptr, unknownCell, picture, changed, redraw);
    return redraw.cost() > weighed;
}

// The model after the terminal moved its rows: the rows that still differ
// from the picture are the changed ones.
void Renderer::moveRows(RowMove move, TerminalCell fill, const Picture& picture, const bool* after,
                        bool* changed) {
    const auto rowBytes = sizeof(TerminalCell) * static_cast<std::size_t>(picture.columns);
    RowMover::shift(model_, move, fill);
    for (int row = move.top; row <= move.bottom; ++row) {
        const int from = row + move.count;
        changed[row] = from >= move.top && from <= move.bottom
                           ? after[row]
                           : std::memcmp(model_.cells[row], picture.cells[row], rowBytes) != 0;
    }
}

// Paints `picture` over `shown` (the terminal's rows as a shift leaves
// them), from the trial's state into the trial.
void Renderer::paintOver(const CellRows& shown, const Picture& picture, const bool* changed,
                         Trial& trial) const {
    TerminalCell scratch[gridColumns];
    for (int row = 0; row < picture.rows; ++row) {
        if (changed[row]) {
            std::memcpy(scratch, shown[row], sizeof scratch);
            painter_.paint(trial.state, scratch, picture.cells[row], row, trial.out);
        }
    }
}

// Sends a trial that weighed least, as it was painted: its changed rows now
// show the picture's cells, as every row painted does. A trial whose bytes
// did not all fit is not sent (false): the way is then made for real.
bool Renderer::commit(const Trial& trial, const Picture& picture, const bool* changed,
                      Output& out) {
    if (trial.out.lost()) {
        return false;
    }
    const auto rowBytes = sizeof(TerminalCell) * static_cast<std::size_t>(picture.columns);
    for (int row = 0; row < picture.rows; ++row) {
        if (changed[row]) {
            std::memcpy(model_.cells[row], picture.cells[row], rowBytes);
        }
    }
    model_.state = trial.state;
    out.append(trial.out.data(), trial.out.kept());
    return true;
}

// The move, made in the look whose erasing gives the rows it leaves the
// blanks most of them need, where that is not the current one: drawing
// those blanks after a move in the current look would change to that look
// all the same, and erase them again.
void Renderer::weighMove(const Picture& picture, RowMove move, Plan& plan, Trial*& best,
                         Trial*& other) {
    Look look;
    const bool inLook = fillLook(model_, picture, move, look);
    Trial& trial = *other;
    trial.begin(model_.state);
    if (inLook) {
        looks_.apply(trial.state, look, trial.out);
    }
    const TerminalCell fill = mover_.send(trial.state, move, trial.out);
    paintTrial(&move, fill, picture, plan.after, trial);
    std::swap(best, other);
    plan.way = Way::Move;
    plan.trial = best;
    plan.move = move;
    plan.fill = fill;
    plan.inLook = inLook;
    plan.look = look;
}

// The shift with inserted characters written in insert mode, and made by
// character inserts and then drawn: the lighter is kept.
void Renderer::weighShift(const Picture& picture, const bool* changed, const SidewaysShift& shift,
                          Plan& plan, Trial*& best, Trial*& other) {
    for (const RowShifter::Insert insert :
         {RowShifter::Insert::InsertMode, RowShifter::Insert::InsertCharacters}) {
        // Where the cursor may move in insert mode, the characters written
        // in it weigh less than inserts and the drawing after them.
        const bool lighterKnown = insert == RowShifter::Insert::InsertCharacters &&
                                  plan.trial != nullptr && capabilities_.moveInInsert;
        if (!shifter_.can(insert) || lighterKnown) {
            continue;
        }
        Trial& trial = *other;
        trial.begin(model_.state);
        shifted_ = model_.cells;
        shifter_.send(shift, insert, picture, trial.state, shifted_, trial.out);
        paintOver(shifted_, picture, changed, trial);
        if (plan.trial == nullptr || trial.cost() < best->cost()) {
            std::swap(best, other);
            plan.way = Way::Shift;
            plan.trial = best;
            plan.shift = shift;
            plan.insert = insert;
        }
    }
}

// Weighs the ways that may spare bytes against drawing the changed rows, all
// on the side; nothing is sent.
Renderer::Plan Renderer::plan(const Picture& picture, const bool* changed, int changedRows) {
    Plan plan;
    Trial* best = &trials_[0];
    Trial* other = &trials_[1];
    // A move always leaves a row to draw again: it can spare something only
    // where two rows or more changed.
    const std::optional<RowMove> move =
        changedRows >= 2 ? findRowMove(model_, picture, changed) : std::nullopt;
    // Whether drawing the changed rows changes more than `bound` cells. The
    // cells are counted a row at a time, no further than a bound asks, and a
    // later bound goes on from there.
    int drawn = 0;
    int counted = 0; // the rows whose cells `drawn` holds
    const auto drawsMore = [&](int bound) {
        for (; counted < picture.rows && drawn <= bound; ++counted) {
            drawn += changed[counted] ? cellsToDraw(model_.cells[counted], picture.cells[counted],
                                                    picture.columns)
                                      : 0;
        }
        return drawn > bound;
    };
    const int moveCost = move ? mover_.cost(model_.state, *move) : unavailable;
    // A move is weighed only when the cells still to draw after it and its
    // own strings weigh less than the cells drawing would change: a move of
    // rows alike by chance (empty lines) on a new page spares nothing.
    if (moveCost < unavailable) {
        rowsAfterMove(*move, picture, changed, plan.after);
        int moved = moveCost;
        for (int row = 0; row < picture.rows; ++row) {
            const int from = row + move->count;
            const bool inside = row >= move->top && row <= move->bottom;
            const bool opened = inside && (from < move->top || from > move->bottom);
            moved += plan.after[row]
                         ? cellsToDraw(opened ? nullptr : model_.cells[inside ? from : row],
                                       picture.cells[row], picture.columns)
                         : 0;
        }
        if (drawsMore(moved)) {
            weighMove(picture, *move, plan, best, other);
            // Where the cells the move spares outweigh its strings and the
            // rows it opens by a good margin (rows of text kept, not empty
            // lines alike by chance), drawing cannot come out lighter: it
            // is not painted to be weighed.
            plan.clearlyLighter = drawsMore(moved + std::max(clearMargin, moved / 4));
        }
    } else if (changedRows >= 1) {
        if (const std::optional<SidewaysShift> shift = shifter_.find(model_, picture, changed)) {
            weighShift(picture, changed, *shift, plan, best, other);
        }
    }
    if (plan.trial == nullptr || plan.clearlyLighter) {
        return plan;
    }
    if (!drawsMore(static_cast<int>(best->cost())) &&
        !redrawCostsMore(picture, changed, best->cost(), *other)) {
        plan.way = Way::Draw;
        plan.trial = other;
    }
    return plan;
}

void Renderer::emit(const Plan& plan, const Picture& picture, bool* changed, Output& out) {
    TerminalState& state = model_.state;
    switch (plan.way) {
    case Way::Draw:
        if (plan.trial != nullptr && commit(*plan.trial, picture, changed, out)) {
            return;
        }
        break;
    case Way::Move:
        moveRows(plan.move, plan.fill, picture, plan.after, changed);
        if (commit(*plan.trial, picture, changed, out)) {
            return;
        }
        if (plan.inLook) {
            looks_.apply(state, plan.look, out);
        }
        mover_.send(state, plan.move, out);
        break;
    case Way::Shift:
        if (commit(*plan.trial, picture, changed, out)) {
            return;
        }
        shifter_.send(plan.shift, plan.insert, picture, state, model_.cells, out);
        break;
    }
    paintAll(model_, picture, changed, out);
}

void Renderer::update(const Picture& picture, Output& out) {
    TerminalState& state = model_.state;
    // The terminal shows the last picture, of this size: the rows the
    // picture kept from it need no compare.
    fromLastPicture_ = contents_ == Contents::LastPicture && state.rows == picture.rows &&
                       state.columns == picture.columns;
    state.rows = picture.rows;
    state.columns = picture.columns;
    if (contents_ == Contents::Unknown) {
        clearScreen(out);
    }
    bool changed[gridRows];
    int changedRows = 0;
    for (int row = 0; row < picture.rows; ++row) {
        changed[row] = differs(picture, row, row);
        changedRows += changed[row] ? 1 : 0;
    }
    emit(plan(picture, changed, changedRows), picture, changed, out);
    contents_ = Contents::LastPicture;
}

void Renderer::showCursorAt(int row, int column, Output& out) {
    TerminalState& state = model_.state;
    moves_.move(state, row < gridRows ? model_.cells[row] : nullptr, row, column, out);
    if (cursorShown_ != CursorShown::Shown && capabilities_.showCursor.present()) {
        out.append(capabilities_, capabilities_.showCursor);
    }
    cursorShown_ = CursorShown::Shown;
}

void Renderer::hideCursor(Output& out) {
    if (cursorShown_ != CursorShown::Hidden && capabilities_.hideCursor.present()) {
        out.append(capabilities_, capabilities_.hideCursor);
        cursorShown_ = CursorShown::Hidden;
    }
}

void Renderer::normalLook(Output& out) {
    looks_.apply(model_.state, Look{}, out);
    looks_.setLineSet(model_.state, false, out);
}

} // namespace terminal
