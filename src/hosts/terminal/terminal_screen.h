// Shows the emulated PC video on the terminal through ncursesw: code page 437
// glyphs, PC colours or monochrome looks, the 80x25 screen from the top-left
// corner (on 24 rows without row 22), and a notice when the terminal is smaller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/pc_video.h"

namespace terminal {

// Why the terminal can't be used; empty when it can.
std::optional<std::string> checkTerminal();

class TerminalScreen {
  public:
    // Starts curses on the controlling terminal. `monochromeRequested` is the
    // NO_COLOR setting.
    explicit TerminalScreen(bool monochromeRequested);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Whether cells are shown as on a monochrome display: NO_COLOR, or a
    // terminal with fewer than eight colours.
    bool monochrome() const { return monochrome_; }

    // Brings the terminal up to date with the video; cheap when nothing changed.
    void show(const pc::PcVideo& video);
    // Takes a new terminal size and repaints everything at the next show().
    void resized();
    // Ends curses and leaves `video` on the terminal's normal screen with the
    // cursor at the video cursor, as the shell will find it.
    void finish(const pc::PcVideo& video);
    // Ends curses and restores the terminal, leaving the screen as curses leaves it.
    void abandon();

  private:
    struct Impl;
    Impl* impl_;
    bool monochrome_ = false;
};

// Restores the terminal's saved modes from a signal handler: async-signal-safe.
void emergencyRestore();

} // namespace terminal
