// The emulated PC text video: 80x25 cells and a cursor, with the BIOS and DOS
// video behaviour the reader relies on (mode set, cursor, window scrolls,
// teletype, DOS string output). Shared by the terminal host and the test fake.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/platform/pc_services.h"

namespace pc {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2); // runs of cells are compared and copied as bytes

class PcVideo {
  public:
    explicit PcVideo(bool monochromeAdapter = false);

    bool monochromeAdapter() const { return monochrome_; }
    uint8_t mode() const { return mode_; }
    uint16_t videoSegment() const { return segment_; }
    uint8_t cursorRow() const { return cursorRow_; }
    uint8_t cursorColumn() const { return cursorColumn_; }
    // Beeps (BEL through teletype or DOS output) since the video was made.
    uint32_t beeps() const { return beeps_; }
    // Cell stores and reads that named a cell outside the 80x25 grid; always 0
    // for a correct core.
    uint32_t outOfGridAccesses() const { return outOfGrid_; }
    // Changes on every alteration of a cell or the cursor, so a display can skip
    // work when nothing changed.
    uint32_t generation() const { return generation_; }
    // Where each row's cells were when the rows were last marked: the row
    // they stood on then, or rowChanged once a cell of the row took a new
    // value. A window scroll carries a row's origin along where the row's
    // cells outside the window are alike too (always for whole-width rows).
    // A display that keeps its picture of the marked video maps again only
    // the changed rows, and reuses the kept and moved ones.
    static constexpr uint8_t rowChanged = 0xFF;
    uint8_t rowOrigin(uint8_t row) const { return origins_[row]; }
    // The lines the window scrolls moved since the rows were last marked,
    // while they add up to one move of one window: the lines of rows [top,
    // bottom] `count` rows up (down when negative), count 0 for none; not
    // `known` once windows or directions mixed. Where a display looks for a
    // row move of its own first.
    struct LineMove {
        uint8_t top = 0;
        uint8_t bottom = 0;
        int count = 0;
        bool known = true;
    };
    const LineMove& linesMoved() const { return lines_; }
    void markRows();

    void setMode(uint8_t mode);
    void setCursor(uint8_t row, uint8_t column);
    void scroll(platform::ScrollDirection direction, uint8_t count, uint8_t fill, uint8_t top,
                uint8_t left, uint8_t bottom, uint8_t right);
    void teletype(uint8_t character);
    void writeDollarString(const char* text);

    // Video memory. Stores to a segment other than the adapter's own reach no
    // visible cell, as on a PC.
    void selectSegment(uint16_t segment) { segment_ = segment; }
    // In the header: a page drawn is some 1,500 stores, each of which would
    // otherwise be a call of its own behind the host's.
    void storeCharacter(uint8_t row, uint8_t column, uint8_t character) {
        if (Cell* cell = storedCell(row, column)) {
            storeInGrid(row, cell->character, character);
        }
    }
    // A run of characters along a row, as a storeCharacter for each of its
    // cells (cells past column 79 count as outside the grid), with the
    // checks made once for the run: a line of text is one call.
    void storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters, uint8_t count);
    void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) {
        if (Cell* cell = storedCell(row, column)) {
            storeInGrid(row, cell->attribute, attribute);
        }
    }
    uint8_t readAttribute(uint8_t row, uint8_t column);

    const Cell& cell(uint8_t row, uint8_t column) const { return cells_[row][column]; }
    bool operator==(const PcVideo& other) const { return cells_ == other.cells_; }

    // The characters as 25 lines of UTF-8 (code page 437 glyphs), and the
    // attributes as 25 lines of 80 two-digit hex numbers; for tests and tools.
    std::string dumpCharacters() const;
    std::string dumpAttributes() const;
    std::string rowText(uint8_t row) const;

  private:
    static bool inGrid(uint8_t row, uint8_t column) {
        return row < platform::screenRows && column < platform::screenColumns;
    }
    bool segmentVisible() const {
        return segment_ ==
               (monochrome_ ? platform::monoVideoSegment : platform::colourVideoSegment);
    }
    void lineFeed();
    void noteLineMove(uint8_t top, uint8_t bottom, int count);
    // The cell a store reaches, none off the grid or on another segment. An
    // off-grid cell is a fault in the caller whatever the segment, so it is
    // counted before the segment is considered. Every store changes the
    // generation, whether the value changed or not.
    Cell* storedCell(uint8_t row, uint8_t column) {
        if (!inGrid(row, column)) {
            ++outOfGrid_;
            return nullptr;
        }
        if (!segmentVisible()) {
            return nullptr;
        }
        touch();
        return &cells_[row][column];
    }
    // Stores `value` in `field`, a character or attribute of a cell of `row`;
    // a store of the value the cell already holds leaves its row unchanged.
    void storeInGrid(uint8_t row, uint8_t& field, uint8_t value) {
        if (field != value) {
            field = value;
            changeRow(row);
        }
    }
    void touch() { ++generation_; }
    void changeRow(uint8_t row) { origins_[row] = rowChanged; }
    void changeAllRows() { origins_.fill(rowChanged); }

    std::array<std::array<Cell, platform::screenColumns>, platform::screenRows> cells_{};
    bool monochrome_;
    uint8_t mode_;
    uint16_t segment_;
    uint8_t cursorRow_ = 0;
    uint8_t cursorColumn_ = 0;
    uint32_t beeps_ = 0;
    uint32_t outOfGrid_ = 0;
    uint32_t generation_ = 0;
    std::array<uint8_t, platform::screenRows> origins_;
    LineMove lines_;
};

} // namespace pc
