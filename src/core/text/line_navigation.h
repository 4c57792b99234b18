// Moving between lines of the text. The viewer keeps no table of lines: it
// remembers line starts as offsets and finds its neighbours by scanning for
// line feeds. textEnd counts as the start of an empty line after the last one.
#pragma once

#include <cstdint>

#include "core/text/text_buffer.h"

namespace text {

inline constexpr uint8_t pageLines = 19;

// The start of the line after the one at p; p itself at or beyond textEnd.
uint16_t nextLine(const TextBuffer& text, uint16_t p);
// The start of the line before the one at p; 0 when p is 0.
uint16_t previousLine(const TextBuffer& text, uint16_t p);
// nextLine 19 times, stopping at textEnd.
uint16_t advancePage(const TextBuffer& text, uint16_t p);
// previousLine 19 times, stopping at 0.
uint16_t retreatPage(const TextBuffer& text, uint16_t p);

} // namespace text
