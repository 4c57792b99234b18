// Reads a WebAssembly module's section list, its custom sections' names and
// its data segments by hand, checking every length against the file. Only
// what finding the block needs is decoded; other sections are skipped whole.
#include "config_tool/wasm_module.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"

namespace config_tool {
namespace {

// Maps an address in linear memory to an offset in the module file. locateInWasm first lists the
// sections as file offsets, then takes the block's address and size from the custom section, and
// last looks for the data segment that covers that address. ModuleReader carries the position
// through each step and throws Failure when a length or number does not fit, so the callers test
// only for "not here", which is an empty optional.
constexpr std::array<uint8_t, 8> wasmHeader{0x00, 'a', 's', 'm', 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t customSection = 0;
constexpr uint8_t dataSection = 11;
constexpr uint8_t i32Const = 0x41;
constexpr uint8_t globalGet = 0x23;
constexpr uint8_t expressionEnd = 0x0B;
// Data segment kinds: active in memory 0, passive, active in a memory named.
constexpr uint32_t activeSegment = 0;
constexpr uint32_t passiveSegment = 1;
constexpr uint32_t activeInMemory = 2;

// Builds the text from the lowest digit up, putting each new digit in front. The loop body runs
// before the test, so 0 gives "0h"; 1Fh gives "1Fh".
std::string hex(uint64_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text + "h";
}

// LEB128 and byte reads that refuse to run past `end`.
class ModuleReader {
  public:
    // Positions are offsets into the whole file, also when only one section is read. `at` must not
    // lie past `end`, since bytes() subtracts one from the other.
    ModuleReader(std::span<const uint8_t> file, std::size_t at, std::size_t end)
        : file_(file), at_(at), end_(end) {}

    std::size_t at() const { return at_; }
    bool done() const { return at_ >= end_; }

    uint8_t byte() {
        if (at_ >= end_) {
            throw Failure("its WebAssembly structure runs past the end of a section or the file");
        }
        return file_[at_++];
    }

    // Each byte adds seven bits, lowest group first: 88 02 is 8 + 2 * 128 = 264. The sum is kept
    // in 64 bits because five groups make 35 bits; a larger result than 32 bits, or a fifth byte
    // that announces another, ends in the Failure below.
    uint32_t u32() {
        uint64_t value = 0;
        for (unsigned shift = 0; shift < 35; shift += 7) {
            const uint8_t next = byte();
            value |= static_cast<uint64_t>(next & 0x7F) << shift;
            if ((next & 0x80) == 0) {
                if (value > 0xFFFFFFFFu) {
                    break;
                }
                return static_cast<uint32_t>(value);
            }
        }
        throw Failure("it holds a malformed WebAssembly number");
    }

    int32_t s32() {
        int64_t value = 0;
        unsigned shift = 0;
        uint8_t next = 0;
        do {
            if (shift >= 35) {
                throw Failure("it holds a malformed WebAssembly number");
            }
            next = byte();
            value |= static_cast<int64_t>(next & 0x7F) << shift;
            shift += 7;
        } while ((next & 0x80) != 0);
        // Bit 40h of the last byte is the sign. `shift` has already moved past that byte's group,
        // so the single byte 7Fh gives 127 - 128 = -1.
        if ((next & 0x40) != 0) {
            value -= int64_t{1} << shift;
        }
        return static_cast<int32_t>(value);
    }

    std::span<const uint8_t> bytes(uint32_t count) {
        // Compared with what is left rather than as at_ + count, which a huge count could make
        // wrap around. The span returned points into the file itself; findInData relies on that to
        // get a file offset back.
        if (count > end_ - at_) {
            throw Failure("its WebAssembly structure runs past the end of a section or the file");
        }
        at_ += count;
        return file_.subspan(at_ - count, count);
    }

    // Reads a segment's offset expression: true, with its value, for an
    // i32.const; false for a global's value, which is known only at run time.
    bool constantAddress(uint32_t& address) {
        const uint8_t opcode = byte();
        bool constant = false;
        if (opcode == i32Const) {
            // i32.const is signed, so addresses from 80000000h up are written as negative numbers;
            // the cast turns -65536 back into FFFF0000h.
            address = static_cast<uint32_t>(s32());
            constant = true;
        } else if (opcode == globalGet) {
            // The global's index is read just to step over it, and `address` keeps its old value.
            // The caller can then go on to the segment's data.
            u32();
        } else {
            throw Failure("its data section holds a segment address this tool does not read");
        }
        // The end byte must follow at once, so an address computed from several instructions is
        // refused instead of misread.
        if (byte() != expressionEnd) {
            throw Failure("its data section holds a segment address this tool does not read");
        }
        return constant;
    }

  private:
    std::span<const uint8_t> file_;
    std::size_t at_;
    std::size_t end_;
};

struct Section {
    uint8_t id;
    std::size_t start; // of the payload
    std::size_t end;
};

struct Mark {
    uint32_t address;
    uint32_t size;
};

std::optional<Mark> readMark(std::span<const uint8_t> file, const Section& section) {
    ModuleReader reader(file, section.start, section.end);
    const auto name = reader.bytes(reader.u32());
    // A custom section starts with its name, so one with another name is passed over before its
    // contents are judged.
    if (std::string_view(reinterpret_cast<const char*>(name.data()), name.size()) !=
        wasmBlockSectionName) {
        return std::nullopt;
    }
    // With exactly 8 bytes left in a section that readSections has checked, both word reads below
    // stay within the file.
    if (section.end - reader.at() != 8) {
        throw Failure("its " + std::string(wasmBlockSectionName) +
                      " section does not hold an address and a size");
    }
    const auto word = [&file](std::size_t at) {
        uint32_t value = 0;
        // Goes from the highest byte down: 00 04 01 00 gives 00010400h.
        for (std::size_t i = 4; i > 0; --i) {
            value = (value << 8) | file[at + i - 1];
        }
        return value;
    };
    return Mark{word(reader.at()), word(reader.at() + 4)};
}

// The file offset of `mark` in the data segments, or nothing.
std::optional<std::size_t> findInData(std::span<const uint8_t> file, const Section& section,
                                      const Mark& mark) {
    ModuleReader reader(file, section.start, section.end);
    for (uint32_t count = reader.u32(); count > 0; --count) {
        // Segments lie one after another without an index, so each one must be read through its
        // data, even if it can't hold the block, to reach the next.
        const uint32_t kind = reader.u32();
        if (kind != activeSegment && kind != passiveSegment && kind != activeInMemory) {
            throw Failure("its data section holds a segment of an unknown kind");
        }
        const uint32_t memory = kind == activeInMemory ? reader.u32() : 0;
        uint32_t offset = 0;
        // A passive segment has no offset expression; the short circuit keeps its data length from
        // being read as one.
        const bool placed = kind != passiveSegment && reader.constantAddress(offset);
        const auto data = reader.bytes(reader.u32());
        // The test for an address below the segment comes before the subtraction, which would
        // wrap. For a segment at 1024 with 512 bytes, address 1100 is 76 bytes in, which leaves
        // 436 for the block.
        if (!placed || memory != 0 || mark.address < offset ||
            mark.address - offset >= data.size()) {
            continue;
        }
        if (data.size() - (mark.address - offset) < mark.size) {
            throw Failure("its configuration block is cut short in the module's data");
        }
        return static_cast<std::size_t>(data.data() - file.data()) + (mark.address - offset);
    }
    return std::nullopt;
}

std::vector<Section> readSections(std::span<const uint8_t> file) {
    std::vector<Section> sections;
    ModuleReader reader(file, wasmHeader.size(), file.size());
    while (!reader.done()) {
        const uint8_t id = reader.byte();
        const uint32_t size = reader.u32();
        const std::size_t start = reader.at();
        // Moves past the payload and at the same time proves that it lies in the file, so later
        // readers can take start and end as given.
        reader.bytes(size);
        sections.push_back({id, start, start + size});
    }
    return sections;
}

} // namespace

bool hasWasmMagic(std::span<const uint8_t> file) {
    // Compares the magic number without the version, so a module of another version still counts
    // as WebAssembly and locateInWasm can say what is wrong with it.
    return file.size() >= 4 && std::equal(wasmHeader.begin(), wasmHeader.begin() + 4, file.begin());
}

std::size_t locateInWasm(std::span<const uint8_t> file) {
    // The size test also guarantees that readSections starts at or before the end of the file.
    if (file.size() < wasmHeader.size() ||
        !std::equal(wasmHeader.begin(), wasmHeader.end(), file.begin())) {
        throw Failure("it is a WebAssembly module of a version this tool does not read");
    }
    const std::vector<Section> sections = readSections(file);
    std::optional<Mark> mark;
    for (const Section& section : sections) {
        if (section.id != customSection) {
            continue;
        }
        if (const auto found = readMark(file, section)) {
            // The search goes on after the first match, because a second section could name
            // another address and nothing would tell which one holds.
            if (mark) {
                throw Failure("it has more than one " + std::string(wasmBlockSectionName) +
                              " section");
            }
            mark = found;
        }
    }
    if (!mark) {
        throw Failure("it is a WebAssembly module without a " + std::string(wasmBlockSectionName) +
                      " section: not a reader's web module");
    }
    // Checked before the search, so that findInData measures the segment against the size of a
    // whole block.
    if (mark->size != config::configBlockSize) {
        throw Failure("its configuration block looks wrong: the " +
                      std::string(wasmBlockSectionName) + " section names " +
                      std::to_string(mark->size) + " bytes, not " +
                      std::to_string(config::configBlockSize));
    }
    // A second pass over the list, so the custom section may stand before or after the data
    // section.
    for (const Section& section : sections) {
        if (section.id == dataSection) {
            if (const auto offset = findInData(file, section, *mark)) {
                return *offset;
            }
        }
    }
    throw Failure("no data segment of the module holds its configuration block (address " +
                  hex(mark->address) + ")");
}

} // namespace config_tool
