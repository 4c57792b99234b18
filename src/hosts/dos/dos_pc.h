// The PC services on a real PC under DOS: each operation is the BIOS or DOS
// call it names, and the cells are stores into the video memory at the segment
// chosen at start-up.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"

namespace dos {

class DosPc final : public platform::PcServices {
  public:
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

    void selectVideoSegment(uint16_t segment) override { videoSegment_ = segment; }
    void storeCharacter(uint8_t row, uint8_t column, uint8_t character) override;
    void storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                         uint8_t count) override;
    void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) override;
    uint8_t readAttribute(uint8_t row, uint8_t column) override;

  private:
    uint16_t videoSegment_ = platform::colourVideoSegment;
};

} // namespace dos
