// In-process benchmarks of the core against the test fake: the text load of a
// full 65,535-byte file (plain and scrambled), one page redraw, and a
// 10,000-key navigation session. No terminal is involved.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/config/reader_config.h"
#include "core/screen/layout.h"
#include "core/screen/text_window.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"
#include "core/viewer/key_loop.h"
#include "support/fake_pc.h"

namespace {

constexpr std::size_t fileBytes = text::maxTextBytes;
constexpr uint16_t benchKey = 0xBEEF;
constexpr int sessionKeys = 10000;

// Lines of 0 to 120 printable characters, the last one cut so the file is
// exactly 65,535 bytes and ends in a line feed.
std::vector<uint8_t> sampleText() {
    std::mt19937 rng(8);
    std::vector<uint8_t> bytes;
    while (bytes.size() < fileBytes) {
        const int length = std::uniform_int_distribution<int>(0, 120)(rng);
        for (int i = 0; i < length && bytes.size() < fileBytes - 1; ++i) {
            bytes.push_back(
                static_cast<uint8_t>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng)));
        }
        bytes.push_back(text::lineFeed);
    }
    bytes.resize(fileBytes);
    bytes.back() = text::lineFeed;
    return bytes;
}

// What a distributor ships for `key`: each little-endian word raised by the
// word that loading subtracts.
std::vector<uint8_t> scrambled(std::vector<uint8_t> bytes, uint16_t key) {
    const uint16_t add = text::scrambleSubtrahend(key);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto word = static_cast<uint16_t>((bytes[i] | (bytes[i + 1] << 8)) + add);
        bytes[i] = static_cast<uint8_t>(word & 0xFF);
        bytes[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    return bytes;
}

config::ReaderConfig configWithKey(uint16_t key) {
    config::ReaderConfig config = config::defaultConfig;
    config.scrambleKeyBytes[0] = static_cast<uint8_t>(key & 0xFF);
    config.scrambleKeyBytes[1] = static_cast<uint8_t>(key >> 8);
    return config;
}

// loadText: the read, descrambling when keyed, the text end, the mask with
// the live line count on the banner, and the settle delay on the fake's clock.
void loadText(benchmark::State& state) {
    const uint16_t key = state.range(0) != 0 ? benchKey : 0;
    const config::ReaderConfig config = configWithKey(key);
    fake::FakePc pc;
    pc.addFile("README.DAT", key != 0 ? scrambled(sampleText(), key) : sampleText());
    auto buffer = std::make_unique<text::TextBuffer>();
    for (auto _ : state) {
        pc.opened.clear();
        const bool loaded = text::loadText(pc, config, *buffer);
        benchmark::DoNotOptimize(loaded);
        if (!loaded) {
            state.SkipWithError("the text did not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fileBytes));
}
BENCHMARK(loadText)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

struct LoadedViewer {
    fake::FakePc pc;
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
    screen::ViewContext context{pc, config, *buffer};

    LoadedViewer() {
        pc.addFile("README.DAT", sampleText());
        text::loadText(pc, config, *buffer);
        screen::drawLayout(pc, config);
    }
};

// redrawPage: the window blanked and 19 lines drawn, from the first page and
// from one in the middle with 40 leading characters hidden.
void redrawPage(benchmark::State& state) {
    LoadedViewer viewer;
    screen::ViewState& view = viewer.context.view;
    if (state.range(0) != 0) {
        // About half way, at a line start.
        uint16_t p = viewer.buffer->textEnd() / 2;
        while (p > 0 && viewer.buffer->at(static_cast<uint16_t>(p - 1)) != text::lineFeed) {
            --p;
        }
        view.top = p;
        view.skipCount = 41;
    }
    for (auto _ : state) {
        screen::redrawPage(viewer.context);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(redrawPage)->ArgName("shifted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A session of 10,000 navigation keys drawn from PgDn, PgUp, Down, Up, Right,
// Left, Home and End (Down and Up most often), then Esc.
void navigationSession(benchmark::State& state) {
    static constexpr platform::Key keys[] = {fake::keyPgDn, fake::keyPgUp,  fake::keyDown,
                                             fake::keyUp,   fake::keyRight, fake::keyLeft,
                                             fake::keyHome, fake::keyEnd};
    static constexpr int weights[] = {10, 8, 30, 25, 10, 10, 3, 4};
    std::mt19937 rng(10000);
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    std::vector<platform::Key> script;
    for (int i = 0; i < sessionKeys; ++i) {
        script.push_back(keys[pick(rng)]);
    }
    LoadedViewer viewer;
    for (auto _ : state) {
        state.PauseTiming();
        viewer.pc.keys.clear();
        for (const platform::Key& key : script) {
            viewer.pc.keys.push_back(fake::ScriptedKey{key, 0});
        }
        viewer.pc.keys.push_back(fake::ScriptedKey{fake::keyEsc, 0});
        state.ResumeTiming();
        viewer::runKeyLoop(viewer.context);
    }
    if (viewer.pc.keysRanOut) {
        state.SkipWithError("the session ran past its keys");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sessionKeys);
}
BENCHMARK(navigationSession)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
