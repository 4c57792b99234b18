// Finding the block: in the reader as built, in ELF files of both classes and
// in a DOS .COM image; and the refusal, with its reason, of every file that
// holds no block that looks right.
#include "config_tool/block_locator.h"

#include <gtest/gtest.h>

#include <functional>

#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;
using tool_test::defaultBlock;
using tool_test::makeCom;
using tool_test::makeElf;

// The location must come from locateBlock on these same bytes, as the range is not checked here.
// For a .COM image with offset 3 it copies bytes 3 to 107, 105 in all.
Bytes blockAt(const Bytes& file, const BlockLocation& location) {
    return Bytes(file.begin() + static_cast<long>(location.offset),
                 file.begin() + static_cast<long>(location.offset + config::configBlockSize));
}

// Besides the place of the block, this holds the build to the fixture: a changed default in the
// reader fails here until defaultBlock gives the same bytes.
TEST(LocateBlock, FindsTheDefaultBlockInTheBuiltReader) {
    const Bytes reader = tool_test::readBytes(READER_EXE);
    const BlockLocation location = locateBlock(reader);
    EXPECT_EQ(location.kind, ProgramKind::LinuxElf);
    EXPECT_EQ(blockAt(reader, location), defaultBlock());
}

TEST(LocateBlock, FindsTheSectionInBothElfClasses) {
    Bytes block = defaultBlock();
    // Byte 2 is not one of the reserved bytes (0, 1, 4 and 5) that the refusals below turn on, so
    // the changed block must still be accepted.
    block[2] = 0x1E; // so the block is told from the defaults elsewhere
    for (const bool is64 : {true, false}) {
        const Bytes file = makeElf(
            is64, {{".text", Bytes(40, 0x90)}, {".reader_config", block}, {".data", Bytes(8, 1)}});
        const BlockLocation location = locateBlock(file);
        EXPECT_EQ(location.kind, ProgramKind::LinuxElf);
        EXPECT_EQ(blockAt(file, location), block) << (is64 ? "ELF64" : "ELF32");
    }
}

// Files with very many sections keep the count and the names index in
// section 0's header, marked by a count of 0 and a names index of FFFFh.
TEST(LocateBlock, FindsTheSectionWithTheCountInSectionZero) {
    Bytes file = makeElf(true, {{".text", Bytes(40, 0x90)}, {".reader_config", defaultBlock()}});
    // The section headers are the last thing in the file, 64 bytes each in ELF64, so the table is
    // found by counting back from the end. Adding a section above means changing the 4 here, and
    // the count and names index below.
    const std::size_t table = file.size() - 4 * 64; // null, .text, block, names
    // Writes little-endian, the low byte first: put(table + 32, 4, 8) gives 04h and then seven 00h
    // bytes.
    const auto put = [&file](std::size_t at, uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            file[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    put(60, 0, 2);         // e_shnum
    put(62, 0xFFFF, 2);    // e_shstrndx
    put(table + 32, 4, 8); // section 0's sh_size: the count
    put(table + 40, 3, 4); // section 0's sh_link: the names index
    EXPECT_EQ(blockAt(file, locateBlock(file)), defaultBlock());
}

TEST(LocateBlock, FindsTheBlockAfterTheComEntryJump) {
    const Bytes image = makeCom(defaultBlock());
    const BlockLocation location = locateBlock(image);
    EXPECT_EQ(location.kind, ProgramKind::DosCom);
    // The entry jump takes three bytes, E9h and a 16-bit distance, so the block fills 3 to 107 and
    // the code starts at 108.
    EXPECT_EQ(location.offset, 3u);
    // The shortest image: the jump, the block and one byte of code behind it.
    EXPECT_EQ(locateBlock(makeCom(defaultBlock(), 1)).offset, 3u);
}

// The bytes come from a function, so each file is built inside the test's try block, when its turn
// comes.
struct RefusedFile {
    const char* what;
    std::function<Bytes()> make;
    const char* reason; // a part of the message
};

// Works on its own copy. The checked at() throws when a field offset no longer fits the file, so a
// wrong offset fails the test and can't write outside the bytes.
Bytes withByte(Bytes bytes, std::size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// Type 1 (SHT_PROGBITS) has its bytes in the file; type 8 (SHT_NOBITS) only claims room in memory,
// which is how a case below gets a section of the right name and size with nothing to read. The
// headers come out in the order null, .text, block, names, and the cases that count back from the
// file's end rely on that.
Bytes elfWithBlock(const Bytes& block, uint32_t type = 1) {
    return makeElf(true, {{".text", Bytes(16, 0x90)}, {".reader_config", block, type}});
}

// Where the ELF64 header keeps e_shoff, e_shentsize and e_shnum.
constexpr std::size_t sectionTableField = 40;
// Both fields are two bytes, low byte first. An entry size of 8 can't hold a 64-byte header, and
// 40h in the count's high byte turns 4 sections into 4004h (16388), about 1 MiB of headers.
constexpr std::size_t sectionEntrySizeField = 58;
constexpr std::size_t sectionCountField = 60;

// Each case spoils one thing in a file that is otherwise right, so that the reason names that
// fault and not an earlier one. In the .COM cases the jump lands at 3 plus its distance: a low
// byte of 50 gives 53, inside the block, and a high byte of 10h gives at least 1003h, past the
// image.
const std::vector<RefusedFile>& refusedFiles() {
    static const std::vector<RefusedFile> files = {
        {"empty file", [] { return Bytes{}; }, "too short"},
        {"text file", [] { return Bytes(200, 'a'); }, "not a reader program file"},
        {"short text",
         [] {
             return Bytes{'h', 'i', '\n'};
         },
         "too short"},
        {"one byte", [] { return Bytes{'h'}; }, "too short to be a reader program file (1 byte)"},
        {"a jump's first byte alone", [] { return Bytes{0xE9}; },
         "configuration block (1 byte, at least"},
        {"ELF without the section",
         [] {
             return makeElf(true, {{".text", Bytes(200, 0x90)}});
         },
         "without a .reader_config section"},
        {"section one byte short",
         [] {
             Bytes block = defaultBlock();
             // 104 and 106 bytes are both refused: the size must match exactly, not just be large
             // enough.
             block.pop_back();
             return elfWithBlock(block);
         },
         "holds 104 bytes, not 105"},
        {"section one byte long",
         [] {
             Bytes block = defaultBlock();
             block.push_back(0);
             return elfWithBlock(block);
         },
         "holds 106 bytes, not 105"},
        {"section without file bytes", [] { return elfWithBlock(defaultBlock(), 8); },
         "no bytes in the file"},
        {"two sections",
         [] {
             return makeElf(
                 false, {{".reader_config", defaultBlock()}, {".reader_config", defaultBlock()}});
         },
         "more than one"},
        {"reserved byte 0", [] { return elfWithBlock(withByte(defaultBlock(), 0, 0x01)); },
         "reserved bytes 01 02 0C 0A where a reader has 00 02 0C 0A"},
        {"reserved byte 1", [] { return elfWithBlock(withByte(defaultBlock(), 1, 0x00)); },
         "reserved bytes 00 00 0C 0A"},
        {"reserved byte 4", [] { return makeCom(withByte(defaultBlock(), 4, 0x0D)); },
         "reserved bytes 00 02 0D 0A"},
        {"reserved byte 5", [] { return makeCom(withByte(defaultBlock(), 5, 0xFF)); },
         "reserved bytes 00 02 0C FF"},
        {"section headers cut off",
         [] {
             Bytes file = elfWithBlock(defaultBlock());
             // Cuts into the last header, the names section's, while the header at the front still
             // promises all four.
             file.resize(file.size() - 10);
             return file;
         },
         "past the end of the file"},
        {"names past the end",
         [] {
             Bytes file = elfWithBlock(defaultBlock());
             // Byte 3 of sh_offset, at 24 in the header, is the top byte of its low half: 7Fh
             // there moves the offset to about 2 GiB.
             return withByte(file, file.size() - 64 + 24 + 3, 0x7F); // sh_offset of the names
         },
         "past the end of the file"},
        {"section past the end",
         [] {
             Bytes file = elfWithBlock(defaultBlock());
             // The block's header is the last but one, hence two headers back from the end.
             return withByte(file, file.size() - 2 * 64 + 24 + 3, 0x7F); // the block's sh_offset
         },
         "section runs past the end of the file"},
        {"section headers missing",
         [] {
             // A table offset of 0 means no section headers. The file is far below 64 KiB, so
             // clearing the two low bytes clears the whole offset.
             return withByte(withByte(elfWithBlock(defaultBlock()), sectionTableField, 0),
                             sectionTableField + 1, 0);
         },
         "without section headers"},
        {"impossible header size",
         [] { return withByte(elfWithBlock(defaultBlock()), sectionEntrySizeField, 8); },
         "impossible size"},
        {"too many sections",
         [] { return withByte(elfWithBlock(defaultBlock()), sectionCountField + 1, 0x40); },
         "past the end of the file"},
        {"big-endian ELF", [] { return withByte(elfWithBlock(defaultBlock()), 5, 2); },
         "big-endian"},
        {"unknown ELF class", [] { return withByte(elfWithBlock(defaultBlock()), 4, 3); },
         "unknown class"},
        {"COM one byte short",
         [] {
             // No code gives 3 + 105 = 108 bytes, and one less gives the 107 of the message. The
             // next case keeps all 108: long enough, but its jump has nothing behind the block to
             // land on.
             Bytes image = makeCom(defaultBlock(), 0);
             image.pop_back();
             return image;
         },
         "too short for a DOS program with a configuration block (107 bytes, at least 108 needed)"},
        {"COM without code", [] { return makeCom(defaultBlock(), 0); }, "does not jump over"},
        {"COM jump into the block", [] { return withByte(makeCom(defaultBlock()), 1, 50); },
         "does not jump over"},
        {"COM jump past the image", [] { return withByte(makeCom(defaultBlock()), 2, 0x10); },
         "does not jump over"},
        {"COM without the block", [] { return makeCom(Bytes(105, 0x90)); }, "reserved bytes"},
        {"jump elsewhere", [] { return withByte(makeCom(defaultBlock()), 0, 0xEB); },
         "not a reader program file"},
    };
    return files;
}

TEST(LocateBlock, RefusesFilesWithoutARightBlock) {
    for (const RefusedFile& file : refusedFiles()) {
        // A file that is accepted is noted without ending the loop, so one run reports every wrong
        // case. An exception other than Failure is not caught and ends the test.
        try {
            locateBlock(file.make());
            ADD_FAILURE() << file.what << ": accepted";
        } catch (const Failure& failure) {
            // Only a part of the message is compared, so the wording around it may change while
            // the reason must stay.
            EXPECT_NE(std::string(failure.what()).find(file.reason), std::string::npos)
                << file.what << ": " << failure.what();
        }
    }
}

} // namespace
} // namespace config_tool
