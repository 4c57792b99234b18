// Puts text lines into the window: blanks or scrolls the text region (rows
// 3-21, columns 3-76) and draws one line at a time with the sideways shift.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"
#include "core/screen/view_state.h"

namespace screen {

inline constexpr uint8_t regionTop = 3;
inline constexpr uint8_t regionBottom = 21;
inline constexpr uint8_t regionLeft = 3;
inline constexpr uint8_t regionRight = 76;

// The BIOS scroll over the text region with the window attribute as fill.
void scrollRegion(ViewContext& context, platform::ScrollDirection direction, uint8_t count);

// Draws the line at p on row drawRow, moves drawRow on, and returns the start of
// the following line.
uint16_t drawLine(ViewContext& context, uint16_t p);

// Blanks the region and draws the 19 lines from top.
void redrawPage(ViewContext& context);

} // namespace screen
