// Every wait of the reader (a key read, a key check, the clock, the printer)
// passes through here, so that is where the terminal is brought up to date
// and where signals are acted on, outside their handlers.
#include "hosts/terminal/terminal_pc.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "core/text/text_buffer.h"
#include "hosts/terminal/support/message.h"
#include "preparation/utf8.h"

namespace terminal {
namespace {

// The banner's settle delay polls the clock; each reading waits this long so
// the poll does not spin the processor.
constexpr int clockPollMs = 10;

} // namespace

TerminalPc::TerminalPc(bool monochromeRequested)
    : EmulatedPc(false), screen_(monochromeRequested),
      input_(STDIN_FILENO, escapeDelayFromEnvironment()), printer_(PrinterPort::fromEnvironment()) {
    // The adapter is the one the terminal's colours allow, which the screen
    // knows only once it has read the terminal's capabilities.
    video() = pc::PcVideo(screen_.monochrome());
}

TerminalPc::~TerminalPc() {
    screen_.abandon();
}

// What became of the print commands is told as the reader goes, without
// waiting for those still at work.
void TerminalPc::endBySignal(int signal) {
    screen_.abandon();
    printer_.close();
    Message notice(stderr);
    const bool refused = printer_.addOwnTerminalNotice(notice);
    if (printer_.addCommandNotice(notice) || refused) {
        notice.send();
    }
    terminal::endBySignal(signal);
}

void TerminalPc::serviceWait() {
    drainWake();
    if (const int signal = takeTerminateSignal()) {
        endBySignal(signal);
    }
    if (takeResize()) {
        screen_.resized();
    }
    if (takeRepaint()) {
        screen_.repaint();
    }
    screen_.show(video());
}

// The printer is held for the whole job and let go when the key loop next
// waits for a command key, so it is never held between jobs.
platform::Key TerminalPc::readKey() {
    if (printerHold_.readLetsPrinterGo()) {
        printer_.close();
    }
    for (;;) {
        serviceWait();
        if (input_.hasKey()) {
            const platform::Key key = input_.popKey();
            printerHold_.keyRead(key);
            return key;
        }
        if (!input_.pump(-1)) {
            endBySignal(SIGHUP); // the terminal has gone
        }
    }
}

bool TerminalPc::keyWaiting() {
    serviceWait();
    if (!input_.hasKey() && !input_.pump(0)) {
        endBySignal(SIGHUP);
    }
    printerHold_.keyChecked(input_.hasKey());
    return input_.hasKey();
}

uint8_t TerminalPc::printChar(uint8_t character) {
    serviceWait();
    const uint8_t status = printer_.print(character);
    printerHold_.printed(status);
    serviceWait();
    return status;
}

bool TerminalPc::openFile(const char* name, platform::FileHandle& handle) {
    return files_.open(name, handle);
}

bool TerminalPc::readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                          uint16_t& bytesRead) {
    text_ = &into;
    return files_.read(handle, into.hostBytes(), count, bytesRead);
}

void TerminalPc::closeFile(platform::FileHandle handle) {
    files_.close(handle);
}

uint8_t TerminalPc::getSeconds() {
    serviceWait();
    pollfd wake{wakeDescriptor(), POLLIN, 0};
    poll(&wake, wakeDescriptor() >= 0 ? 1 : 0, clockPollMs);
    serviceWait();
    // The clock's seconds: every time zone in use today is a whole number of
    // minutes from UTC, so they are UTC's, and no time zone file need be read.
    const std::time_t now = std::time(nullptr);
    return static_cast<uint8_t>(now % 60);
}

namespace {

// What the configured copy's own text, shown as stored, looks like when it
// was never prepared: UTF-8 (characters of two or more bytes and no byte
// that is no UTF-8) or UTF-16 (00h bytes among its characters); null for a
// text that looks prepared.
const char* unpreparedLook(const text::TextBuffer& text) {
    const uint16_t end = text.textEnd();
    std::size_t characters = 0;
    std::size_t malformed = 0;
    std::size_t nulls = 0;
    for (uint32_t at = 0; at < end;) {
        const uint8_t byte = text.at(static_cast<uint16_t>(at));
        nulls += byte == 0 ? 1u : 0u;
        if (byte < 0x80) {
            ++at;
            continue;
        }
        uint8_t bytes[4] = {};
        std::size_t size = 0;
        for (; size < sizeof bytes && at + size < end; ++size) {
            bytes[size] = text.at(static_cast<uint16_t>(at + size));
        }
        const preparation::Utf8Step step = preparation::decodeUtf8(bytes, size, 0);
        characters += step.valid ? 1u : 0u;
        malformed += step.valid ? 0u : 1u;
        at += static_cast<uint32_t>(step.length);
    }
    if (end > 0 && nulls * 8 > end) {
        return "UTF-16";
    }
    return characters >= 2 && malformed == 0 ? "UTF-8" : nullptr;
}

} // namespace

// A text cut at the read's limit is told once the terminal is the shell's
// again, and so is a print job whose command failed after taking it: the
// commands still at work get the printer's time-out to end first.
void TerminalPc::terminate(uint8_t exitCode) {
    printer_.close();
    screen_.finish(video());
    Message notice(stderr);
    if (files_.addCutNotice(notice, text_ != nullptr ? text_->textEnd() : 0)) {
        notice.add('\n').send();
    }
    if (files_.addEncodingNotice(notice)) {
        notice.add('\n').send();
    }
    const char* look =
        text_ != nullptr && !files_.readsGivenFile() ? unpreparedLook(*text_) : nullptr;
    if (look != nullptr) {
        notice.add("reader: the text looks like ").add(look);
        notice.add(" that was never prepared, and was shown as stored, each character of two or "
                   "more bytes as as many glyphs; reader-config prepare makes it right");
        notice.add('\n').send();
    }
    const bool waited = printer_.awaitCommands();
    const bool refused = printer_.addOwnTerminalNotice(notice);
    if (printer_.addCommandNotice(notice) || refused) {
        notice.send();
    }
    // A signal that cut the wait short still ends the reader as it would.
    if (const int signal = waited ? 0 : takeTerminateSignal()) {
        terminal::endBySignal(signal);
    }
    std::exit(exitCode);
}

} // namespace terminal
