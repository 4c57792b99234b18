// The test fake of the PC services: scripted keys, files, printer and clock,
// the emulated video for the cells, and a record of what the core asked for.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/config/reader_config.h"
#include "core/text/text_buffer.h"
#include "pc/emulated_pc.h"
#include "support/pc_keys.h"

namespace fake {

struct FakeFile {
    std::vector<uint8_t> bytes;
    bool readFails = false;
};

// A key the user presses once the printer has taken `afterPrinted` bytes;
// until then keyWaiting() does not see it.
struct ScriptedKey {
    platform::Key key;
    std::size_t afterPrinted = 0;
};

// The video services are the emulated PC's own; the fake only notes each
// call, to tell one made after terminate().
class FakePc : public pc::EmulatedPc {
  public:
    explicit FakePc(bool monochrome = false);
    // `video` names the base's own video: a copy would name another's.
    FakePc(const FakePc&) = delete;
    FakePc& operator=(const FakePc&) = delete;

    // Script.
    void addFile(const std::string& name, std::vector<uint8_t> bytes, bool readFails = false);
    void addFile(const std::string& name, const std::string& bytes, bool readFails = false);
    void pressKeys(std::initializer_list<platform::Key> keys);
    void pressKeyAfterPrinted(platform::Key key, std::size_t printedBytes);
    std::deque<ScriptedKey> keys;
    std::deque<uint8_t> printerStatuses; // one per print attempt; ready once empty
    std::deque<uint8_t> clock;           // seconds readings; once empty each reading adds one

    // Record.
    pc::PcVideo& video = EmulatedPc::video();
    std::vector<uint8_t> printed;
    std::size_t printAttempts = 0;
    std::vector<std::string> opened;
    std::size_t reads = 0;
    std::size_t closes = 0;
    std::size_t secondsReadings = 0;
    std::size_t keyReads = 0;
    bool keysRanOut = false;
    std::optional<uint8_t> exitCode;
    std::size_t callsAfterTerminate = 0;

    uint32_t beeps() const { return video.beeps(); }
    // The screen's characters and attributes, for golden comparisons.
    std::string characters() const { return video.dumpCharacters(); }
    std::string row(uint8_t r) const { return video.rowText(r); }
    uint8_t attributeAt(uint8_t r, uint8_t c) const { return video.cell(r, c).attribute; }
    uint8_t characterAt(uint8_t r, uint8_t c) const { return video.cell(r, c).character; }

    // PcServices.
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
    void terminate(uint8_t exitCode) override;
    void selectVideoSegment(uint16_t segment) override;
    void storeCharacter(uint8_t row, uint8_t column, uint8_t character) override;
    void storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                         uint8_t count) override;
    void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) override;
    uint8_t readAttribute(uint8_t row, uint8_t column) override;

    virtual ~FakePc() = default;

  private:
    void noteCall();
    std::map<std::string, FakeFile> files_;
    std::optional<std::string> openName_;
    uint8_t lastSecond_ = 0;
};

// Bytes of a string literal that may hold zero bytes.
std::vector<uint8_t> bytesOf(const std::string& text);

// A text of numbered lines "Line 1" ... "Line n", each ending in `ending`.
std::string numberedLines(int count, const std::string& ending = "\r\n");

} // namespace fake
