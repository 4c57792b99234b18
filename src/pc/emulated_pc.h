// The PC services that an emulated PC answers from its own video memory, for
// the hosts without a real PC (a terminal, a web page, the tests' fake): the
// equipment word, the BIOS video services, DOS string output and the cells.
// A host derives from it and adds the keyboard, printer, files and clock.
#pragma once

#include <cstdint>

#include "core/platform/pc_services.h"
#include "pc/pc_video.h"

namespace pc {

class EmulatedPc : public platform::PcServices {
  public:
    explicit EmulatedPc(bool monochromeAdapter) : video_(monochromeAdapter) {}

    // One printer (bits 14-15) and the initial video mode: 80x25 colour
    // (bits 4-5 = 10b) or 80x25 monochrome (11b).
    static constexpr uint16_t colourEquipment = 0x4020;
    static constexpr uint16_t monoEquipment = 0x4030;

    uint16_t equipmentList() override {
        return video_.monochromeAdapter() ? monoEquipment : colourEquipment;
    }
    void setVideoMode(uint8_t mode) override { video_.setMode(mode); }
    void setCursor(uint8_t row, uint8_t column) override { video_.setCursor(row, column); }
    void scrollWindow(platform::ScrollDirection direction, uint8_t count, uint8_t fill, uint8_t top,
                      uint8_t left, uint8_t bottom, uint8_t right) override {
        video_.scroll(direction, count, fill, top, left, bottom, right);
    }
    void teletype(uint8_t character) override { video_.teletype(character); }
    void writeString(const char* text) override { video_.writeDollarString(text); }
    void selectVideoSegment(uint16_t segment) override { video_.selectSegment(segment); }
    // In the header: a page drawn is some 1,500 stores, each a call through
    // the core's door that reaches the video's inlined store directly.
    void storeCharacter(uint8_t row, uint8_t column, uint8_t character) override {
        video_.storeCharacter(row, column, character);
    }
    void storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                         uint8_t count) override {
        video_.storeCharacters(row, column, characters, count);
    }
    void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) override {
        video_.storeAttribute(row, column, attribute);
    }
    uint8_t readAttribute(uint8_t row, uint8_t column) override {
        return video_.readAttribute(row, column);
    }

    PcVideo& video() { return video_; }
    const PcVideo& video() const { return video_; }

  protected:
    ~EmulatedPc() = default;

  private:
    PcVideo video_;
};

} // namespace pc
