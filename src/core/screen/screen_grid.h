// Cells of the video memory, the attribute-string format that the title and
// the status texts use, and the status row with its three messages.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"

namespace screen {

inline constexpr uint8_t attributeEscape = 0x01;
inline constexpr uint8_t statusRow = 24;
inline constexpr uint8_t statusAttribute = 0x1F; // bright white on blue

// Lays a zero-terminated attribute string into the grid from (row, column).
// Byte 01h and an attribute switch the attribute (01h 00h ends the string),
// 0Ah moves one row down, 0Dh goes to column 0 of the starting row moved down
// by the line feeds so far; both only move, storing nothing. Any other byte is
// stored in the current attribute, which starts as the first cell's own. At most
// `capacity` bytes are read, and nothing is written past row 24, column 79.
void writeAttrString(platform::PcServices& pc, uint8_t row, uint8_t column, const uint8_t* text,
                     uint16_t capacity = 0xFFFF);

void clearStatusRow(platform::PcServices& pc);
void showKeyHelp(platform::PcServices& pc);
void showPrinting(platform::PcServices& pc);
void showPrinterNotReady(platform::PcServices& pc);

} // namespace screen
