// Writes the screens the Linux build's core shows for one DOSBox case, run
// against the test fake with the same text, block and keys, in the layout that
// SNAP.COM saves, so that the harness compares the two cell for cell.
//   dos_expected_screens --block FILE [--text FILE] [--keys 5100,011B]
//                        [--read N] [--hide-waiting] [--mono] [--damaged] --out FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/reader/reader.h"
#include "hosts/dos/image_checksum.h"
#include "screen_record.h"
#include "support/case_input.h"
#include "support/fake_pc.h"

namespace {

// Turns command-line options into one run of the reader on a simulated PC and writes the result as
// a raw record. The options name a block, which is copied into the reader's configuration, and may
// add a text file and keys. During the run the simulated PC copies up to two screens into the
// shared snapshot. After it, the final screen, the remaining keys and the exit code are added. The
// snapshot must exist before the simulated PC, which keeps a reference to it.
struct Options {
    std::string block;
    std::string text;
    std::vector<platform::Key> keys;
    unsigned read = 0;
    bool hideWaiting = false;
    bool monochrome = false;
    bool damaged = false;
    std::string out;
};

// Cells are stored row by row as character and attribute pairs: with 80 columns, row 1, column 2
// lands at (80 + 2) * 2 = 164, its attribute at 165.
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

// The fake as DOSBox stands: no printer (every byte times out), and the same
// two screens taken during the run as SNAP.COM takes them.
class CasePc : public fake::FakePc {
  public:
    CasePc(bool monochrome, unsigned read, dos_record::Snapshot& snapshot)
        : FakePc(monochrome), read_(read), snapshot_(snapshot) {}

    platform::Key readKey() override {
        // The count is raised before the comparison, so the first read is number 1 and a `read_`
        // of 0 selects no read. The screen is copied before the base class takes the key, as the
        // keyboard hook in SNAP.COM does.
        if (++reads_ == read_) {
            copyScreen(video, snapshot_.atKeyRead);
            snapshot_.taken |= dos_record::takenAtKeyRead;
        }
        return FakePc::readKey();
    }
    uint8_t getSeconds() override {
        // The flag is both the record's result and the guard: later clock reads find it set and
        // leave the first screen in place.
        if ((snapshot_.taken & dos_record::takenAtTimeRead) == 0) {
            copyScreen(video, snapshot_.atTimeRead);
            snapshot_.taken |= dos_record::takenAtTimeRead;
        }
        return FakePc::getSeconds();
    }
    uint8_t printChar(uint8_t character) override {
        // One timeout status is queued for each byte, ahead of the base call, so the queue grows
        // with whatever the reader prints.
        printerStatuses.push_back(platform::printerTimeout);
        return FakePc::printChar(character);
    }

  private:
    unsigned read_;
    unsigned reads_ = 0;
    dos_record::Snapshot& snapshot_;
};

bool intactImage(platform::PcServices&) {
    return true;
}

// Stands in for a failed self-check: it shows the damage message itself and then reports false. It
// shares its signature with intactImage so that main can pass either to the reader.
bool damagedImage(platform::PcServices& pc) {
    dos::showImageDamaged(pc);
    return false;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = fake::readFileBytes(path);
    if (!bytes) {
        std::fprintf(stderr, "dos_expected_screens: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    // The move hands over the buffer; returning `*bytes` directly would copy it, as it is only
    // part of a local object.
    return std::move(*bytes);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // `--out` ends in the unknown option message. Status 2 stands for bad input, 1 for a run
        // or write that failed.
        const bool hasValue = i + 1 < argc;
        if (name == "--hide-waiting") {
            options.hideWaiting = true;
        } else if (name == "--mono") {
            options.monochrome = true;
        } else if (name == "--damaged") {
            options.damaged = true;
        } else if (name == "--block" && hasValue) {
            options.block = argv[++i];
        } else if (name == "--text" && hasValue) {
            options.text = argv[++i];
        } else if (name == "--keys" && hasValue) {
            const std::optional<std::vector<platform::Key>> keys = fake::parseKeyList(argv[++i]);
            if (!keys) {
                std::fprintf(stderr, "dos_expected_screens: keys are four hex digits each\n");
                std::exit(2);
            }
            options.keys = *keys;
        } else if (name == "--read" && hasValue) {
            options.read = static_cast<unsigned>(std::stoul(argv[++i]));
        } else if (name == "--out" && hasValue) {
            options.out = argv[++i];
        } else {
            std::fprintf(stderr, "dos_expected_screens: unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    // The text is optional: without it the run starts with no file added, which covers the case of
    // a missing text.
    if (options.block.empty() || options.out.empty()) {
        std::fprintf(stderr, "dos_expected_screens: --block and --out are needed\n");
        std::exit(2);
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    config::ReaderConfig config{};
    const std::vector<uint8_t> block = readBytes(options.block);
    // The size must match exactly before the bytes are copied over the structure, or the copy
    // would read past a short block.
    if (block.size() != sizeof config) {
        std::fprintf(stderr, "dos_expected_screens: a block has %zu bytes\n", sizeof config);
        return 2;
    }
    std::memcpy(&config, block.data(), sizeof config);

    // make_unique zeroes the record, so `taken` starts with no bits set and a screen that was
    // never reached stays all zeros.
    auto snapshot = std::make_unique<dos_record::Snapshot>();
    CasePc pc(options.monochrome, options.read, *snapshot);
    if (!options.text.empty()) {
        // The text is added under the name held in the block, not under its path on the host,
        // because the reader knows only the configured name.
        const uint8_t length = config::fileNameLength(config);
        pc.addFile(std::string(config.fileName, config.fileName + length), readBytes(options.text));
    }
    // A user who presses keys only later: the key-waiting check never sees them.
    const std::size_t later = options.hideWaiting ? std::numeric_limits<std::size_t>::max() : 0;
    for (const platform::Key& key : options.keys) {
        pc.pressKeyAfterPrinted(key, later);
    }
    auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer, options.damaged ? damagedImage : intactImage);
    // Checked before anything is written, so a script that is too short leaves no record to
    // compare.
    if (pc.keysRanOut) {
        std::fprintf(stderr, "dos_expected_screens: the key script does not end the reader\n");
        return 1;
    }
    copyScreen(pc.video, snapshot->final);
    snapshot->keysLeft = static_cast<uint8_t>(pc.keys.size());
    snapshot->exitCode = pc.exitCode.value_or(0xFF);
    snapshot->exitType = 0;

    std::ofstream out(options.out, std::ios::binary | std::ios::trunc);
    // The record consists of bytes only and has no padding, so its memory is the file layout,
    // 12013 bytes.
    out.write(reinterpret_cast<const char*>(snapshot.get()), sizeof *snapshot);
    // Flushing first brings out a delayed write error; a failed open also leaves the stream in a
    // failed state and gives 1.
    return out.flush() ? 0 : 1;
}
