// Which rows of the PC's 80x25 screen a terminal shows, and where: all 25 on
// a terminal of 25 rows or more; on one of 24, every row but row 22 (a blank
// margin until the shutdown), the rows below it one row higher.
#pragma once

namespace terminal {

class ShownRows {
  public:
    static constexpr int pcRows = 25;
    static constexpr int fewestRows = 24;
    // On a 24-row terminal this PC row is left out.
    static constexpr int droppedRow = 22;

    // For a terminal of `terminalRows` rows (at least fewestRows).
    explicit constexpr ShownRows(int terminalRows)
        : count_(terminalRows >= pcRows ? pcRows : fewestRows) {}

    // The terminal rows the PC screen takes.
    constexpr int count() const { return count_; }
    // The PC row shown on terminal row `row`.
    constexpr int pcRowOf(int row) const { return dropping() && row >= droppedRow ? row + 1 : row; }
    // The terminal row that shows PC row `pcRow`; -1 when it is not shown.
    constexpr int terminalRowOf(int pcRow) const {
        if (!dropping() || pcRow < droppedRow) {
            return pcRow;
        }
        return pcRow == droppedRow ? -1 : pcRow - 1;
    }

  private:
    constexpr bool dropping() const { return count_ == fewestRows; }
    int count_;
};

} // namespace terminal
