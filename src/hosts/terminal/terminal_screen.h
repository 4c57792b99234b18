// Shows the emulated PC video on the terminal: the 80x25 screen from the
// top-left corner (on 24 rows without row 22, a blank margin until the
// shutdown), a notice of the size needed when the terminal is smaller, and
// at the end the last screen left standing with the cursor on the row below
// it. Drawn by the renderer on the terminal's own capabilities.
#pragma once

#include <optional>
#include <string>

#include "hosts/terminal/display/capabilities.h"
#include "pc/pc_video.h"

namespace terminal {

class TerminalScreen {
  public:
    // Takes the terminal's modes and capabilities (checkTerminal() has loaded
    // its entry). `monochromeRequested` is the NO_COLOR setting.
    explicit TerminalScreen(bool monochromeRequested);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Whether cells are shown as on a monochrome display: NO_COLOR, or a
    // terminal with fewer than eight colours.
    bool monochrome() const { return monochrome_; }

    // Brings the terminal up to date with the video, in one write; nothing
    // when nothing changed. The video's rows are marked as shown.
    void show(pc::PcVideo& video);
    // Takes the terminal's new size; everything is drawn again at the next show().
    void resized();
    // The reader came back from a stop: everything is drawn again.
    void repaint();
    // Leaves `video` standing on the terminal's normal screen, the cursor at
    // the start of the row below the row the video's cursor is on (scrolling
    // the terminal where that row is past its last), and restores the modes.
    void finish(const pc::PcVideo& video);
    // Puts the terminal back as it was, without the last screen.
    void abandon();

  private:
    struct Impl;
    Impl* impl_;
    bool monochrome_ = false;
};

} // namespace terminal
