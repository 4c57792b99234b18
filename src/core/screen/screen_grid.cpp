// The attribute-string writer and the status row texts.
#include "core/screen/screen_grid.h"

namespace screen {
namespace {

// With 25 rows of 80 columns this is 2000, so linear cell indexes run from 0 to 1999, row by row.
constexpr uint16_t gridCells = platform::screenRows * platform::screenColumns;
constexpr uint8_t statusTextColumn = 2;

// The status texts, each opening with an attribute escape so that whatever
// stood in the row before does not matter. 18h-1Bh are the arrow glyphs.
constexpr uint8_t keyHelpText[] = "\x01\x70\x18\x19\x1A\x1B"
                                  "\x01\x1F-Scroll  "
                                  "\x01\x70HOME\x01\x1F-Go top  "
                                  "\x01\x70"
                                  "END\x01\x1F-Go end  "
                                  "\x01\x70"
                                  "ESC\x01\x1F-Exit  "
                                  "\x01\x70"
                                  "F9\x01\x1F-Print page  "
                                  "\x01\x70"
                                  "F10\x01\x1F-Print all";

// The literal is split before "ESC" because a hex escape takes every hex digit that follows, and
// the E would otherwise become part of \x70.
constexpr uint8_t printingText[] = "\x01\xCF PRINTING \x01\x1F \x01\x70"
                                   "ESC\x01\x17-to abort";

constexpr uint8_t printerNotReadyText[] =
    "\x01\xCE PRINTER NOT READY \x01\x17 -- \x01\x70"
    "ESC\x01\x17-to quit, \x01\x70[Enter]\x01\x17-to continue ";

uint8_t rowOf(uint16_t cell) {
    return static_cast<uint8_t>(cell / platform::screenColumns);
}
uint8_t columnOf(uint16_t cell) {
    return static_cast<uint8_t>(cell % platform::screenColumns);
}

// Clearing first removes the tail of a longer message that the new text would not cover.
void showStatusText(platform::PcServices& pc, const uint8_t* text) {
    clearStatusRow(pc);
    writeAttrString(pc, statusRow, statusTextColumn, text);
}

} // namespace

void writeAttrString(platform::PcServices& pc, uint8_t row, uint8_t column, const uint8_t* text,
                     uint16_t capacity) {
    if (row >= platform::screenRows || column >= platform::screenColumns) {
        return;
    }
    // A linear index lets text that runs past column 79 carry on at column 0 of the next row.
    auto cell = static_cast<uint16_t>(row * platform::screenColumns + column);
    // drawLayout relies on this: it fills the title bar first, and a title without an escape then
    // takes the bar's attribute.
    uint8_t attribute = pc.readAttribute(row, column);
    uint8_t lineFeeds = 0;
    for (uint16_t i = 0; i < capacity && cell < gridCells; ++i) {
        const uint8_t byte = text[i];
        if (byte == 0x00) {
            return;
        }
        if (byte == attributeEscape) {
            if (i + 1 >= capacity || text[i + 1] == 0x00) {
                return;
            }
            // The attribute byte is consumed here, so a value of 0Ah or 0Dh after the escape sets
            // a colour and does not move the position.
            attribute = text[++i];
            continue;
        }
        if (byte == 0x0A) {
            ++lineFeeds;
            // The column is kept: cell 85 (row 1, column 5) becomes 165 (row 2, column 5). From
            // the last row the index passes 1999 and the loop ends.
            cell = static_cast<uint16_t>(cell + platform::screenColumns);
            continue;
        }
        if (byte == 0x0D) {
            // Counted from the starting row, not from the current cell, so rows gained by wrapping
            // are dropped: a start on row 5 with one line feed gives 6 * 80 = 480.
            const auto lineStart =
                static_cast<unsigned>((row + lineFeeds) * platform::screenColumns);
            if (lineStart >= gridCells) {
                return;
            }
            cell = static_cast<uint16_t>(lineStart);
            continue;
        }
        pc.storeCharacter(rowOf(cell), columnOf(cell), byte);
        pc.storeAttribute(rowOf(cell), columnOf(cell), attribute);
        ++cell;
    }
}

// The fills in drawLayout stop at row 23, so row 24 gets its background here.
void clearStatusRow(platform::PcServices& pc) {
    for (uint8_t column = 0; column < platform::screenColumns; ++column) {
        pc.storeCharacter(statusRow, column, ' ');
        pc.storeAttribute(statusRow, column, statusAttribute);
    }
}

void showKeyHelp(platform::PcServices& pc) {
    showStatusText(pc, keyHelpText);
}
void showPrinting(platform::PcServices& pc) {
    showStatusText(pc, printingText);
}
void showPrinterNotReady(platform::PcServices& pc) {
    showStatusText(pc, printerNotReadyText);
}

} // namespace screen
