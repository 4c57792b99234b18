// Every wait of the reader (a key read, a key check, the clock, the printer)
// passes through here, so that is where the console is brought up to date.
// A print job ends when the reader next waits for a command key, not for the
// job's Esc watch or the not-ready prompt.
#include "hosts/windows/windows_pc.h"

#include "core/text/text_buffer.h"
#include "hosts/windows/keys/console_keys.h"

namespace windows {
namespace {

// The banner's settle delay polls the clock; each reading waits this long so
// the poll does not spin the processor.
constexpr DWORD clockPollMs = 10;
constexpr uint8_t escCharacter = 0x1B;
constexpr uint8_t enterCharacter = 0x0D;

KeyEvent keyEventOf(const KEY_EVENT_RECORD& record) {
    KeyEvent event;
    event.down = record.bKeyDown != 0;
    event.virtualKey = record.wVirtualKeyCode;
    event.scanCode = record.wVirtualScanCode;
    event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
    event.controlState = record.dwControlKeyState;
    return event;
}

static_assert(state::enhanced == ENHANCED_KEY && state::numLock == NUMLOCK_ON &&
              state::shift == SHIFT_PRESSED && state::leftCtrl == LEFT_CTRL_PRESSED &&
              state::rightAlt == RIGHT_ALT_PRESSED);
static_assert(vk::escape == VK_ESCAPE && vk::pageDown == VK_NEXT && vk::f1 == VK_F1 &&
              vk::numpad0 == VK_NUMPAD0 && vk::clear == VK_CLEAR);

} // namespace

void WindowsPc::KeyBuffer::push(platform::Key key) {
    if (count_ < keys_.size()) {
        keys_[(first_ + count_++) % keys_.size()] = key;
    }
}

platform::Key WindowsPc::KeyBuffer::pop() {
    const platform::Key key = keys_[first_];
    first_ = (first_ + 1) % keys_.size();
    --count_;
    return key;
}

WindowsPc::WindowsPc() : EmulatedPc(false) {} // the console shows colours

void WindowsPc::takeInput(bool wait) {
    const HANDLE input = screen_.input();
    DWORD waiting = 0;
    while ((wait || (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0))) {
        INPUT_RECORD records[16];
        DWORD got = 0;
        if (!ReadConsoleInputW(input, records, 16, &got)) {
            terminate(1); // the console has gone
        }
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT) {
                continue; // a size change: the next show draws anew
            }
            const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
            if (const auto key = pcKeyFor(keyEventOf(record))) {
                // A held key repeats as the console counts it.
                for (WORD repeat = 0; repeat < (record.wRepeatCount > 0 ? record.wRepeatCount : 1);
                     ++repeat) {
                    keys_.push(*key);
                }
            }
        }
        wait = false;
    }
}

platform::Key WindowsPc::readKey() {
    const bool forPrintJob = watchingForEsc_ || atPrinterPrompt_;
    watchingForEsc_ = false;
    if (!forPrintJob) {
        printer_.close();
    }
    while (keys_.empty()) {
        screen_.show(video());
        takeInput(true);
    }
    const platform::Key key = keys_.pop();
    if (forPrintJob && key.character == escCharacter) {
        printer_.close();
        atPrinterPrompt_ = false;
    } else if (atPrinterPrompt_ && key.character == enterCharacter) {
        atPrinterPrompt_ = false;
    }
    return key;
}

bool WindowsPc::keyWaiting() {
    screen_.show(video());
    takeInput(false);
    watchingForEsc_ = !keys_.empty();
    return watchingForEsc_;
}

uint8_t WindowsPc::printChar(uint8_t character) {
    screen_.show(video());
    const uint8_t status = printer_.print(character);
    atPrinterPrompt_ = (status & platform::printerNotReadyMask) != 0;
    return status;
}

bool WindowsPc::openFile(const char* name, platform::FileHandle& handle) {
    return files_.open(name, handle);
}

bool WindowsPc::readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                         uint16_t& bytesRead) {
    text_ = &into;
    return files_.read(handle, into.hostBytes(), count, bytesRead);
}

void WindowsPc::closeFile(platform::FileHandle handle) {
    files_.close(handle);
}

// The seconds of the system's tick count: the settle delay counts their
// changes, and the tick count goes on evenly whatever the clock is set to.
uint8_t WindowsPc::getSeconds() {
    screen_.show(video());
    Sleep(clockPollMs);
    return static_cast<uint8_t>((GetTickCount64() / 1000) % 60);
}

// A text cut at the read's limit is told once the console is the shell's
// again: as UTF-16 to a console, as UTF-8 to a file or a pipe.
void WindowsPc::terminate(uint8_t exitCode) {
    printer_.close();
    screen_.finish(video());
    wchar_t notice[600];
    const std::size_t length =
        files_.writeCutNotice(notice, sizeof notice / sizeof notice[0] - 2,
                              text_ != nullptr ? text_->textEnd() : uint16_t{0});
    if (length > 0) {
        notice[length] = L'\r';
        notice[length + 1] = L'\n';
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(error, &mode)) {
            WriteConsoleW(error, notice, static_cast<DWORD>(length + 2), &written, nullptr);
        } else {
            char bytes[sizeof notice * 2];
            const int size = WideCharToMultiByte(CP_UTF8, 0, notice, static_cast<int>(length + 2),
                                                 bytes, sizeof bytes, nullptr, nullptr);
            if (size > 0) {
                WriteFile(error, bytes, static_cast<DWORD>(size), &written, nullptr);
            }
        }
    }
    ExitProcess(exitCode);
}

} // namespace windows
