// Reads the configured text file into the text buffer, undoes its scrambling,
// fixes the text end, applies the byte mask and counts the lines on the banner.
#pragma once

#include <cstdint>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"
#include "core/text/text_buffer.h"

namespace text {

inline constexpr uint16_t maxTextBytes = 0xFFFF;

// A check of the program's own image, run between the line count and the settle
// delay where a build has one. It shows its own message and returns false when
// the image is damaged.
using IntegrityCheck = bool (*)(platform::PcServices& pc);

// Returns true when a text was loaded; on failure the error message is on screen.
bool loadText(platform::PcServices& pc, const config::ReaderConfig& config, TextBuffer& buffer,
              IntegrityCheck integrityCheck = nullptr);

// Writes `value` in decimal at the cursor through the teletype service.
void writeDecimal(platform::PcServices& pc, uint16_t value);

// The word that descrambling subtracts: low byte the key's high byte, high byte
// the key's low byte XOR its high byte.
uint16_t scrambleSubtrahend(uint16_t key);

// Subtracts the key's word from each whole 16-bit little-endian word of the
// first `count` bytes.
void descramble(TextBuffer& buffer, uint16_t count, uint16_t key);

// One past the last line feed among the first `count` bytes; 0 when there is none.
uint16_t findTextEnd(const TextBuffer& buffer, uint16_t count);

} // namespace text
