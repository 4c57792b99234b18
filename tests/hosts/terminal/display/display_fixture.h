// What the display's tests share: a terminal type's capabilities loaded from
// the terminal database, a model of the terminal in a chosen state, and bytes
// shown with their escapes spelled out.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/output_buffer.h"
#include "hosts/terminal/display/screen_model.h"
#include "hosts/terminal/display/terminfo.h"

namespace display_test {

// ESC as \e, control bytes as \xNN: what a failure shows.
inline std::string spelled(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x1B) {
            out += "\\e";
        } else if (code < 0x20 || code == 0x7F) {
            char text[8];
            std::snprintf(text, sizeof text, "\\x%02X", code);
            out += text;
        } else {
            out += byte;
        }
    }
    return out;
}

// The capabilities of `term`, or none when the terminal database lacks it.
inline std::unique_ptr<terminal::Capabilities> capabilitiesOf(const char* term) {
    if (!terminal::loadTerminalType(term)) {
        return nullptr;
    }
    auto capabilities = std::make_unique<terminal::Capabilities>();
    capabilities->load();
    return capabilities;
}

// An 80x25 terminal whose region, cursor and look are as given.
inline terminal::TerminalState stateOf(int regionTop, int regionBottom, terminal::Cursor cursor,
                                       terminal::Look look = {}) {
    terminal::TerminalState state;
    state.rows = state.terminalRows = 25;
    state.columns = state.terminalColumns = 80;
    state.regionKnown = true;
    state.regionTop = regionTop;
    state.regionBottom = regionBottom;
    state.cursor = cursor;
    state.look = look;
    state.lookKnown = true;
    return state;
}

// Collects what a component sends.
struct Sent {
    char bytes[1 << 16];
    terminal::Output out{bytes, sizeof bytes, [](const char*, std::size_t) {}};
    std::string text() const { return std::string(out.data(), out.kept()); }
};

} // namespace display_test
