// The core's one door to the machine: the BIOS and DOS services the reader uses,
// plus the cells of text-mode video memory. Every host (terminal, DOS, web)
// and the test fake implement this; nothing else in the core touches screen,
// keyboard, printer, clock or disk.
#pragma once

#include <cstdint>

namespace text {
class TextBuffer;
}

namespace platform {

// A key as the BIOS keyboard service reports it.
struct Key {
    uint8_t scan = 0;
    uint8_t character = 0;
    bool operator==(const Key&) const = default;
};

enum class ScrollDirection : uint8_t { Up, Down };

// Printer status byte bits: time-out, I/O error, out of paper.
inline constexpr uint8_t printerTimeout = 0x01;
inline constexpr uint8_t printerIoError = 0x08;
inline constexpr uint8_t printerOutOfPaper = 0x20;
inline constexpr uint8_t printerNotReadyMask = 0x29;

// Equipment word bits 4-5 both set: the initial video mode is 80x25 monochrome.
inline constexpr uint16_t equipmentVideoMask = 0x0030;

inline constexpr uint16_t colourVideoSegment = 0xB800;
inline constexpr uint16_t monoVideoSegment = 0xB000;

inline constexpr uint8_t screenRows = 25;
inline constexpr uint8_t screenColumns = 80;

using FileHandle = uint16_t;

class PcServices {
  public:
    // INT 11h.
    virtual uint16_t equipmentList() = 0;
    // INT 10h AH=00h: blanks the screen to spaces in 07h and homes the cursor.
    virtual void setVideoMode(uint8_t mode) = 0;
    // INT 10h AH=02h, page 0.
    virtual void setCursor(uint8_t row, uint8_t column) = 0;
    // INT 10h AH=06h/07h: count 0 blanks the window; vacated rows get `fill`.
    virtual void scrollWindow(ScrollDirection direction, uint8_t count, uint8_t fill, uint8_t top,
                              uint8_t left, uint8_t bottom, uint8_t right) = 0;
    // INT 10h AH=0Eh: stores at the cursor keeping the cell's attribute; BEL beeps.
    virtual void teletype(uint8_t character) = 0;
    // INT 16h AH=00h: waits for a key.
    virtual Key readKey() = 0;
    // INT 16h AH=01h: whether a key is waiting, without taking it.
    virtual bool keyWaiting() = 0;
    // INT 17h AH=00h, printer 0: returns the printer status byte.
    virtual uint8_t printChar(uint8_t character) = 0;
    // INT 21h AH=3Dh, read access; `name` is zero-terminated.
    virtual bool openFile(const char* name, FileHandle& handle) = 0;
    // INT 21h AH=3Fh into the start of the text buffer.
    virtual bool readFile(FileHandle handle, uint16_t count, text::TextBuffer& into,
                          uint16_t& bytesRead) = 0;
    // INT 21h AH=3Eh.
    virtual void closeFile(FileHandle handle) = 0;
    // INT 21h AH=09h: `text` ends in '$', which is not shown.
    virtual void writeString(const char* text) = 0;
    // INT 21h AH=2Ch: the seconds of the current time, 0-59.
    virtual uint8_t getSeconds() = 0;
    // INT 21h AH=4Ch. Real hosts do not return; the test fake records the
    // code and returns, so the caller must make this its last action.
    virtual void terminate(uint8_t exitCode) = 0;

    // Text-mode video memory at the segment chosen at start-up.
    virtual void selectVideoSegment(uint16_t segment) = 0;
    virtual void storeCharacter(uint8_t row, uint8_t column, uint8_t character) = 0;
    // Stores `count` characters into the cells of `row` from `column` on,
    // keeping their attributes: a storeCharacter for each cell in turn, made
    // as one call for a line of text. The run does not wrap: its cells past
    // column 79 lie outside the grid, as an off-grid storeCharacter does.
    virtual void storeCharacters(uint8_t row, uint8_t column, const uint8_t* characters,
                                 uint8_t count) = 0;
    virtual void storeAttribute(uint8_t row, uint8_t column, uint8_t attribute) = 0;
    virtual uint8_t readAttribute(uint8_t row, uint8_t column) = 0;

  protected:
    ~PcServices() = default;
};

} // namespace platform
