// Paints the viewer screen cell by cell. Frame glyphs are code page 437: D5h
// B8h D4h BEh corners (single down, double across), CDh the double horizontal
// line, B3h the single vertical line.
#include "core/screen/layout.h"

#include "core/screen/screen_grid.h"

namespace screen {
namespace {

constexpr uint8_t frameAttribute = 0x1F;
constexpr uint8_t maxTitleLength = 78;

void fill(platform::PcServices& pc, uint8_t row, uint8_t first, uint8_t last, uint8_t character,
          uint8_t attribute) {
    for (unsigned column = first; column <= last && column < platform::screenColumns; ++column) {
        pc.storeCharacter(row, static_cast<uint8_t>(column), character);
        pc.storeAttribute(row, static_cast<uint8_t>(column), attribute);
    }
}

void drawFrameLine(platform::PcServices& pc, uint8_t row, uint8_t left, uint8_t right) {
    fill(pc, row, 0, 0, left, frameAttribute);
    fill(pc, row, 1, 78, 0xCD, frameAttribute);
    fill(pc, row, 79, 79, right, frameAttribute);
}

void drawWindowRow(platform::PcServices& pc, uint8_t row, uint8_t windowAttribute) {
    fill(pc, row, 0, 0, 0xB3, frameAttribute);
    fill(pc, row, 1, 1, ' ', frameAttribute);
    fill(pc, row, 2, 77, ' ', windowAttribute);
    fill(pc, row, 78, 78, ' ', frameAttribute);
    fill(pc, row, 79, 79, 0xB3, frameAttribute);
}

} // namespace

void drawLayout(platform::PcServices& pc, const config::ReaderConfig& config) {
    // A patched titleLength above 78 would not fit the row; it is placed as 78.
    const uint8_t titleLength =
        config.titleLength > maxTitleLength ? maxTitleLength : config.titleLength;
    const auto barColumn = static_cast<uint8_t>((maxTitleLength - titleLength) / 2);
    const auto titleColumn = static_cast<uint8_t>((platform::screenColumns - titleLength) / 2);

    fill(pc, 0, 0, 79, ' ', frameAttribute);
    fill(pc, 0, barColumn, static_cast<uint8_t>(barColumn + titleLength + 1), ' ',
         config.titleAttribute);
    drawFrameLine(pc, 1, 0xD5, 0xB8);
    for (uint8_t row = 2; row <= 22; ++row) {
        drawWindowRow(pc, row, config.windowAttribute);
    }
    drawFrameLine(pc, 23, 0xD4, 0xBE);
    clearStatusRow(pc);
    writeAttrString(pc, 0, titleColumn, config.titleText, config::titleTextCapacity);
    showKeyHelp(pc);
}

} // namespace screen
