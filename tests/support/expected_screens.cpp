// Writes the screens the core shows for one case, run against the test fake:
// a text, a configuration block and a key script, in the form that the test
// it is compared with reads.
//
//   expected_screens --format terminal|web|dos [--block FILE | --program FILE]
//                    [--text FILE] [--keys PgDn,Down,Esc] [--keys-waiting] [--mono]
//                    [--printer-times-out] [--printer-off N] [--damaged] [--read N]
//                    [--file-name NAME] [--out FILE]
//
// --block reads a block of exactly its bytes, --program finds the block in a
// reader program file (ELF, .COM or WebAssembly), and with neither the
// defaults are used. Keys are named as in support/pc_keys.h; each is pressed
// when the reader waits for a key, as a user types it once the screen before
// it is up, unless --keys-waiting has them all typed ahead, where the key
// checks see them. The printer takes every byte, but with --printer-times-out
// (as where there is none) or, for the first N bytes, --printer-off N (I/O
// error). --damaged has the DOS image check find the image damaged.
// --file-name puts NAME's bytes (at most 14) in the block's file name, as a
// host does in memory for a text it is given.
//
// The formats, on standard output or into --out:
//   terminal  the replay walks' and the benchmark's, all numbers in hex:
//     glyph CODE UNICODE LINE ASCII       256 lines: code page 437 code, the code
//                                         point shown in a UTF-8 locale, the VT100
//                                         line-set letter or "-", the ASCII fallback
//     screen N key|exit ROW COLUMN BEEPS  then 25 lines of 80 cells, each cell
//                                         four digits: character, attribute
//     one screen at each key read the reader waits for, and the last one after
//     it has ended;
//   web       the browser tests', JSON: the same screens as {"cells": hex,
//             "cursor": [row, column]}, the final one, the bytes printed and the
//             beeps;
//   dos       the DOSBox tests', the binary record SNAP.COM saves: the screen at
//             the first clock read, at key read N (--read), and the last one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/tool_errors.h"
#include "core/reader/reader.h"
#include "hosts/dos/image_checksum.h"
#include "hosts/dos/screen_record.h"
#include "pc/cp437.h"
#include "support/case_input.h"
#include "support/fake_pc.h"

namespace {

enum class Format : uint8_t { Terminal, Web, Dos };

struct Options {
    Format format = Format::Terminal;
    bool formatGiven = false;
    std::string block;
    std::string program;
    std::string text;
    std::vector<platform::Key> keys;
    bool keysWaiting = false;
    bool monochrome = false;
    bool printerTimesOut = false;
    unsigned printerOff = 0;
    bool damaged = false;
    unsigned read = 0;
    std::optional<std::string> fileName;
    std::string out;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "expected_screens: %s\n", message.c_str());
    std::exit(2);
}

unsigned number(const char* text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != 0 || value > std::numeric_limits<unsigned>::max()) {
        fail(std::string("not a number: ") + text);
    }
    return static_cast<unsigned>(value);
}

Format formatNamed(const std::string& name) {
    if (name == "terminal") {
        return Format::Terminal;
    }
    if (name == "web") {
        return Format::Web;
    }
    if (name != "dos") {
        fail("the formats are terminal, web and dos, not " + name);
    }
    return Format::Dos;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--keys-waiting") {
            options.keysWaiting = true;
        } else if (name == "--mono") {
            options.monochrome = true;
        } else if (name == "--printer-times-out") {
            options.printerTimesOut = true;
        } else if (name == "--damaged") {
            options.damaged = true;
        } else if (!hasValue) {
            fail("unknown option " + name + " (or its value missing)");
        } else if (name == "--format") {
            options.format = formatNamed(argv[++i]);
            options.formatGiven = true;
        } else if (name == "--block") {
            options.block = argv[++i];
        } else if (name == "--program") {
            options.program = argv[++i];
        } else if (name == "--text") {
            options.text = argv[++i];
        } else if (name == "--keys") {
            const std::optional<std::vector<platform::Key>> keys = fake::parseKeyList(argv[++i]);
            if (!keys) {
                fail(std::string("keys are names from support/pc_keys.h, comma separated, not ") +
                     argv[i]);
            }
            options.keys = *keys;
        } else if (name == "--printer-off") {
            options.printerOff = number(argv[++i]);
        } else if (name == "--read") {
            options.read = number(argv[++i]);
        } else if (name == "--file-name") {
            options.fileName = argv[++i];
        } else if (name == "--out") {
            options.out = argv[++i];
        } else {
            fail("unknown option " + name);
        }
    }
    if (!options.formatGiven) {
        fail("--format terminal, web or dos is needed");
    }
    if (!options.block.empty() && !options.program.empty()) {
        fail("--block and --program both name a block; give one");
    }
    return options;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = fake::readFileBytes(path);
    if (!bytes) {
        fail("cannot read " + path);
    }
    return std::move(*bytes);
}

config::ReaderConfig blockConfig(const Options& options) {
    if (!options.block.empty()) {
        const std::optional<config::ReaderConfig> block = fake::readConfigBlock(options.block);
        if (!block) {
            fail("cannot read a block of " + std::to_string(sizeof(config::ReaderConfig)) +
                 " bytes from " + options.block);
        }
        return *block;
    }
    if (options.program.empty()) {
        return config::defaultConfig;
    }
    const std::vector<uint8_t> program = readBytes(options.program);
    config::ReaderConfig config{};
    try {
        const auto location = config_tool::locateBlock(program);
        std::memcpy(&config, program.data() + location.offset, sizeof config);
    } catch (const config_tool::Failure& failure) {
        fail(options.program + ": " + failure.what());
    }
    return config;
}

config::ReaderConfig caseConfig(const Options& options) {
    config::ReaderConfig config = blockConfig(options);
    if (options.fileName) {
        const std::size_t length = std::min(options.fileName->size(), config::fileNameCapacity - 1);
        std::memset(config.fileName, 0, config::fileNameCapacity);
        std::memcpy(config.fileName, options.fileName->data(), length);
    }
    return config;
}

void copyScreen(const pc::PcVideo& video, dos_record::Screen& screen) {
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            const std::size_t at = (row * std::size_t{platform::screenColumns} + column) * 2;
            screen.cells[at] = video.cell(row, column).character;
            screen.cells[at + 1] = video.cell(row, column).attribute;
        }
    }
    screen.cursorRow = video.cursorRow();
    screen.cursorColumn = video.cursorColumn();
    screen.videoMode = video.mode();
}

// The fake with the case's printer, keeping the screen at each key read the
// reader waits for (not one where a key check already saw the key), and the
// two that SNAP.COM takes during a DOSBox run.
class CasePc : public fake::FakePc {
  public:
    CasePc(const Options& options, dos_record::Snapshot& snapshot)
        : FakePc(options.monochrome), options_(options), printerOff_(options.printerOff),
          snapshot_(snapshot) {}

    bool keyWaiting() override {
        keyWasWaiting_ = FakePc::keyWaiting();
        return keyWasWaiting_;
    }
    platform::Key readKey() override {
        if (!keyWasWaiting_) {
            screens.push_back(video);
        }
        keyWasWaiting_ = false;
        if (++reads_ == options_.read) {
            copyScreen(video, snapshot_.atKeyRead);
            snapshot_.taken |= dos_record::takenAtKeyRead;
        }
        return FakePc::readKey();
    }
    uint8_t getSeconds() override {
        if ((snapshot_.taken & dos_record::takenAtTimeRead) == 0) {
            copyScreen(video, snapshot_.atTimeRead);
            snapshot_.taken |= dos_record::takenAtTimeRead;
        }
        return FakePc::getSeconds();
    }
    uint8_t printChar(uint8_t character) override {
        if (options_.printerTimesOut) {
            printerStatuses.push_back(platform::printerTimeout);
        } else if (printerOff_ > 0) {
            --printerOff_;
            printerStatuses.push_back(platform::printerIoError);
        }
        return FakePc::printChar(character);
    }

    std::vector<pc::PcVideo> screens;

  private:
    const Options& options_;
    unsigned printerOff_;
    unsigned reads_ = 0;
    bool keyWasWaiting_ = false;
    dos_record::Snapshot& snapshot_;
};

bool damagedImage(platform::PcServices& pc) {
    dos::showImageDamaged(pc);
    return false;
}

void writeTerminalScreen(std::string& out, std::size_t index, const char* when,
                         const pc::PcVideo& video) {
    char line[64];
    std::snprintf(line, sizeof line, "screen %zu %s %02X %02X %X\n", index, when, video.cursorRow(),
                  video.cursorColumn(), video.beeps());
    out += line;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            const pc::Cell& cell = video.cell(row, column);
            std::snprintf(line, sizeof line, "%02X%02X", cell.character, cell.attribute);
            out += line;
        }
        out += '\n';
    }
}

std::string terminalOutput(const CasePc& pc) {
    std::string out;
    char line[64];
    for (unsigned code = 0; code < 256; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        const char lineSet = pc::cp437LineDrawing(byte);
        std::snprintf(line, sizeof line, "glyph %02X %04X %c %02X\n", code,
                      static_cast<unsigned>(pc::cp437ToUnicode(byte)), lineSet != 0 ? lineSet : '-',
                      static_cast<unsigned>(static_cast<uint8_t>(pc::cp437ToAscii(byte))));
        out += line;
    }
    for (std::size_t i = 0; i < pc.screens.size(); ++i) {
        writeTerminalScreen(out, i, "key", pc.screens[i]);
    }
    writeTerminalScreen(out, pc.screens.size(), "exit", pc.video);
    return out;
}

std::string screenJson(const pc::PcVideo& video) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string cells;
    for (uint8_t row = 0; row < platform::screenRows; ++row) {
        for (uint8_t column = 0; column < platform::screenColumns; ++column) {
            for (const uint8_t byte :
                 {video.cell(row, column).character, video.cell(row, column).attribute}) {
                cells += digits[byte >> 4];
                cells += digits[byte & 0xF];
            }
        }
    }
    return "{\"cells\": \"" + cells + "\", \"cursor\": [" + std::to_string(video.cursorRow()) +
           ", " + std::to_string(video.cursorColumn()) + "]}";
}

std::string webOutput(const CasePc& pc) {
    std::string printed;
    for (const uint8_t byte : pc.printed) {
        printed += (printed.empty() ? "" : ",") + std::to_string(byte);
    }
    std::string json = "{\"screens\": [";
    for (std::size_t i = 0; i < pc.screens.size(); ++i) {
        json += (i == 0 ? "" : ", ") + screenJson(pc.screens[i]);
    }
    return json + "], \"final\": " + screenJson(pc.video) + ", \"printed\": [" + printed +
           "], \"beeps\": " + std::to_string(pc.beeps()) + "}\n";
}

std::string dosOutput(const CasePc& pc, dos_record::Snapshot& snapshot) {
    copyScreen(pc.video, snapshot.final);
    snapshot.keysLeft = static_cast<uint8_t>(pc.keys.size());
    snapshot.exitCode = pc.exitCode.value_or(0xFF);
    snapshot.exitType = 0;
    return std::string(reinterpret_cast<const char*>(&snapshot), sizeof snapshot);
}

bool write(const std::string& bytes, const std::string& path) {
    std::FILE* out = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        fail("cannot write " + path);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    config::ReaderConfig config = caseConfig(options);

    auto snapshot = std::make_unique<dos_record::Snapshot>();
    CasePc pc(options, *snapshot);
    if (!options.text.empty()) {
        const uint8_t length = config::fileNameLength(config);
        pc.addFile(std::string(config.fileName, config.fileName + length), readBytes(options.text));
    }
    const std::size_t later = options.keysWaiting ? 0 : std::numeric_limits<std::size_t>::max();
    for (const platform::Key& key : options.keys) {
        pc.pressKeyAfterPrinted(key, later);
    }
    auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer, options.damaged ? damagedImage : nullptr);
    if (pc.keysRanOut) {
        std::fprintf(stderr, "expected_screens: the key script does not end the reader\n");
        return 1;
    }
    const std::string bytes = options.format == Format::Terminal ? terminalOutput(pc)
                              : options.format == Format::Web    ? webOutput(pc)
                                                                 : dosOutput(pc, *snapshot);
    return write(bytes, options.out) ? 0 : 1;
}
