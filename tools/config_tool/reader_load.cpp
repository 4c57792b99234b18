// The stand-in answers only what loadText asks: the one file, the cursor and
// teletype (to read the banner's line count back), and a clock that moves two
// seconds a reading so that the settle delay ends at once.
#include "config_tool/reader_load.h"

#include <algorithm>
#include <memory>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

constexpr platform::FileHandle fileHandle = 5;
// Where the loader writes its live line count on the start banner.
constexpr uint8_t countRow = 8;
constexpr uint8_t countColumn = 11;

class LoaderStandIn final : public platform::PcServices {
  public:
    // Keeps a view, not a copy: the file's bytes must outlive this object.
    explicit LoaderStandIn(std::span<const uint8_t> file) : file_(file) {}

    uint16_t shownCount() const { return count_; }

    uint16_t equipmentList() override { return 0; }
    void setVideoMode(uint8_t) override {}
    void setCursor(uint8_t row, uint8_t column) override {
        counting_ = row == countRow && column == countColumn;
        if (counting_) {
            count_ = 0;
        }
    }
    void scrollWindow(platform::ScrollDirection, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                      uint8_t) override {}
    void teletype(uint8_t character) override {
        if (counting_ && character >= '0' && character <= '9') {
            count_ = static_cast<uint16_t>(count_ * 10 + (character - '0'));
        }
    }
    platform::Key readKey() override { return {0x01, 0x1B}; }
    bool keyWaiting() override { return false; }
    uint8_t printChar(uint8_t) override { return platform::printerIoError; }
    bool openFile(const char*, platform::FileHandle& handle) override {
        handle = fileHandle;
        return true;
    }
    bool readFile(platform::FileHandle handle, uint16_t count, text::TextBuffer& into,
                  uint16_t& bytesRead) override {
        if (handle != fileHandle) {
            return false;
        }
        const std::size_t n = std::min<std::size_t>(count, file_.size());
        std::copy_n(file_.begin(), n, into.hostBytes());
        bytesRead = static_cast<uint16_t>(n);
        return true;
    }
    void closeFile(platform::FileHandle) override {}
    void writeString(const char*) override {}
    uint8_t getSeconds() override {
        seconds_ = static_cast<uint8_t>((seconds_ + 2) % 60);
        return seconds_;
    }
    void terminate(uint8_t) override {}
    void selectVideoSegment(uint16_t) override {}
    void storeCharacter(uint8_t, uint8_t, uint8_t) override {}
    void storeCharacters(uint8_t, uint8_t, const uint8_t*, uint8_t) override {}
    void storeAttribute(uint8_t, uint8_t, uint8_t) override {}
    uint8_t readAttribute(uint8_t, uint8_t) override { return 0x07; }

  private:
    std::span<const uint8_t> file_;
    bool counting_ = false;
    uint16_t count_ = 0;
    uint8_t seconds_ = 0;
};

} // namespace

LoadedText loadAsReader(std::span<const uint8_t> file, uint16_t key, uint8_t mask) {
    config::ReaderConfig config = config::defaultConfig;
    // The key is stored low byte first: 1234h becomes 34h, 12h.
    config.scrambleKeyBytes[0] = static_cast<uint8_t>(key & 0xFF);
    config.scrambleKeyBytes[1] = static_cast<uint8_t>(key >> 8);
    config.textMask = mask;
    LoaderStandIn pc(file);
    const auto buffer = std::make_unique<text::TextBuffer>();
    LoadedText loaded;
    loaded.shown = text::loadText(pc, config, *buffer);
    // After a failed load the text stays empty and the count 0, so look at `shown` before using
    // either.
    if (loaded.shown) {
        loaded.text.assign(buffer->hostBytes(), buffer->hostBytes() + buffer->textEnd());
        loaded.lineCount = pc.shownCount();
    }
    return loaded;
}

} // namespace config_tool
