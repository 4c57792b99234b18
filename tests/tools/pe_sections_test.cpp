// The block in a PE file: found in its named section (with the linker's
// padding of the section's size), refused with a reason where it is not
// there or does not fit; and the checksum a patch keeps right, against the
// linker's own in the built READER.EXE.
#include "config_tool/pe_sections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config_tool/block_locator.h"
#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;
using tool_test::defaultBlock;

constexpr std::size_t peAt = 0x40;
constexpr std::size_t optionalSize = 240;
constexpr std::size_t sectionTable = peAt + 24 + optionalSize;
constexpr std::size_t checksumAt = peAt + 24 + 64;
constexpr std::size_t dataAt = 0x200;

void put(Bytes& file, std::size_t at, uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A 64-bit PE file with one section, `name`, holding `data` (its size in
// memory `virtualSize`, its bytes in the file rounded up to 512).
Bytes makePe(const std::string& name, const Bytes& data, uint32_t virtualSize) {
    const std::size_t rawSize = (data.size() + 511) / 512 * 512;
    Bytes file(dataAt + rawSize, 0);
    file[0] = 'M';
    file[1] = 'Z';
    put(file, 0x3C, peAt, 4);
    file[peAt] = 'P';
    file[peAt + 1] = 'E';
    put(file, peAt + 4, 0x8664, 2);        // Machine: x86-64
    put(file, peAt + 6, 1, 2);             // NumberOfSections
    put(file, peAt + 20, optionalSize, 2); // SizeOfOptionalHeader
    put(file, peAt + 24, 0x20B, 2);        // PE32+
    for (std::size_t i = 0; i < name.size() && i < 8; ++i) {
        file[sectionTable + i] = static_cast<uint8_t>(name[i]);
    }
    put(file, sectionTable + 8, virtualSize, 4);
    put(file, sectionTable + 12, 0x1000, 4);
    put(file, sectionTable + 16, static_cast<uint32_t>(rawSize), 4);
    put(file, sectionTable + 20, dataAt, 4);
    std::copy(data.begin(), data.end(), file.begin() + dataAt);
    return file;
}

Bytes peWithBlock(uint32_t virtualSize = config::configBlockSize) {
    return makePe(".rdrcfg", defaultBlock(), virtualSize);
}

TEST(PeBlock, IsFoundInItsNamedSection) {
    for (const uint32_t size : {105u, 108u, 112u}) {
        const Bytes file = peWithBlock(size);
        const BlockLocation location = locateBlock(file);
        EXPECT_EQ(location.kind, ProgramKind::WindowsPe);
        EXPECT_EQ(location.offset, dataAt) << size;
    }
}

TEST(PeBlock, IsRefusedWhereItIsNotThereOrDoesNotFit) {
    struct Refused {
        const char* what;
        Bytes file;
        const char* reason;
    };
    Bytes cutTable = peWithBlock();
    cutTable.resize(sectionTable + 20);
    Bytes pastEnd = peWithBlock();
    put(pastEnd, sectionTable + 20, static_cast<uint32_t>(pastEnd.size() - 50), 4);
    Bytes twoSections = makePe(".rdrcfg", defaultBlock(), 105);
    put(twoSections, peAt + 6, 2, 2);
    std::copy(twoSections.begin() + sectionTable, twoSections.begin() + sectionTable + 40,
              twoSections.begin() + sectionTable + 40);
    const Refused refused[] = {
        {"no block section", makePe(".data", defaultBlock(), 105), "without a .rdrcfg section"},
        {"section too small", peWithBlock(104), "holds 104 bytes, not 105"},
        {"section too large", peWithBlock(200), "holds 200 bytes, not 105"},
        {"section table cut", cutTable, "past the end of the file"},
        {"section past the end", pastEnd, "runs past the end of the file"},
        {"two block sections", twoSections, "more than one .rdrcfg section"},
        {"not the block", makePe(".rdrcfg", Bytes(105, 0x90), 105), "reserved bytes"},
    };
    for (const Refused& file : refused) {
        try {
            locateBlock(file.file);
            ADD_FAILURE() << file.what << ": accepted";
        } catch (const Failure& failure) {
            EXPECT_NE(std::string(failure.what()).find(file.reason), std::string::npos)
                << file.what << ": " << failure.what();
        }
    }
}

// The little-endian 32-bit word at `at` (the checksum field unless told).
uint32_t word32At(const Bytes& file, std::size_t at = checksumAt) {
    uint32_t value = 0;
    for (std::size_t i = 4; i > 0; --i) {
        value = value << 8 | file.at(at + i - 1);
    }
    return value;
}

TEST(PeChecksum, FollowsEveryByteButItsOwnField) {
    Bytes file = peWithBlock();
    sealProgram(ProgramKind::WindowsPe, file);
    const uint32_t sealed = word32At(file);
    EXPECT_EQ(peChecksum(file), sealed);
    file[dataAt + 30] ^= 0x55;
    EXPECT_NE(peChecksum(file), sealed);
    file.push_back(0x01); // an odd length counts its last byte as a word's low half
    EXPECT_NE(peChecksum(file), peChecksum(Bytes(file.begin(), file.end() - 1)));
}

#ifdef READER_WINDOWS_EXE
TEST(PeChecksum, IsTheLinkersInTheBuiltReaderExe) {
    const Bytes program = tool_test::readBytes(READER_WINDOWS_EXE);
    const std::size_t at = word32At(program, 0x3C); // e_lfanew
    EXPECT_EQ(peChecksum(program), word32At(program, at + 24 + 64));
    const BlockLocation location = locateBlock(program);
    EXPECT_EQ(location.kind, ProgramKind::WindowsPe);
    EXPECT_EQ(Bytes(program.begin() + static_cast<long>(location.offset),
                    program.begin() + static_cast<long>(location.offset + 105)),
              defaultBlock());
}
#endif

} // namespace
} // namespace config_tool
