// The emulated PC text video: the cells and cursor of text page 0 and the BIOS
// (INT 10h) and DOS (INT 21h AH=09h) operations on them, kept exact so that
// screens drawn through it match what a PC shows.
#include "pc/pc_video.h"

#include <algorithm>
#include <cstring>

#include "pc/cp437.h"

namespace pc {

namespace {

constexpr uint8_t blankCharacter = ' ';
constexpr uint8_t normalAttribute = 0x07;
constexpr uint8_t lastRow = platform::screenRows - 1;
constexpr uint8_t lastColumn = platform::screenColumns - 1;
constexpr uint8_t colourTextMode = 2;
constexpr uint8_t monoTextMode = 7;
// A read of memory no adapter answers sees the data bus floating high.
constexpr uint8_t openBus = 0xFF;

constexpr uint8_t bell = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t tab = 0x09;
constexpr uint8_t lineFeedCode = 0x0A;
constexpr uint8_t carriageReturn = 0x0D;
// DOS expands a tab to the next multiple of 8 columns.
constexpr uint8_t tabWidth = 8;

char hexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0Fu];
}

} // namespace

PcVideo::PcVideo(bool monochromeAdapter)
    : monochrome_(monochromeAdapter), mode_(monochromeAdapter ? monoTextMode : colourTextMode),
      segment_(monochromeAdapter ? platform::monoVideoSegment : platform::colourVideoSegment) {
    changeAllRows();
}

void PcVideo::markRows() {
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        origins_[row] = row;
    }
    lines_ = LineMove{};
}

void PcVideo::noteLineMove(uint8_t top, uint8_t bottom, int count) {
    if (lines_.count == 0) {
        lines_ = LineMove{top, bottom, count, lines_.known};
    } else if (lines_.top == top && lines_.bottom == bottom && (lines_.count > 0) == (count > 0)) {
        lines_.count += count;
    } else {
        lines_.known = false; // moves of different windows: a display finds what is left
    }
}

void PcVideo::setMode(uint8_t mode) {
    // A BIOS mode set clears the regen buffer to spaces in 07h and homes the cursor.
    for (auto& row : cells_) {
        row.fill(Cell{blankCharacter, normalAttribute});
    }
    cursorRow_ = 0;
    cursorColumn_ = 0;
    mode_ = mode;
    changeAllRows();
    touch();
}

// The cursor is stored as given, even off the grid, as the BIOS does; every
// operation that writes at the cursor checks the grid itself (see teletype()).
void PcVideo::setCursor(uint8_t row, uint8_t column) {
    cursorRow_ = row;
    cursorColumn_ = column;
    touch();
}

void PcVideo::scroll(platform::ScrollDirection direction, uint8_t count, uint8_t fill, uint8_t top,
                     uint8_t left, uint8_t bottom, uint8_t right) {
    if (bottom > lastRow) {
        bottom = lastRow;
    }
    if (right > lastColumn) {
        right = lastColumn;
    }
    if (top > bottom || left > right) {
        return;
    }
    const unsigned height = static_cast<unsigned>(bottom - top) + 1u;
    // The BIOS treats a count of 0, or one that moves every row out, as "blank the window".
    const unsigned shift = (count == 0 || count >= height) ? height : count;
    const Cell blank{blankCharacter, fill};
    const bool wholeRows = left == 0 && right == lastColumn;
    // The first row blanked is filled cell by cell, the others copied from it.
    const Cell* blanked = nullptr;
    for (unsigned step = 0; step < height; ++step) {
        // Up walks the window top-down, down walks it bottom-up, so no row is
        // overwritten before it has been copied.
        const unsigned row =
            direction == platform::ScrollDirection::Up ? top + step : bottom - step;
        auto* first = cells_[row].begin() + left;
        auto* last = cells_[row].begin() + right + 1;
        if (step + shift >= height) {
            if (blanked == nullptr) {
                std::fill(first, last, blank);
                blanked = first;
            } else {
                std::copy(blanked, blanked + (last - first), first);
            }
            changeRow(static_cast<uint8_t>(row));
        } else {
            const unsigned source =
                direction == platform::ScrollDirection::Up ? row + shift : row - shift;
            std::copy(cells_[source].begin() + left, cells_[source].begin() + right + 1, first);
            // A row moved within its window is the row it came from where
            // the cells outside the window are alike too, as a frame is.
            // Cells are two bytes without padding, compared as bytes.
            const bool alike = wholeRows || (std::memcmp(cells_[row].data(), cells_[source].data(),
                                                         left * sizeof(Cell)) == 0 &&
                                             std::memcmp(last, cells_[source].data() + right + 1,
                                                         (lastColumn - right) * sizeof(Cell)) == 0);
            origins_[row] = alike ? origins_[source] : rowChanged;
        }
    }
    if (shift < height) {
        noteLineMove(top, bottom,
                     direction == platform::ScrollDirection::Up ? static_cast<int>(shift)
                                                                : -static_cast<int>(shift));
    }
    touch();
}

// LF at the bottom row scrolls the whole screen up, the new bottom row taking
// the attribute of the cell under the cursor, as the BIOS teletype does. A
// cursor left below the grid by setCursor() counts as being on the bottom row,
// so output comes back onto the screen; a cursor right of the grid reads 07h.
void PcVideo::lineFeed() {
    if (cursorRow_ < lastRow) {
        ++cursorRow_;
        return;
    }
    const uint8_t row = cursorRow_ < platform::screenRows ? cursorRow_ : lastRow;
    const uint8_t fill =
        inGrid(row, cursorColumn_) ? cells_[row][cursorColumn_].attribute : normalAttribute;
    scroll(platform::ScrollDirection::Up, 1, fill, 0, 0, lastRow, lastColumn);
    cursorRow_ = lastRow;
}

// A character at an off-grid cursor (see setCursor()) is stored nowhere and
// counts as an out-of-grid access; the cursor still advances, and a column past
// 79 wraps to column 0 of the next row, which brings the cursor back onto the grid.
void PcVideo::teletype(uint8_t character) {
    switch (character) {
    case bell:
        ++beeps_;
        return;
    case carriageReturn:
        cursorColumn_ = 0;
        break;
    case lineFeedCode:
        lineFeed();
        break;
    case backspace:
        if (cursorColumn_ > 0) {
            --cursorColumn_;
        }
        break;
    default:
        if (inGrid(cursorRow_, cursorColumn_)) {
            storeInGrid(cursorRow_, cells_[cursorRow_][cursorColumn_].character, character);
        } else {
            ++outOfGrid_;
        }
        if (cursorColumn_ < lastColumn) {
            ++cursorColumn_;
        } else {
            cursorColumn_ = 0;
            lineFeed();
        }
        break;
    }
    touch();
}

// DOS console output stops at '$'; the terminating NUL of the C string also
// stops it, so a string that lacks its '$' cannot run past its end.
void PcVideo::writeDollarString(const char* text) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0' && *text != '$'; ++text) {
        const auto character = static_cast<uint8_t>(*text);
        if (character != tab) {
            teletype(character);
            continue;
        }
        do {
            teletype(blankCharacter);
        } while (cursorColumn_ % tabWidth != 0);
    }
}

void PcVideo::storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                              uint8_t count) {
    unsigned inside = 0;
    if (inGrid(row, column)) {
        const unsigned room = platform::screenColumns - column;
        inside = count < room ? count : room;
    }
    outOfGrid_ += count - inside;
    if (inside == 0 || !segmentVisible()) {
        return;
    }
    generation_ += inside;
    // The characters the cells already hold are passed over; from the first
    // new one on, the rest are stored without comparing.
    Cell* cells = &cells_[row][column];
    unsigned i = 0;
    while (i < inside && cells[i].character == characters[i]) {
        ++i;
    }
    if (i == inside) {
        return;
    }
    changeRow(row);
    for (; i < inside; ++i) {
        cells[i].character = characters[i];
    }
}

// An off-grid cell is counted (and reads 0) whatever the segment.
uint8_t PcVideo::readAttribute(uint8_t row, uint8_t column) {
    if (!inGrid(row, column)) {
        ++outOfGrid_;
        return 0;
    }
    return segmentVisible() ? cells_[row][column].attribute : openBus;
}

std::string PcVideo::rowText(uint8_t row) const {
    std::string text;
    if (row >= platform::screenRows) {
        return text;
    }
    for (const Cell& cell : cells_[row]) {
        text += cp437ToUtf8(cell.character);
    }
    return text;
}

std::string PcVideo::dumpCharacters() const {
    std::string dump;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        dump += rowText(row);
        dump += '\n';
    }
    return dump;
}

std::string PcVideo::dumpAttributes() const {
    std::string dump;
    dump.reserve(static_cast<size_t>(platform::screenRows) * (2u * platform::screenColumns + 1u));
    for (const auto& row : cells_) {
        for (const Cell& cell : row) {
            dump += hexDigit(static_cast<unsigned>(cell.attribute) >> 4);
            dump += hexDigit(cell.attribute);
        }
        dump += '\n';
    }
    return dump;
}

} // namespace pc
