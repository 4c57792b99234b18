// The built DOS image as a file: the entry jump, the configuration block with
// its defaults at offset 3, and the checksum that the build stored for the
// self-integrity test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/config/reader_config.h"
#include "hosts/dos/image_checksum.h"

namespace {

using dos::blockOffset;
using dos::checksumOffset;
using dos::codeOffset;

// Loads the built image afresh for each test and checks its bytes against the layout constants and
// checksum function of the DOS host. Each test has its own copy, so one may alter bytes without
// affecting the others.
class DosImage : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ifstream in(READER_COM, std::ios::binary);
        ASSERT_TRUE(in) << READER_COM;
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A fatal failure here skips the test body, so the tests can index the jump and the block
        // without checking the size again.
        ASSERT_GT(image.size(), codeOffset);
    }

    uint16_t size() const { return static_cast<uint16_t>(image.size()); }
    uint16_t storedChecksum() const {
        // The low byte comes first: 34h followed by 12h reads as 1234h.
        return static_cast<uint16_t>(image[checksumOffset] | (image[checksumOffset + 1] << 8));
    }

    std::vector<uint8_t> image;
};

TEST_F(DosImage, OpensWithANearJumpOverTheBlockIntoTheCode) {
    ASSERT_EQ(image[0], 0xE9);
    const auto displacement = static_cast<uint16_t>(image[1] | (image[2] << 8));
    // A near jump counts from the end of its own three bytes, which is where the block starts: a
    // displacement of 10h leads to 13h.
    const auto target = static_cast<uint16_t>(blockOffset + displacement);
    EXPECT_GE(target, codeOffset);
    EXPECT_LT(target, image.size());
}

TEST_F(DosImage, HoldsTheDefaultBlockAtOffsetThree) {
    config::ReaderConfig block;
    std::memcpy(&block, image.data() + blockOffset, sizeof block);
    EXPECT_EQ(std::memcmp(&block, &config::defaultConfig, sizeof block), 0);
    // The literals pin the defaults themselves; the comparison above would still pass if the image
    // and `defaultConfig` changed together.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.fileName)), "README.DAT");
    EXPECT_EQ(block.windowAttribute, 0x0A);
    EXPECT_EQ(block.titleAttribute, 0x4F);
    EXPECT_EQ(block.titleLength, 17);
    EXPECT_EQ(block.textMask, 0xFF);
    EXPECT_EQ(block.scrambleKey(), 0);
}

TEST_F(DosImage, StoresTheChecksumOfItsOwnBytes) {
    EXPECT_EQ(storedChecksum(), dos::imageChecksum(image.data(), size()));
}

// Every single damaged byte outside the block must show; any patch of the
// block must not.
TEST_F(DosImage, ChecksumSeesEveryDamagedByteButNoBlockPatch) {
    const uint16_t intact = dos::imageChecksum(image.data(), size());
    std::vector<uint16_t> missed;
    for (uint16_t offset = 0; offset < size(); ++offset) {
        const bool inBlockOrSum = offset >= blockOffset && offset < codeOffset;
        // XOR with a nonzero value changes any byte, and repeating it restores the byte: 41h
        // becomes 1Bh, then 41h again. So only one byte is wrong at a time.
        image[offset] ^= 0x5A;
        const bool changed = dos::imageChecksum(image.data(), size()) != intact;
        image[offset] ^= 0x5A;
        // An offset is wrong in two cases: a change inside the block or the stored sum that alters
        // the result, or one elsewhere that does not.
        if (changed == inBlockOrSum) {
            missed.push_back(offset);
        }
    }
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(missed.empty()) << missed.size() << " offsets, the first " << missed.front();
}

TEST_F(DosImage, FitsIn16KiB) {
    EXPECT_LE(image.size(), 16u * 1024u) << "the image has " << image.size() << " bytes";
}

} // namespace
