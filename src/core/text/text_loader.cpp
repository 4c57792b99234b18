// The text loader: one read of up to 65,535 bytes, descrambling, the text end,
// the mask with the live line count, and the settle delay that holds the banner.
#include "core/text/text_loader.h"

namespace text {
namespace {

constexpr uint8_t countRow = 8;
constexpr uint8_t countColumn = 11;
constexpr uint8_t errorRow = 23;
constexpr uint8_t errorColumn = 1;

void showTextFileError(platform::PcServices& pc) {
    pc.setCursor(errorRow, errorColumn);
    pc.writeString("-- TEXT FILE ERROR, Program abort !\a$");
}

// Reads the seconds until they differ from the first reading by 2 or more:
// one to two seconds, or under one when the first reading is 59.
void settleDelay(platform::PcServices& pc) {
    const uint8_t first = pc.getSeconds();
    for (;;) {
        const uint8_t now = pc.getSeconds();
        const uint8_t difference =
            now > first ? static_cast<uint8_t>(now - first) : static_cast<uint8_t>(first - now);
        if (difference >= 2) {
            return;
        }
    }
}

// ANDs the mask into the text and shows the line count each time a line feed
// is stored.
void maskAndCount(platform::PcServices& pc, TextBuffer& buffer, uint8_t mask) {
    uint16_t lines = 0;
    for (uint16_t offset = 0; offset < buffer.textEnd(); ++offset) {
        const auto value = static_cast<uint8_t>(buffer.at(offset) & mask);
        buffer.put(offset, value);
        if (value == lineFeed) {
            ++lines;
            pc.setCursor(countRow, countColumn);
            writeDecimal(pc, lines);
        }
    }
}

// Opens the file named in the block. The name is copied with a zero after at
// most 15 bytes, so a patched field without one still gives a bounded name.
bool openTextFile(platform::PcServices& pc, const config::ReaderConfig& config,
                  platform::FileHandle& handle) {
    char name[config::fileNameCapacity + 1] = {};
    const uint8_t length = config::fileNameLength(config);
    for (uint8_t i = 0; i < length; ++i) {
        name[i] = static_cast<char>(config.fileName[i]);
    }
    return pc.openFile(name, handle);
}

} // namespace

void writeDecimal(platform::PcServices& pc, uint16_t value) {
    const auto quotient = static_cast<uint16_t>(value / 10);
    if (quotient != 0) {
        writeDecimal(pc, quotient);
    }
    pc.teletype(static_cast<uint8_t>(0x30 + value % 10));
}

uint16_t scrambleSubtrahend(uint16_t key) {
    const auto low = static_cast<uint8_t>(key & 0xFF);
    const auto high = static_cast<uint8_t>(key >> 8);
    return static_cast<uint16_t>(high | ((low ^ high) << 8));
}

void descramble(TextBuffer& buffer, uint16_t count, uint16_t key) {
    const uint16_t subtrahend = scrambleSubtrahend(key);
    const auto words = static_cast<uint16_t>(count / 2);
    for (uint16_t i = 0; i < words; ++i) {
        const auto offset = static_cast<uint16_t>(i * 2);
        const auto word = static_cast<uint16_t>(
            buffer.at(offset) | (buffer.at(static_cast<uint16_t>(offset + 1)) << 8));
        const auto result = static_cast<uint16_t>(word - subtrahend);
        buffer.put(offset, static_cast<uint8_t>(result & 0xFF));
        buffer.put(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(result >> 8));
    }
}

// Only the bytes actually read are searched, down to offset 0: whatever else
// the buffer holds is never part of the text.
uint16_t findTextEnd(const TextBuffer& buffer, uint16_t count) {
    for (uint16_t offset = count; offset > 0; --offset) {
        if (buffer.at(static_cast<uint16_t>(offset - 1)) == lineFeed) {
            return offset;
        }
    }
    return 0;
}

bool loadText(platform::PcServices& pc, const config::ReaderConfig& config, TextBuffer& buffer,
              IntegrityCheck integrityCheck) {
    buffer.setTextEnd(0);
    platform::FileHandle handle = 0;
    if (!openTextFile(pc, config, handle)) {
        showTextFileError(pc);
        return false;
    }
    uint16_t count = 0;
    if (!pc.readFile(handle, maxTextBytes, buffer, count)) {
        pc.closeFile(handle);
        showTextFileError(pc);
        return false;
    }
    if (config.scrambleKey() != 0) {
        descramble(buffer, count, config.scrambleKey());
    }
    const uint16_t end = findTextEnd(buffer, count);
    pc.closeFile(handle);
    if (end == 0) {
        showTextFileError(pc);
        return false;
    }
    buffer.setTextEnd(end);
    maskAndCount(pc, buffer, config.textMask);
    if (integrityCheck != nullptr && !integrityCheck(pc)) {
        buffer.setTextEnd(0);
        return false;
    }
    settleDelay(pc);
    return true;
}

} // namespace text
