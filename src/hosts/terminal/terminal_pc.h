// The PC services in a Linux terminal: the emulated video shown through
// the renderer whenever the reader waits, keys from the terminal, DOS files from the
// current folder, the printer port and the local clock.
#pragma once

#include <string_view>

#include "hosts/terminal/files/dos_files.h"
#include "hosts/terminal/printer/printer_hold.h"
#include "hosts/terminal/printer/printer_port.h"
#include "hosts/terminal/terminal_screen.h"
#include "hosts/terminal/tty/terminal_input.h"
#include "pc/emulated_pc.h"

namespace terminal {

class TerminalPc final : public pc::EmulatedPc {
  public:
    explicit TerminalPc(bool monochromeRequested);
    ~TerminalPc();

    // Shows `linuxPath` (the command line's FILE, which lasts as long as the
    // program) in place of the configured file; prepared, when it is a modern
    // text and `prepare` (the copy has no scrambling key).
    void showFile(std::string_view linuxPath, bool prepare) {
        files_.openInstead(linuxPath, prepare);
    }

    platform::Key readKey() override;
    bool keyWaiting() override;
    uint8_t printChar(uint8_t character) override;
    bool openFile(const char* name, platform::FileHandle& handle) override;
    bool readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                  uint16_t& bytesRead) override;
    void closeFile(platform::FileHandle handle) override;
    uint8_t getSeconds() override;
    [[noreturn]] void terminate(uint8_t exitCode) override;

  private:
    // Acts on signals and resizes, then brings the terminal up to date.
    void serviceWait();
    [[noreturn]] void endBySignal(int signal);

    TerminalScreen screen_;
    TerminalInput input_;
    PrinterHold printerHold_;
    const text::TextBuffer* text_ = nullptr; // the buffer the text was read into
    // Last: their path buffers are touched only as far as their paths go.
    DosFiles files_;
    PrinterPort printer_;
};

} // namespace terminal
