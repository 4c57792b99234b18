// The PC services in a web page: the emulated video handed to the page to draw
// whenever the reader waits, keys from the page's keyboard events, the text
// fetched from the page's folder, print jobs handed to the browser, and the
// local clock. Every wait yields to the browser.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"
#include "hosts/web/fetched_text.h"
#include "hosts/web/print_job.h"
#include "pc/emulated_pc.h"

namespace web {

// What the page does with a keydown event.
enum class KeyUse : int {
    NotAKey = 0,           // the browser's alone (Shift, Caps Lock, ...)
    Taken = 1,             // a key for the reader; the browser's meaning suppressed
    TakenBrowserKeeps = 2, // a key for the reader that keeps its browser meaning (F5)
};

class WebPc final : public pc::EmulatedPc {
  public:
    WebPc() : EmulatedPc(false) {} // the page draws a colour adapter

    // A keydown from the page, as KeyboardEvent.code and .key.
    KeyUse pressKey(std::string_view code, std::string_view key, bool shift);

    // Reads the text's name from the page's query string, before the reader
    // runs: the banner then names it, and a modern text it names is prepared
    // unless the copy is scrambled (its texts are its distributor's).
    void takeRequestedName(config::ReaderConfig& config);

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

    // Hands the screen to the page when it changed, and sounds new beeps.
    void present();
    // Lets the browser run for `ms` milliseconds (0: one turn of its event loop).
    void yieldFor(int ms);
    void handOverFinishedJob();

    std::array<uint8_t, platform::screenRows * platform::screenColumns * 2> shownCells_{};
    bool shownOnce_ = false;
    uint32_t shownGeneration_ = 0;
    uint32_t beepsSounded_ = 0;
    double lastYieldMs_ = 0;
    KeyBuffer keys_;

    PrintJob job_;
    // keyWaiting() said yes, so the next key read is the print job's Esc watch.
    bool watchingForEsc_ = false;
    // The printer refused a byte, so key reads are the not-ready prompt's.
    bool atPrinterPrompt_ = false;

    // The query string's name: nothing when it names none; an empty name
    // when it can't be read (too long), which no file has.
    std::optional<std::string> requestedName_;
    bool prepareRequested_ = false;
    bool textOpen_ = false;
    FetchedText text_;
    std::size_t textPosition_ = 0;
};

} // namespace web
