// The emulated PC video shown in the Windows console through its cell
// interface: each cell's code page 437 byte as its Unicode character, the PC
// attribute as the console's (the same bits: the blink bit is the console's
// bright background, since it has no blink), and only the rows that changed
// written. The console's state (modes, code pages, buffer and window size,
// cursor) is taken at the start and put back by restore(), which any thread
// may call once: the console control handler does, on Ctrl+C, Ctrl+Break or
// the close button, while the reader's own thread may be drawing.
#pragma once

#include <array>
#include <cstdint>
#include <windows.h>

#include "pc/pc_video.h"

namespace windows {

class ConsoleScreen {
  public:
    ConsoleScreen();
    ~ConsoleScreen();
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;

    // Whether standard output is a console this screen can draw on.
    bool usable() const { return usable_; }
    HANDLE input() const { return input_; }

    // Brings the console up to date with `video`: the rows that changed, the
    // cursor, new beeps; while the window is smaller than 80x25, a notice of
    // the size needed instead.
    void show(const pc::PcVideo& video);
    // The last screen stays; the cursor goes to the start of the row below the
    // cursor's, where the shell's prompt follows. Then restore().
    void finish(const pc::PcVideo& video);
    // For a way out in the middle of the reader's work (Ctrl+C, the close
    // button): restore(), and the screen stays as it is, with the cursor on a
    // fresh row below it.
    void abandon();
    // Puts the console back as it was found; later calls and shows do nothing.
    void restore();

  private:
    // The window's top-left cell and size, read again at each show.
    bool readWindow();
    void showNotice();
    bool rowChanged(const pc::PcVideo& video, uint8_t row) const;
    void writeRow(const pc::PcVideo& video, uint8_t row);

    HANDLE output_ = INVALID_HANDLE_VALUE;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    bool usable_ = false;
    CRITICAL_SECTION lock_{};
    bool restored_ = false;

    DWORD inputMode_ = 0;
    DWORD outputMode_ = 0;
    UINT inputCodePage_ = 0;
    UINT outputCodePage_ = 0;
    CONSOLE_SCREEN_BUFFER_INFO found_{};
    CONSOLE_CURSOR_INFO cursorFound_{};
    bool resized_ = false;

    SHORT left_ = 0;
    SHORT top_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool noticeShown_ = false;
    int noticeRows_ = 0; // the rows the notice took
    bool pictureShown_ = false;
    uint32_t beepsShown_ = 0;
    std::array<std::array<pc::Cell, platform::screenColumns>, platform::screenRows> shown_{};
};

} // namespace windows
