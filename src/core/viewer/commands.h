// The viewer's commands and the table that selects them by scan code.
#pragma once

#include <array>
#include <cstdint>

#include "core/screen/view_state.h"

namespace viewer {

enum class CommandResult : uint8_t { Continue, Exit, PrintAbort };

using Command = CommandResult (*)(screen::ViewContext&);

struct CommandEntry {
    uint8_t scan;
    Command command;
};

CommandResult PageDown(screen::ViewContext& context);
CommandResult PageUp(screen::ViewContext& context);
CommandResult ScrollDown(screen::ViewContext& context);
CommandResult ScrollUp(screen::ViewContext& context);
CommandResult ScrollLeft(screen::ViewContext& context);
CommandResult ScrollRight(screen::ViewContext& context);
CommandResult GoTop(screen::ViewContext& context);
CommandResult GoEnd(screen::ViewContext& context);
CommandResult PrintPage(screen::ViewContext& context);
CommandResult PrintAll(screen::ViewContext& context);
CommandResult Exit(screen::ViewContext& context);

// Searched in order for a key's scan code; the first match runs.
inline constexpr std::array<CommandEntry, 11> commandTable{{
    {0x51, PageDown},    // PgDn
    {0x49, PageUp},      // PgUp
    {0x50, ScrollDown},  // Down arrow
    {0x48, ScrollUp},    // Up arrow
    {0x4B, ScrollLeft},  // Left arrow
    {0x4D, ScrollRight}, // Right arrow
    {0x47, GoTop},       // Home
    {0x4F, GoEnd},       // End
    {0x43, PrintPage},   // F9
    {0x44, PrintAll},    // F10
    {0x01, Exit},        // Esc
}};

// The command for a scan code, or nullptr when no entry holds it.
Command findCommand(uint8_t scan);

} // namespace viewer
