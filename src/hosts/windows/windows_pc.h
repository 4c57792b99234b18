// The PC services in the Windows console: the emulated video shown through
// the console's cells whenever the reader waits, keys from the console's key
// events, the text beside the program (or the command line's FILE), the
// printer READER_PRINTER names, and the system's tick count as the clock.
#pragma once

#include <array>
#include <cstddef>

#include "hosts/windows/files/windows_files.h"
#include "hosts/windows/printer/windows_printer.h"
#include "hosts/windows/screen/console_screen.h"
#include "pc/emulated_pc.h"

namespace windows {

class WindowsPc final : public pc::EmulatedPc {
  public:
    WindowsPc();

    bool usable() const { return screen_.usable(); }
    void showFile(const wchar_t* path, bool prepare) { files_.openInstead(path, prepare); }
    // For the console control handler, on another thread.
    void abandon() { screen_.abandon(); }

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
    // The BIOS keyboard buffer: 15 keys; a key pressed when it is full is lost.
    class KeyBuffer {
      public:
        bool empty() const { return count_ == 0; }
        void push(platform::Key key);
        platform::Key pop();

      private:
        std::array<platform::Key, 15> keys_{};
        std::size_t first_ = 0;
        std::size_t count_ = 0;
    };

    // Takes the console's waiting input events into the key buffer; with
    // `wait`, waits for at least one event first.
    void takeInput(bool wait);

    ConsoleScreen screen_;
    KeyBuffer keys_;
    WindowsFiles files_;
    WindowsPrinter printer_;
    // keyWaiting() said yes, so the next key read is the print job's Esc watch.
    bool watchingForEsc_ = false;
    const text::TextBuffer* text_ = nullptr; // the buffer the text was read into
    // The printer refused a byte, so key reads are the not-ready prompt's.
    bool atPrinterPrompt_ = false;
};

} // namespace windows
