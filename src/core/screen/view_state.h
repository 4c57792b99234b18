// The viewer's position in the text and the record its operations work on.
#pragma once

#include <cstdint>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"
#include "core/text/text_buffer.h"

namespace screen {

inline constexpr uint8_t firstTextColumn = 4;  // startColumn's lowest value
inline constexpr uint8_t lastStartColumn = 76; // startColumn's highest: nothing shows
inline constexpr uint8_t maxSkipCount = 77;    // 76 leading characters hidden

struct ViewState {
    uint16_t top = 0;    // start of the first line shown
    uint16_t bottom = 0; // start of the line after the last one shown
    uint8_t startColumn = firstTextColumn;
    uint8_t skipCount = 1; // one more than the number of leading characters hidden
    uint8_t drawRow = 3;   // the row the next drawLine writes
    bool operator==(const ViewState&) const = default;
};

// Everything the window, the commands and printing work on.
struct ViewContext {
    platform::PcServices& pc;
    const config::ReaderConfig& config;
    const text::TextBuffer& text;
    ViewState view{};
};

} // namespace screen
