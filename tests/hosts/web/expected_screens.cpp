// Writes, as JSON, the screens the core shows against the test fake for one
// browser case: the program's own block (read from reader.wasm by
// reader-config's locator), the same text and the same keys; one screen each
// time the reader waits for a key, and the last one after the shutdown, with
// the bytes printed.
//   web_expected_screens --program FILE [--text FILE] [--keys 5100,011B]
//                        [--keys-queued] [--printer-off N]
// Keys are pressed one at a time when the reader waits for one, as the browser
// tests press them; --keys-queued has them all waiting from the start, so the
// print job's Esc watch sees them. --printer-off N refuses the first N bytes
// (the page's printer switched off).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/tool_errors.h"
#include "core/reader/reader.h"
#include "support/fake_pc.h"

namespace {

struct Options {
    std::string program;
    std::string text;
    std::vector<platform::Key> keys;
    bool keysQueued = false;
    unsigned printerOff = 0;
};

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

// The fake as the page stands: a screen taken at each real wait for a key
// (not at the print job's Esc watch, where a key is already waiting).
class CasePc : public fake::FakePc {
  public:
    explicit CasePc(unsigned printerOff) : printerOff_(printerOff) {}

    bool keyWaiting() override {
        keyWasWaiting_ = FakePc::keyWaiting();
        return keyWasWaiting_;
    }
    platform::Key readKey() override {
        if (!keyWasWaiting_) {
            screens.push_back(screenJson(video));
        }
        keyWasWaiting_ = false;
        return FakePc::readKey();
    }
    uint8_t printChar(uint8_t character) override {
        if (printerOff_ > 0) {
            --printerOff_;
            printerStatuses.push_back(platform::printerIoError);
        }
        return FakePc::printChar(character);
    }

    std::vector<std::string> screens;

  private:
    unsigned printerOff_;
    bool keyWasWaiting_ = false;
};

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "web_expected_screens: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<platform::Key> parseKeys(const std::string& list) {
    std::vector<platform::Key> keys;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const auto word = std::stoul(list.substr(start, end - start), nullptr, 16);
        keys.push_back({static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)});
        start = end + 1;
    }
    return keys;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--keys-queued") {
            options.keysQueued = true;
        } else if (name == "--program" && hasValue) {
            options.program = argv[++i];
        } else if (name == "--text" && hasValue) {
            options.text = argv[++i];
        } else if (name == "--keys" && hasValue) {
            options.keys = parseKeys(argv[++i]);
        } else if (name == "--printer-off" && hasValue) {
            options.printerOff = static_cast<unsigned>(std::stoul(argv[++i]));
        } else {
            std::fprintf(stderr, "web_expected_screens: unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    if (options.program.empty()) {
        std::fprintf(stderr, "web_expected_screens: --program is needed\n");
        std::exit(2);
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    config::ReaderConfig config{};
    const std::vector<uint8_t> program = readBytes(options.program);
    try {
        const auto location = config_tool::locateBlock(program);
        std::memcpy(&config, program.data() + location.offset, sizeof config);
    } catch (const config_tool::Failure& failure) {
        std::fprintf(stderr, "web_expected_screens: %s: %s\n", options.program.c_str(),
                     failure.what());
        return 2;
    }

    CasePc pc(options.printerOff);
    if (!options.text.empty()) {
        const uint8_t length = config::fileNameLength(config);
        pc.addFile(std::string(config.fileName, config.fileName + length), readBytes(options.text));
    }
    const std::size_t later = options.keysQueued ? 0 : std::numeric_limits<std::size_t>::max();
    for (const platform::Key& key : options.keys) {
        pc.pressKeyAfterPrinted(key, later);
    }
    auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer);
    if (pc.keysRanOut) {
        std::fprintf(stderr, "web_expected_screens: the key script does not end the reader\n");
        return 1;
    }

    std::string printed;
    for (const uint8_t byte : pc.printed) {
        printed += std::to_string(byte);
        printed += ',';
    }
    if (!printed.empty()) {
        printed.pop_back();
    }
    std::string json = "{\"screens\": [";
    for (std::size_t i = 0; i < pc.screens.size(); ++i) {
        json += (i == 0 ? "" : ", ") + pc.screens[i];
    }
    json += "], \"final\": " + screenJson(pc.video) + ", \"printed\": [" + printed +
            "], \"beeps\": " + std::to_string(pc.beeps()) + "}\n";
    std::fputs(json.c_str(), stdout);
    return 0;
}
