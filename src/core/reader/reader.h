// The reader's whole top-level sequence, from display set-up to shutdown.
#pragma once

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"

namespace reader {

inline constexpr uint8_t colourTextMode = 2;
inline constexpr uint8_t monoTextMode = 7;
inline constexpr uint8_t monoTitleAttribute = 0x70;

// Chooses colour or monochrome text mode and the video segment; on a
// monochrome adapter the title attribute becomes 70h, in memory only.
void initDisplay(platform::PcServices& pc, config::ReaderConfig& config);

// The start banner, leaving the cursor after "Lines: " on row 8.
void showBanner(platform::PcServices& pc, const config::ReaderConfig& config);

// Moves the screen up one row and leaves through the terminate service.
void shutdown(platform::PcServices& pc);

// Runs the reader; ends with the terminate service. `integrityCheck` is the
// build's check of its own image, where it has one.
void runReader(platform::PcServices& pc, config::ReaderConfig& config, text::TextBuffer& buffer,
               text::IntegrityCheck integrityCheck = nullptr);

} // namespace reader
