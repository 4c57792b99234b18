// What the display's tests share: a terminal type's capabilities loaded from
// the terminal database, a model of the terminal in a chosen state, and bytes
// shown with their escapes spelled out.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/screen_model.h"
#include "hosts/terminal/display/capabilities.h"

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

// The viewer's frame on an 80x25 picture, without its text: the frame in 1Fh
// with its sides in columns 0 and 79, the window (rows 2-22, columns 2-77) in
// 0Ah.
inline void viewerFrame(terminal::Picture& picture, const terminal::CellMapping& mapping) {
    picture.rows = 25;
    picture.columns = 80;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const bool window = row >= 2 && row <= 22 && column >= 2 && column <= 77;
            const bool side = row >= 2 && row <= 22 && (column == 0 || column == 79);
            const uint8_t code = side ? uint8_t{0xB3} : uint8_t{' '};
            picture.cells[row][column] =
                mapping.cellOf(pc::Cell{code, window ? uint8_t{0x0A} : uint8_t{0x1F}});
        }
    }
}

// Collects what a component sends.
struct Sent {
    char bytes[1 << 16];
    terminal::Output out{bytes, sizeof bytes, [](const char*, std::size_t) {}};
    std::string text() const { return std::string(out.data(), out.kept()); }
};

} // namespace display_test
