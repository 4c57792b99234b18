// The PC services in a Linux terminal: the emulated video shown through
// the renderer whenever the reader waits, keys from the terminal, DOS files from the
// current folder, the printer port and the local clock.
#pragma once

#include <string_view>

#include "core/platform/pc_services.h"
#include "hosts/terminal/files/dos_files.h"
#include "hosts/terminal/printer/printer_hold.h"
#include "hosts/terminal/printer/printer_port.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/tty/terminal_input.h"
#include "pc/pc_video.h"

namespace terminal {

class TerminalPc final : public platform::PcServices {
  public:
    explicit TerminalPc(bool monochromeRequested);
    ~TerminalPc();

    // Shows `linuxPath` (the command line's FILE, which lasts as long as the
    // program) in place of the configured file.
    void showFile(std::string_view linuxPath) { files_.openInstead(linuxPath); }

    uint16_t equipmentList() override;
    void setVideoMode(uint8_t mode) override;
    void setCursor(uint8_t row, uint8_t column) override;
    void scrollWindow(platform::ScrollDirection direction, uint8_t count, uint8_t fill, uint8_t top,
                      uint8_t left, uint8_t bottom, uint8_t right) override;
    void teletype(uint8_t character) override;
    platform::Key readKey() override;
    bool keyWaiting() override;
    uint8_t printChar(uint8_t character) override;
    bool openFile(const char* name, platform::FileHandle& handle) override;
    bool readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                  uint16_t& bytesRead) override;
    void closeFile(platform::FileHandle handle) override;
    void writeString(const char* text) override;
    uint8_t getSeconds() override;
    [[noreturn]] void terminate(uint8_t exitCode) override;
    void selectVideoSegment(uint16_t segment) override;
    void storeCharacter(uint8_t row, uint8_t column, uint8_t character) override;
    void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) override;
    uint8_t readAttribute(uint8_t row, uint8_t column) override;

  private:
    // Acts on signals and resizes, then brings the terminal up to date.
    void serviceWait();
    [[noreturn]] void endBySignal(int signal);

    TerminalScreen screen_;
    pc::PcVideo video_;
    TerminalInput input_;
    PrinterHold printerHold_;
    const text::TextBuffer* text_ = nullptr; // the buffer the text was read into
    // Last: their path buffers are touched only as far as their paths go.
    DosFiles files_;
    PrinterPort printer_;
};

} // namespace terminal
