// Fuzzes the whole reader on the test fake: the input chooses the text file, the
// configuration block, the keys, the printer's answers and the clock. A second
// run of the same script, command by command, checks every key read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/print/printing.h"
#include "core/reader/reader.h"
#include "core/screen/layout.h"
#include "core/screen/screen_grid.h"
#include "core/screen/text_window.h"
#include "core/text/line_navigation.h"
#include "core/text/text_loader.h"
#include "core/viewer/commands.h"
#include "fuzz_input.h"
#include "support/fake_pc.h"

namespace {

using pc::Cell;
using pc::PcVideo;

constexpr std::size_t maxFileBytes = 70000;
constexpr std::size_t maxKeys = 128;
constexpr std::size_t maxPrintKeys = 4; // each may send the whole 64 KiB text
constexpr std::size_t maxPrinterStatuses = 32;
constexpr uint8_t parkRow = 22;
constexpr uint8_t parkColumn = 3;
constexpr uint8_t scanF9 = 0x43;
constexpr uint8_t scanF10 = 0x44;
constexpr uint8_t scanEsc = 0x01;

// Every byte the buffer holds beyond the text is this value, and the text is
// made so that it never holds it. The checks redraw and print from a shadow
// copy of the text with another value beyond it, so a window or print job that
// used a byte from outside the text differs from theirs.
constexpr uint8_t outsideMarker = 0xFF;

// The keys a selector picks from: the table's keys, Enter both ways, keys no
// entry holds, and the two halves of Esc apart (the loop looks at the scan
// code, printing at the character code).
constexpr std::array<platform::Key, 18> pressable{{
    fake::keyPgDn,
    fake::keyPgUp,
    fake::keyDown,
    fake::keyUp,
    fake::keyLeft,
    fake::keyRight,
    fake::keyHome,
    fake::keyEnd,
    fake::keyF9,
    fake::keyF10,
    fake::keyEsc,
    fake::keyEnter,
    fake::keyPadEnter,
    fake::keyA,
    platform::Key{0x00, 0x00},
    platform::Key{0x52, 0x00},
    platform::Key{0x01, 0x00},
    platform::Key{0x00, 0x1B},
}};

enum class FileState : uint8_t { Present, Missing, ReadFails };

struct Scenario {
    bool monochrome = false;
    FileState file = FileState::Present;
    config::ReaderConfig config{};
    std::vector<uint8_t> fileBytes;
    std::vector<uint8_t> clock;
    std::vector<uint8_t> printerStatuses;
    std::vector<fake::ScriptedKey> keys;
};

// Input layout: a flags byte (bit 0 monochrome, bits 1-2 the file's state,
// bit 3 tiled file, bits 4-7 the number of clock readings), the 105-byte block,
// the clock readings, a count and the printer statuses, a count and the keys
// (3 bytes each), then the file: as it stands, or a length in 3 bytes and a
// pattern repeated to that length, so that small inputs make large files.
fake::ScriptedKey decodeKey(fuzz::InputBytes& in) {
    const uint8_t selector = in.byte();
    const uint8_t second = in.byte();
    const uint8_t third = in.byte();
    if ((selector & 0x80) != 0) {
        return {platform::Key{second, third}, 0};
    }
    const std::size_t after =
        (selector & 0x40) != 0 ? static_cast<std::size_t>(second | third << 8) : 0;
    return {pressable[selector % pressable.size()], after};
}

bool isPrintKey(const platform::Key& key) {
    return key.scan == scanF9 || key.scan == scanF10;
}

std::vector<fake::ScriptedKey> decodeKeys(fuzz::InputBytes& in) {
    const std::size_t count = std::min<std::size_t>(in.byte(), maxKeys);
    std::vector<fake::ScriptedKey> keys;
    std::size_t printKeys = 0;
    for (std::size_t i = 0; i < count; ++i) {
        fake::ScriptedKey key = decodeKey(in);
        if (isPrintKey(key.key) && ++printKeys > maxPrintKeys) {
            key.key.scan = 0x00;
        }
        keys.push_back(key);
    }
    // The last key ends the run: the fake answers Esc too once the script is
    // used up, but an explicit one keeps keysRanOut for real overruns.
    keys.push_back({fake::keyEsc, 0});
    return keys;
}

std::vector<uint8_t> decodeText(fuzz::InputBytes& in, bool tiled) {
    if (!tiled) {
        return in.rest(maxFileBytes);
    }
    const uint8_t low = in.byte();
    const uint8_t middle = in.byte();
    const uint8_t high = in.byte();
    const std::size_t length =
        static_cast<std::size_t>(low | middle << 8 | high << 16) % (maxFileBytes + 1);
    std::vector<uint8_t> pattern = in.rest(maxFileBytes);
    if (pattern.empty()) {
        pattern.push_back(text::lineFeed);
    }
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = pattern[i % pattern.size()];
    }
    return bytes;
}

// The input chose the text as the reader sees it after descrambling. Bytes read
// after the last line feed lie outside the text, so they become the marker, and
// no text byte may turn into the marker under the mask. Then the file is
// scrambled so that the loader's descrambling gives that text back.
void prepareFile(std::vector<uint8_t>& bytes, const config::ReaderConfig& config) {
    const std::size_t readLength = std::min<std::size_t>(bytes.size(), text::maxTextBytes);
    std::size_t textLength = readLength;
    while (textLength > 0 && bytes[textLength - 1] != text::lineFeed) {
        --textLength;
    }
    for (std::size_t i = 0; i < readLength; ++i) {
        if (i >= textLength) {
            bytes[i] = outsideMarker;
        } else if ((bytes[i] & config.textMask) == outsideMarker) {
            bytes[i] = static_cast<uint8_t>(outsideMarker - 1);
        }
    }
    if (config.scrambleKey() == 0) {
        return;
    }
    const uint16_t subtrahend = text::scrambleSubtrahend(config.scrambleKey());
    for (std::size_t i = 0; i + 1 < readLength; i += 2) {
        const auto word = static_cast<uint16_t>((bytes[i] | bytes[i + 1] << 8) + subtrahend);
        bytes[i] = static_cast<uint8_t>(word & 0xFF);
        bytes[i + 1] = static_cast<uint8_t>(word >> 8);
    }
}

Scenario decode(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes in(data, size);
    Scenario s;
    const uint8_t flags = in.byte();
    s.monochrome = (flags & 0x01) != 0;
    const auto fileBits = static_cast<uint8_t>((flags >> 1) & 0x03);
    s.file = fileBits == 2   ? FileState::Missing
             : fileBits == 3 ? FileState::ReadFails
                             : FileState::Present;
    auto* block = reinterpret_cast<uint8_t*>(&s.config);
    for (std::size_t i = 0; i < config::configBlockSize; ++i) {
        block[i] = in.byte();
    }
    for (unsigned i = 0; i < (flags >> 4); ++i) {
        s.clock.push_back(static_cast<uint8_t>(in.byte() % 60));
    }
    const std::size_t statuses = in.byte() % (maxPrinterStatuses + 1);
    for (std::size_t i = 0; i < statuses; ++i) {
        s.printerStatuses.push_back(in.byte());
    }
    s.keys = decodeKeys(in);
    s.fileBytes = decodeText(in, (flags & 0x08) != 0);
    prepareFile(s.fileBytes, s.config);
    return s;
}

std::string configuredName(const config::ReaderConfig& config) {
    return std::string(reinterpret_cast<const char*>(config.fileName),
                       config::fileNameLength(config));
}

// The fake with a hook on every key read, the last key it handed out, and a
// read of an empty file that skips the fake's memcpy from an empty vector's
// null data() (undefined even for zero bytes; UBSan stops on it).
class ScriptedPc : public fake::FakePc {
  public:
    struct ReadHook {
        virtual void beforeRead() = 0;

      protected:
        ~ReadHook() = default;
    };

    ScriptedPc(const Scenario& s, ReadHook& hook) : FakePc(s.monochrome), hook_(hook) {
        emptyFile_ = s.fileBytes.empty() && s.file == FileState::Present;
        if (s.file != FileState::Missing) {
            addFile(configuredName(s.config), s.fileBytes, s.file == FileState::ReadFails);
        }
        keys.assign(s.keys.begin(), s.keys.end());
        printerStatuses.assign(s.printerStatuses.begin(), s.printerStatuses.end());
        clock.assign(s.clock.begin(), s.clock.end());
    }

    platform::Key readKey() override {
        hook_.beforeRead();
        lastKey = FakePc::readKey();
        return lastKey;
    }

    bool readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                  uint16_t& bytesRead) override {
        if (emptyFile_) {
            ++reads;
            bytesRead = 0;
            return true;
        }
        return FakePc::readFile(handle, count, into, bytesRead);
    }

    platform::Key lastKey{};

  private:
    ReadHook& hook_;
    bool emptyFile_ = false;
};

// Everything a key read can tell apart: cells, cursor, printer and beeps.
struct Snapshot {
    PcVideo video;
    uint8_t cursorRow;
    uint8_t cursorColumn;
    std::size_t printed;
    std::size_t printAttempts;
    uint32_t beeps;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshotOf(const fake::FakePc& pc) {
    return {pc.video,          pc.video.cursorRow(), pc.video.cursorColumn(),
            pc.printed.size(), pc.printAttempts,     pc.beeps()};
}

// The bytes a print job owes the printer: two spaces, then the range with two
// more after every carriage return.
std::vector<uint8_t> printStream(const text::TextBuffer& buffer, uint16_t from, uint16_t to) {
    std::vector<uint8_t> stream{' ', ' '};
    for (uint16_t offset = from; offset < to; ++offset) {
        const uint8_t byte = buffer.at(offset);
        stream.push_back(byte);
        if (byte == text::carriageReturn) {
            stream.insert(stream.end(), {' ', ' '});
        }
    }
    return stream;
}

constexpr std::size_t bufferBytes = 65536;

text::TextBuffer& freshBuffer(std::unique_ptr<text::TextBuffer>& buffer, uint8_t filler) {
    if (!buffer) {
        buffer = std::make_unique<text::TextBuffer>();
    }
    std::memset(buffer->hostBytes(), filler, bufferBytes);
    buffer->setTextEnd(0);
    return *buffer;
}

std::unique_ptr<text::TextBuffer> steppedBuffer;
std::unique_ptr<text::TextBuffer> wholeBuffer;
std::unique_ptr<text::TextBuffer> shadowBuffer;

// The loaded text with another byte everywhere outside it: a redraw or print
// stream made from it differs from the reader's as soon as the reader uses a
// byte from outside the text.
text::TextBuffer& shadowOf(text::TextBuffer& loaded) {
    text::TextBuffer& shadow = freshBuffer(shadowBuffer, static_cast<uint8_t>(outsideMarker - 1));
    std::memcpy(shadow.hostBytes(), loaded.hostBytes(), loaded.textEnd());
    shadow.setTextEnd(loaded.textEnd());
    return shadow;
}

// The reader's top-level sequence with the key loop spelled out, so that the
// view state is in reach: the invariants after every command, the window
// against a fresh redraw, the rest of the screen, and each print job's bytes.
class SteppedRun final : public ScriptedPc::ReadHook {
  public:
    SteppedRun(const Scenario& s, text::TextBuffer& buffer)
        : pc(s, *this), config(s.config), buffer_(buffer), reference_(s.monochrome) {
        snapshots.reserve(s.keys.size() + 3);
    }

    void run() {
        reader::initDisplay(pc, config);
        reader::showBanner(pc, config);
        if (text::loadText(pc, config, buffer_)) {
            loaded = true;
            screen::drawLayout(pc, config);
            pc.setCursor(parkRow, parkColumn);
            afterLayout_ = pc.video;
            shadow_ = &shadowOf(buffer_);
            keyLoop();
            fuzz::require(
                std::memcmp(buffer_.hostBytes(), shadow_->hostBytes(), buffer_.textEnd()) == 0,
                "a command changed the text");
        }
        reader::shutdown(pc);
    }

    void beforeRead() override {
        fuzz::require(loopRead_ || inPrintJob_, "a key was read outside the key loop and printing");
        // The invariants depend on the view alone: checked once per view reached.
        if (loopRead_ && !(checkedView_ && *checkedView_ == context_.view)) {
            checkView();
            checkedView_ = context_.view;
        }
        checkScreen();
        snapshots.push_back(snapshotOf(pc));
    }

    ScriptedPc pc;
    config::ReaderConfig config;
    bool loaded = false;
    std::vector<Snapshot> snapshots; // one per key read

  private:
    void keyLoop() {
        context_.view.top = 0;
        context_.view.bottom = 0;
        fuzz::require(viewer::PageDown(context_) == viewer::CommandResult::Continue, "first page");
        for (;;) {
            loopRead_ = true;
            const platform::Key key = pc.readKey();
            loopRead_ = false;
            const viewer::Command command = viewer::findCommand(key.scan);
            if (command == nullptr) {
                continue;
            }
            if (runCommand(key, command) == viewer::CommandResult::Exit) {
                return;
            }
        }
    }

    viewer::CommandResult runCommand(const platform::Key& key, viewer::Command command) {
        const screen::ViewState before = context_.view;
        if (!isPrintKey(key)) {
            const viewer::CommandResult result = command(context_);
            fuzz::require(result == (key.scan == scanEsc ? viewer::CommandResult::Exit
                                                         : viewer::CommandResult::Continue),
                          "a navigation command's result");
            return result;
        }
        const uint16_t from = key.scan == scanF9 ? before.top : 0;
        const uint16_t to = key.scan == scanF9 ? before.bottom : buffer_.textEnd();
        startJob();
        const viewer::CommandResult result = command(context_);
        inPrintJob_ = false;
        if (result == viewer::CommandResult::PrintAbort) {
            screen::showKeyHelp(pc);
        }
        fuzz::require(result != viewer::CommandResult::Exit, "a print command ended the reader");
        fuzz::require(context_.view == before, "printing moved the view");
        checkJob(printStream(*shadow_, from, to), result == viewer::CommandResult::PrintAbort);
        return result;
    }

    void startJob() {
        inPrintJob_ = true;
        jobPrinted_ = pc.printed.size();
        jobAttempts_ = pc.printAttempts;
        jobBeeps_ = pc.beeps();
    }

    std::size_t failedAttempts() const {
        return (pc.printAttempts - jobAttempts_) - (pc.printed.size() - jobPrinted_);
    }

    // The printer got the range's bytes with their margins, all of them or,
    // after an Esc, a beginning of them; every failed attempt beeped once.
    void checkJob(const std::vector<uint8_t>& expected, bool aborted) {
        const std::vector<uint8_t> sent(
            pc.printed.begin() + static_cast<std::ptrdiff_t>(jobPrinted_), pc.printed.end());
        if (aborted) {
            fuzz::require(pc.lastKey.character == print::escapeCharacter, "abort without Esc");
            fuzz::require(sent.size() < expected.size(), "an aborted job sent everything");
            fuzz::require(std::equal(sent.begin(), sent.end(), expected.begin()),
                          "an aborted job sent other bytes than the range's");
        } else {
            fuzz::require(sent == expected, "a print job sent other bytes than the range's");
        }
        fuzz::require(pc.beeps() - jobBeeps_ == failedAttempts(), "one beep per failed attempt");
    }

    void checkView() const {
        const screen::ViewState& view = context_.view;
        fuzz::require(view.bottom == text::advancePage(buffer_, view.top),
                      "bottom is advancePage(top)");
        fuzz::require(view.startColumn >= screen::firstTextColumn &&
                          view.startColumn <= screen::lastStartColumn,
                      "startColumn within 4..76");
        fuzz::require(view.skipCount >= 1 && view.skipCount <= screen::maxSkipCount,
                      "skipCount within 1..77");
        fuzz::require(view.startColumn == screen::firstTextColumn || view.skipCount == 1,
                      "startColumn above 4 only while skipCount is 1");
    }

    using ShowStatus = void (*)(platform::PcServices&);

    ShowStatus expectedStatus() const {
        if (loopRead_) {
            return screen::showKeyHelp;
        }
        // After the first failed attempt the prompt stays until the job ends.
        return failedAttempts() > 0 ? screen::showPrinterNotReady : screen::showPrinting;
    }

    // The screen as it must be: the frame as the layout left it, the window as
    // a fresh redraw from top draws it from the shadow text, and the status row
    // the moment wants. The cursor stays parked, and no cell outside the grid
    // was named.
    void checkScreen() {
        fuzz::require(pc.video.outOfGridAccesses() == 0, "a cell outside the 80x25 grid");
        fuzz::require(pc.video.cursorRow() == parkRow && pc.video.cursorColumn() == parkColumn,
                      "the cursor left its parking place");
        if (!(redrawnView_ && *redrawnView_ == context_.view)) {
            reference_.video = afterLayout_;
            screen::ViewContext reference{reference_, config, *shadow_, context_.view};
            screen::redrawPage(reference);
            redrawn_ = reference_.video;
            redrawnView_ = context_.view;
        }
        reference_.video = redrawn_;
        expectedStatus()(reference_);
        if (!(pc.video == reference_.video)) {
            fuzz::require(windowMatches(), "the window differs from a redraw from top");
            fuzz::fail("the frame or the status row differs");
        }
    }

    bool windowMatches() const {
        for (uint8_t row = screen::regionTop; row <= screen::regionBottom; ++row) {
            for (uint8_t column = screen::regionLeft; column <= screen::regionRight; ++column) {
                if (!(pc.video.cell(row, column) == reference_.video.cell(row, column))) {
                    return false;
                }
            }
        }
        return true;
    }

    text::TextBuffer& buffer_;
    text::TextBuffer* shadow_ = nullptr;
    screen::ViewContext context_{pc, config, buffer_};
    fake::FakePc reference_;
    PcVideo afterLayout_;
    PcVideo redrawn_; // the layout with the window redrawn for redrawnView_
    std::optional<screen::ViewState> redrawnView_;
    std::optional<screen::ViewState> checkedView_; // the last view the invariants held for
    bool loopRead_ = false;
    bool inPrintJob_ = false;
    std::size_t jobPrinted_ = 0;
    std::size_t jobAttempts_ = 0;
    uint32_t jobBeeps_ = 0;
};

// reader::runReader itself, checked at every key read against the stepped run:
// the same screen, cursor, printer and beeps at the same moment.
class WholeRun final : public ScriptedPc::ReadHook {
  public:
    WholeRun(const Scenario& s, const std::vector<Snapshot>& expected)
        : pc(s, *this), config(s.config), expected_(expected) {}

    void beforeRead() override {
        fuzz::require(pc.video.outOfGridAccesses() == 0, "a cell outside the 80x25 grid");
        fuzz::require(reads_ < expected_.size(), "the reader read more keys than the stepped run");
        fuzz::require(snapshotOf(pc) == expected_[reads_],
                      "the reader's screen or printer differs");
        ++reads_;
    }

    std::size_t reads() const { return reads_; }

    ScriptedPc pc;
    config::ReaderConfig config;

  private:
    const std::vector<Snapshot>& expected_;
    std::size_t reads_ = 0;
};

void checkEnd(const Scenario& s, const SteppedRun& stepped, const WholeRun& whole) {
    const fake::FakePc& pc = whole.pc;
    fuzz::require(whole.reads() == stepped.snapshots.size(), "the reader read fewer keys");
    fuzz::require(pc.exitCode == std::optional<uint8_t>{0}, "exit code 0");
    fuzz::require(pc.callsAfterTerminate == 0, "a service called after terminate");
    fuzz::require(pc.video.outOfGridAccesses() == 0, "a cell outside the 80x25 grid");
    fuzz::require(pc.video == stepped.pc.video, "the last screen differs from the stepped run");
    fuzz::require(pc.printed == stepped.pc.printed, "the printer got other bytes");
    fuzz::require(pc.video.cursorRow() == 23 && pc.video.cursorColumn() == 0,
                  "cursor after shutdown");
    fuzz::require(std::memcmp(&whole.config, &stepped.config, config::configBlockSize) == 0,
                  "the block after the run");
    // Once the script is used up every wait ends on the fake's Esc: one at a
    // printer prompt, one in the key loop.
    fuzz::require(pc.keyReads <= s.keys.size() + 2, "the reader kept reading keys");
    if (!stepped.loaded) {
        fuzz::require(pc.keyReads == 0 && pc.printAttempts == 0, "keys or printing without a text");
    }
    std::size_t printedMarkers = 0;
    for (const uint8_t byte : pc.printed) {
        printedMarkers += byte == outsideMarker ? 1 : 0;
    }
    fuzz::require(printedMarkers == 0, "a byte from outside the text printed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Scenario s = decode(data, size);
    SteppedRun stepped(s, freshBuffer(steppedBuffer, outsideMarker));
    stepped.run();
    WholeRun whole(s, stepped.snapshots);
    text::TextBuffer& buffer = freshBuffer(wholeBuffer, outsideMarker);
    reader::runReader(whole.pc, whole.config, buffer);
    checkEnd(s, stepped, whole);
    fuzz::require(std::memcmp(buffer.hostBytes(), steppedBuffer->hostBytes(), bufferBytes) == 0 &&
                      buffer.textEnd() == steppedBuffer->textEnd(),
                  "the text buffer differs from the stepped run");
    return 0;
}
