// The scripted PC: every service does what the core relies on, and leaves a
// record for the tests.
#include "support/fake_pc.h"

#include <algorithm>

namespace fake {

// Plays the PC for the core from scripts a test fills in beforehand: keys, files, printer statuses
// and clock readings are used up as the core asks for them, and what it did is left in public
// counters and lists. Video calls pass on to the emulated PC. Each service first goes through
// noteCall(), so calls made after terminate() can be counted. Printing and keys are linked: the
// number of bytes printed decides when a scripted key becomes visible to keyWaiting().
FakePc::FakePc(bool monochrome) : EmulatedPc(monochrome) {}

void FakePc::addFile(const std::string& name, std::vector<uint8_t> bytes, bool readFails) {
    // Adding a name again replaces the earlier file.
    files_[name] = FakeFile{std::move(bytes), readFails};
}

void FakePc::addFile(const std::string& name, const std::string& bytes, bool readFails) {
    addFile(name, bytesOf(bytes), readFails);
}

void FakePc::pressKeys(std::initializer_list<platform::Key> list) {
    for (const platform::Key& key : list) {
        // A threshold of 0 makes the key visible to keyWaiting() as soon as it is first in the
        // queue.
        keys.push_back(ScriptedKey{key, 0});
    }
}

// A threshold that is never reached hides the key from keyWaiting() only; readKey() still hands it
// out.
void FakePc::pressKeyAfterPrinted(platform::Key key, std::size_t printedBytes) {
    keys.push_back(ScriptedKey{key, printedBytes});
}

void FakePc::noteCall() {
    // terminate() calls this before it sets exitCode, so the first terminate() isn't counted but a
    // second one is.
    if (exitCode) {
        ++callsAfterTerminate;
    }
}

uint16_t FakePc::equipmentList() {
    noteCall();
    return EmulatedPc::equipmentList();
}

void FakePc::setVideoMode(uint8_t mode) {
    noteCall();
    EmulatedPc::setVideoMode(mode);
}

void FakePc::setCursor(uint8_t row, uint8_t column) {
    noteCall();
    EmulatedPc::setCursor(row, column);
}

void FakePc::scrollWindow(platform::ScrollDirection direction, uint8_t count, uint8_t fill,
                          uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    noteCall();
    EmulatedPc::scrollWindow(direction, count, fill, top, left, bottom, right);
}

void FakePc::teletype(uint8_t character) {
    noteCall();
    EmulatedPc::teletype(character);
}

// A real BIOS read waits for ever; the fake answers Esc once the script is
// used up, and says so, so that a test can't hang.
platform::Key FakePc::readKey() {
    noteCall();
    ++keyReads;
    if (keys.empty()) {
        keysRanOut = true;
        return keyEsc;
    }
    // The threshold is ignored here: a blocking read takes the next key however little has been
    // printed.
    const platform::Key key = keys.front().key;
    keys.pop_front();
    return key;
}

bool FakePc::keyWaiting() {
    noteCall();
    // Only the front key counts, so a key behind it stays hidden even if its own threshold is met.
    // With afterPrinted 3, the key shows once the third byte is recorded.
    return !keys.empty() && keys.front().afterPrinted <= printed.size();
}

uint8_t FakePc::printChar(uint8_t character) {
    noteCall();
    ++printAttempts;
    uint8_t status = 0x90; // not busy, selected
    if (!printerStatuses.empty()) {
        status = printerStatuses.front();
        printerStatuses.pop_front();
    }
    // A byte refused by the printer counts as an attempt but never reaches `printed`, so it can't
    // bring a scripted key closer.
    if ((status & platform::printerNotReadyMask) == 0) {
        printed.push_back(character);
    }
    return status;
}

bool FakePc::openFile(const char* name, platform::FileHandle& handle) {
    noteCall();
    // Noted before the checks, so failed opens are listed too.
    opened.emplace_back(name);
    // One file can be open at a time; a second open fails until closeFile().
    if (files_.find(name) == files_.end() || openName_) {
        return false;
    }
    openName_ = name;
    handle = 5;
    return true;
}

bool FakePc::readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                      uint16_t& bytesRead) {
    noteCall();
    ++reads;
    if (!openName_ || handle != 5) {
        return false;
    }
    // at() finds the entry because openFile() only accepts names in files_, and none are removed.
    const FakeFile& file = files_.at(*openName_);
    if (file.readFails) {
        return false;
    }
    // No position is kept, so each read starts at the file's first byte. The result is at most
    // `count`, a 16-bit value, so the cast below loses nothing.
    const std::size_t n = std::min<std::size_t>(count, file.bytes.size());
    std::copy_n(file.bytes.begin(), n, into.hostBytes());
    bytesRead = static_cast<uint16_t>(n);
    return true;
}

void FakePc::closeFile(platform::FileHandle) {
    noteCall();
    ++closes;
    openName_.reset();
}

void FakePc::writeString(const char* text) {
    noteCall();
    EmulatedPc::writeString(text);
}

uint8_t FakePc::getSeconds() {
    noteCall();
    ++secondsReadings;
    if (!clock.empty()) {
        lastSecond_ = clock.front();
        clock.pop_front();
    } else {
        // Continues from the last reading, so a script ending in 58 is followed by 59 and then 0.
        // With no script the first reading is 1.
        lastSecond_ = static_cast<uint8_t>((lastSecond_ + 1) % 60);
    }
    return lastSecond_;
}

void FakePc::terminate(uint8_t code) {
    noteCall();
    // Unlike a real exit this returns to the caller, which is why later calls can be observed.
    exitCode = code;
}

void FakePc::selectVideoSegment(uint16_t segment) {
    noteCall();
    EmulatedPc::selectVideoSegment(segment);
}

void FakePc::storeCharacter(uint8_t row, uint8_t column, uint8_t character) {
    noteCall();
    EmulatedPc::storeCharacter(row, column, character);
}

void FakePc::storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                             uint8_t count) {
    noteCall();
    EmulatedPc::storeCharacters(row, column, characters, count);
}

void FakePc::storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) {
    noteCall();
    EmulatedPc::storeAttribute(row, column, attribute);
}

uint8_t FakePc::readAttribute(uint8_t row, uint8_t column) {
    noteCall();
    return EmulatedPc::readAttribute(row, column);
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    // Copies by the string's length rather than up to a zero byte, so embedded zeros survive.
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string numberedLines(int count, const std::string& ending) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "Line " + std::to_string(i) + ending;
    }
    return text;
}

} // namespace fake
