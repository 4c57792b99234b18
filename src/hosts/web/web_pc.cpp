// The reader runs on the browser's one thread: each wait (a key read, a key
// check while printing, the clock polling of the banner's settle delay, the
// text's fetch) suspends it through Asyncify, and that is where the page is
// brought up to date.
#include "hosts/web/web_pc.h"

#include <algorithm>
#include <ctime>
#include <emscripten.h>
#include <string>
#include <vector>

#include "core/text/text_buffer.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_path.h"
#include "hosts/web/web_keys.h"

namespace web {
namespace {

// Printer status of a byte taken: not busy, selected.
constexpr uint8_t printerReady = 0x90;
constexpr platform::FileHandle textHandle = 5; // 0-4 are DOS's standard handles
constexpr uint8_t escCharacter = 0x1B;
constexpr uint8_t enterCharacter = 0x0D;
// The banner's settle delay polls the clock; each reading gives the browser
// this long, so the poll does not spin.
constexpr int clockPollMs = 10;
// While printing, the reader checks for a key before every byte; the browser
// gets a turn once a frame, so keys and redraws go on during a long job.
constexpr double frameMs = 16;
constexpr int requestedNameCapacity = 256;

} // namespace

void WebPc::KeyBuffer::push(platform::Key key) {
    if (count_ < keys_.size()) {
        keys_[(first_ + count_++) % keys_.size()] = key;
    }
}

platform::Key WebPc::KeyBuffer::pop() {
    const platform::Key key = keys_[first_];
    first_ = (first_ + 1) % keys_.size();
    --count_;
    return key;
}

KeyUse WebPc::pressKey(std::string_view code, std::string_view key, bool shift) {
    const auto mapped = keyForEvent(code, key, shift);
    if (!mapped) {
        return KeyUse::NotAKey;
    }
    keys_.push(mapped->key);
    return mapped->browserKeepsMeaning ? KeyUse::TakenBrowserKeeps : KeyUse::Taken;
}

void WebPc::present() {
    if (!shownOnce_ || video().generation() != shownGeneration_) {
        for (uint8_t row = 0; row < platform::screenRows; ++row) {
            for (uint8_t column = 0; column < platform::screenColumns; ++column) {
                const std::size_t at = (row * std::size_t{platform::screenColumns} + column) * 2;
                shownCells_[at] = video().cell(row, column).character;
                shownCells_[at + 1] = video().cell(row, column).attribute;
            }
        }
        shownOnce_ = true;
        shownGeneration_ = video().generation();
        page_draw(shownCells_.data(), video().cursorRow(), video().cursorColumn());
    }
    if (video().beeps() != beepsSounded_) {
        beepsSounded_ = video().beeps();
        page_beep();
    }
}

void WebPc::yieldFor(int ms) {
    present();
    emscripten_sleep(static_cast<unsigned>(ms));
    lastYieldMs_ = emscripten_get_now();
}

// A job ends when the reader next waits for a command key; one given up by
// Esc (during the job or at the not-ready prompt) is dropped unprinted.
void WebPc::handOverFinishedJob() {
    if (job_.empty()) {
        return;
    }
    const std::string text = job_.paperText();
    page_printJob(job_.bytes().data(), static_cast<int>(job_.bytes().size()), text.data(),
                  static_cast<int>(text.size()));
    job_.clear();
}

platform::Key WebPc::readKey() {
    const bool forPrintJob = watchingForEsc_ || atPrinterPrompt_;
    watchingForEsc_ = false;
    if (!forPrintJob) {
        handOverFinishedJob();
    }
    while (keys_.empty()) {
        present();
        page_waitForKey();
        lastYieldMs_ = emscripten_get_now();
    }
    const platform::Key key = keys_.pop();
    if (forPrintJob && key.character == escCharacter) {
        job_.clear();
        atPrinterPrompt_ = false;
    } else if (atPrinterPrompt_ && key.character == enterCharacter) {
        atPrinterPrompt_ = false;
    }
    return key;
}

bool WebPc::keyWaiting() {
    if (emscripten_get_now() - lastYieldMs_ >= frameMs) {
        yieldFor(0);
    }
    watchingForEsc_ = !keys_.empty();
    return watchingForEsc_;
}

uint8_t WebPc::printChar(uint8_t character) {
    if (page_printerOnLine() == 0) {
        atPrinterPrompt_ = true;
        return platform::printerIoError;
    }
    job_.add(character);
    return printerReady;
}

void WebPc::takeRequestedName(config::ReaderConfig& config) {
    char requested[requestedNameCapacity] = {};
    const int length = page_requestedFile(requested, requestedNameCapacity);
    if (length == -1) {
        return;
    }
    requestedName_ =
        length >= 0 ? std::string(requested, static_cast<std::size_t>(length)) : std::string();
    setBannerName(config, *requestedName_);
    prepareRequested_ = config.scrambleKey() == 0;
}

// The query string's name, when there is one, is opened in place of the
// configured one; a name that could reach outside the page's folder fails to
// open, which gives the reader's own text file error.
bool WebPc::openFile(const char* name, platform::FileHandle& handle) {
    present();
    if (textOpen_) {
        return false;
    }
    const auto path = pagePathOf(requestedName_ ? std::string_view(*requestedName_) : name);
    if (!path) {
        page_refuseText();
        return false;
    }
    const bool prepare = requestedName_.has_value() && prepareRequested_;
    const int size = page_fetchText(path->c_str(), prepare ? 1 : 0);
    lastYieldMs_ = emscripten_get_now();
    if (size < 0) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    const bool cutShort = page_copyText(bytes.data()) != 0;
    text_.take(std::move(bytes), cutShort);
    if (text_.cut()) {
        page_textCut();
    }
    textOpen_ = true;
    textPosition_ = 0;
    handle = textHandle;
    return true;
}

bool WebPc::readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                     uint16_t& bytesRead) {
    if (!textOpen_ || handle != textHandle) {
        return false;
    }
    const std::size_t copied = text_.copy(textPosition_, count, into.hostBytes());
    textPosition_ += copied;
    bytesRead = static_cast<uint16_t>(copied);
    return true;
}

void WebPc::closeFile(platform::FileHandle handle) {
    if (textOpen_ && handle == textHandle) {
        textOpen_ = false;
        text_.clear();
    }
}

uint8_t WebPc::getSeconds() {
    yieldFor(clockPollMs);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint8_t>(std::clamp(local.tm_sec, 0, 59));
}

void WebPc::terminate(uint8_t) {
    present();
    page_ended();
    for (;;) {
        page_waitForever();
    }
}

} // namespace web
