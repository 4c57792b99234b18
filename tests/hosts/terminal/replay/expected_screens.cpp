// Writes the emulated screens the Linux build's core shows for a text, a block
// and a key script, run against the test fake: one screen each time the core
// waits for a key, and the last one after it has ended. The replay walks and
// the benchmark's minimum compare what a terminal shows with these.
//   terminal_expected_screens [--block FILE] --text FILE --keys 5100,4800,011B [--mono]
//
// Standard output, all numbers in hex:
//   glyph CODE UNICODE LINE ASCII     256 lines: code page 437 code, the code point
//                                     shown in a UTF-8 locale, the VT100 line-set
//                                     letter or "-", the ASCII fallback
//   screen N key|exit ROW COLUMN BEEPS  then 25 lines of 80 cells, each cell
//                                     four digits: character, attribute
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/reader/reader.h"
#include "pc/cp437.h"
#include "support/case_input.h"
#include "support/fake_pc.h"

namespace {

struct Options {
    std::string block;
    std::string text;
    std::vector<platform::Key> keys;
    bool monochrome = false;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "terminal_expected_screens: %s\n", message.c_str());
    std::exit(2);
}

void writeScreen(std::FILE* out, unsigned index, const char* when, const pc::PcVideo& video) {
    std::fprintf(out, "screen %u %s %02X %02X %X\n", index, when, video.cursorRow(),
                 video.cursorColumn(), video.beeps());
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            const pc::Cell& cell = video.cell(row, column);
            std::fprintf(out, "%02X%02X", cell.character, cell.attribute);
        }
        std::fputc('\n', out);
    }
}

// The fake with keys the core never sees waiting, as on a terminal where each
// key is typed only once the screen before it is up; every key read writes the
// screen the core shows while it waits.
class RecordingPc : public fake::FakePc {
  public:
    RecordingPc(bool monochrome, std::FILE* out) : FakePc(monochrome), out_(out) {}

    platform::Key readKey() override {
        writeScreen(out_, screens_++, "key", video);
        return FakePc::readKey();
    }
    unsigned screens() const { return screens_; }

  private:
    std::FILE* out_;
    unsigned screens_ = 0;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--mono") {
            options.monochrome = true;
        } else if (name == "--block" && hasValue) {
            options.block = argv[++i];
        } else if (name == "--text" && hasValue) {
            options.text = argv[++i];
        } else if (name == "--keys" && hasValue) {
            const std::optional<std::vector<platform::Key>> keys = fake::parseKeyList(argv[++i]);
            if (!keys) {
                fail("keys are four hex digits each, comma separated");
            }
            options.keys = *keys;
        } else {
            fail("unknown option " + name);
        }
    }
    if (options.text.empty()) {
        fail("--text is needed");
    }
    return options;
}

void writeGlyphs(std::FILE* out) {
    for (unsigned code = 0; code < 256; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        const char line = pc::cp437LineDrawing(byte);
        std::fprintf(out, "glyph %02X %04X %c %02X\n", code,
                     static_cast<unsigned>(pc::cp437ToUnicode(byte)), line != 0 ? line : '-',
                     static_cast<unsigned>(static_cast<uint8_t>(pc::cp437ToAscii(byte))));
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    config::ReaderConfig config = config::defaultConfig;
    if (!options.block.empty()) {
        const std::optional<config::ReaderConfig> block = fake::readConfigBlock(options.block);
        if (!block) {
            fail("cannot read a block of " + std::to_string(sizeof config) + " bytes from " +
                 options.block);
        }
        config = *block;
    }
    const std::optional<std::vector<uint8_t>> text = fake::readFileBytes(options.text);
    if (!text) {
        fail("cannot read " + options.text);
    }

    std::FILE* out = stdout;
    writeGlyphs(out);
    RecordingPc pc(options.monochrome, out);
    const uint8_t length = config::fileNameLength(config);
    pc.addFile(std::string(config.fileName, config.fileName + length), *text);
    for (const platform::Key& key : options.keys) {
        pc.pressKeyAfterPrinted(key, static_cast<std::size_t>(-1));
    }
    auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer);
    if (pc.keysRanOut) {
        fail("the key script does not end the reader");
    }
    writeScreen(out, pc.screens(), "exit", pc.video);
    return std::fflush(out) == 0 ? 0 : 1;
}
