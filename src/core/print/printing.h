// Printing on the first parallel printer: F9 the lines in the window, F10 the
// whole text. Esc between bytes aborts; a printer that is not ready brings a
// prompt where Enter retries the same byte and Esc gives up.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"
#include "core/screen/view_state.h"

namespace print {

// Every print step returns whether the job goes on; Abort travels back to the
// key loop, which shows the key help again and reads the next key.
enum class [[nodiscard]] PrintStatus : uint8_t{Done, Abort};

inline constexpr uint8_t escapeCharacter = 0x1B;
inline constexpr uint8_t enterCharacter = 0x0D;
inline constexpr uint8_t bellCharacter = 0x07;

PrintStatus printChar(platform::PcServices& pc, uint8_t character);
PrintStatus printRange(screen::ViewContext& context, uint16_t from, uint16_t to);
PrintStatus PrintPage(screen::ViewContext& context);
PrintStatus PrintAll(screen::ViewContext& context);

} // namespace print
