// Scrambling against the reader's own loader, for random keys and lengths
// (empty, one byte, odd, 65,535 and more): the loader gives back the plain
// bytes, descrambling undoes scrambling, and the warnings name what is left out.
#include "config_tool/scrambling.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"
#include "support/fake_pc.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;
using tool_test::randomBytes;

constexpr std::size_t readerLimit = 65535;

// Lengths where word handling can go wrong, then random ones.
std::vector<std::size_t> testLengths(std::mt19937& random) {
    std::vector<std::size_t> lengths{0, 1, 2, 3, 4, 5, 255, 256, 65533, 65534, 65535};
    std::uniform_int_distribution<std::size_t> length(0, 4000);
    for (int i = 0; i < 30; ++i) {
        lengths.push_back(length(random));
    }
    return lengths;
}

uint16_t randomKey(std::mt19937& random) {
    return static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 0xFFFF)(random));
}

// What the loader's descrambling makes of the first bytes of `file`, as the
// reader reads them: at most 65,535.
Bytes loaderDescrambles(const Bytes& file, uint16_t key) {
    const auto buffer = std::make_unique<text::TextBuffer>();
    const std::size_t count = std::min(file.size(), readerLimit);
    std::copy(file.begin(), file.begin() + static_cast<long>(count), buffer->hostBytes());
    text::descramble(*buffer, static_cast<uint16_t>(count), key);
    return Bytes(buffer->hostBytes(), buffer->hostBytes() + count);
}

TEST(Scramble, LoaderGivesBackThePlainBytes) {
    std::mt19937 random(2024);
    for (const std::size_t length : testLengths(random)) {
        const uint16_t key = randomKey(random);
        const Bytes plain = randomBytes(random, length);
        EXPECT_EQ(loaderDescrambles(scrambleText(plain, key), key), plain)
            << "length " << length << " key " << key;
    }
}

// Past 65,535 bytes the reader still sees its first 65,535 exactly, the odd
// last byte among them included.
TEST(Scramble, LongTextsComeOutRightInTheBytesTheReaderReads) {
    std::mt19937 random(99);
    for (const std::size_t length : {65536u, 65537u, 70000u, 131070u, 131071u, 200001u}) {
        const uint16_t key = randomKey(random);
        const Bytes plain = randomBytes(random, length);
        const Bytes scrambled = scrambleText(plain, key);
        EXPECT_EQ(loaderDescrambles(scrambled, key),
                  Bytes(plain.begin(), plain.begin() + readerLimit))
            << "length " << length;
        EXPECT_EQ(descrambleText(scrambled, key), plain) << "length " << length;
    }
}

TEST(Scramble, DescrambleUndoesScramble) {
    std::mt19937 random(5);
    for (const std::size_t length : testLengths(random)) {
        const uint16_t key = randomKey(random);
        const Bytes plain = randomBytes(random, length);
        EXPECT_EQ(descrambleText(scrambleText(plain, key), key), plain) << "length " << length;
        EXPECT_EQ(scrambleText(descrambleText(plain, key), key), plain) << "length " << length;
    }
}

TEST(Scramble, KeyZeroCopies) {
    std::mt19937 random(11);
    const Bytes plain = randomBytes(random, 1001);
    EXPECT_EQ(scrambleText(plain, 0), plain);
    EXPECT_EQ(descrambleText(plain, 0), plain);
}

// Key 1234h adds 2612h (low byte the key's high byte 12h, high byte 34h XOR
// 12h) to each word, which the round trips alone would not catch if both
// directions used the same wrong word.
TEST(Scramble, AddsTheKeysWordToEachWholeWord) {
    EXPECT_EQ(scrambleText(Bytes{'A', 'B', 'C'}, 0x1234), Bytes({0x53, 0x68, 'C'}));
    EXPECT_EQ(scrambleText(Bytes{0xFF, 0xFF}, 0x1234), Bytes({0x11, 0x26})); // wraps
    EXPECT_EQ(scrambleText(Bytes{'Z'}, 0x1234), Bytes({'Z'}));
}

// The whole way: a scrambled file loaded by the reader with the key set
// shows exactly the plain text.
TEST(Scramble, ReaderLoadsTheScrambledFile) {
    std::mt19937 random(77);
    for (const std::size_t length : {1u, 2u, 3u, 1000u, 1001u, 65534u, 65535u, 70001u}) {
        Bytes plain = randomBytes(random, length);
        plain.back() = text::lineFeed;
        config::ReaderConfig config = config::defaultConfig;
        const uint16_t key = randomKey(random);
        config.scrambleKeyBytes[0] = static_cast<uint8_t>(key & 0xFF);
        config.scrambleKeyBytes[1] = static_cast<uint8_t>(key >> 8);

        fake::FakePc pc;
        pc.addFile("README.DAT", scrambleText(plain, key));
        const auto buffer = std::make_unique<text::TextBuffer>();
        ASSERT_TRUE(text::loadText(pc, config, *buffer)) << "length " << length;

        const std::size_t read = std::min(length, readerLimit);
        const auto lastLineFeed =
            std::find(plain.rend() - static_cast<long>(read), plain.rend(), text::lineFeed);
        const auto end = static_cast<std::size_t>(plain.rend() - lastLineFeed);
        ASSERT_EQ(buffer->textEnd(), end) << "length " << length;
        EXPECT_TRUE(
            std::equal(plain.begin(), plain.begin() + static_cast<long>(end), buffer->hostBytes()))
            << "length " << length;
    }
}

TEST(TextWarnings, NameWhatTheReaderLeavesOut) {
    const auto text = [](const std::string& content) {
        return Bytes(content.begin(), content.end());
    };
    Bytes longText;
    while (longText.size() < 70000) {
        const std::string line = "a line of the long text\n";
        longText.insert(longText.end(), line.begin(), line.end());
    }
    struct Case {
        const char* what;
        Bytes plain;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"lines ending in LF", text("one\r\ntwo\n"), {}},
        {"one line feed", text("\n"), {}},
        {"last line open",
         text("one\ntwo"),
         {"the last line has no line feed; the reader will not show its 3 bytes"}},
        {"a DOS end-of-file mark, the end of the text", text("one\n\x1A"), {}},
        {"an end-of-file mark with text after it",
         text("one\n\x1A"
              "two"),
         {"the last line has no line feed; the reader will not show its 4 bytes"}},
        {"no line feed",
         text("one"),
         {"the text holds no line feed; the reader will report a text file error"}},
        {"empty", {}, {"the text is empty; the reader will report a text file error"}},
        {"long",
         longText,
         {"the text is 70,008 bytes long; the reader reads only the first 65,535 bytes and will "
          "not show the rest",
          "the reader will not show the 15 bytes after the last line feed in the bytes it reads"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(textWarnings(test.plain), test.warnings) << test.what;
    }
}

} // namespace
} // namespace config_tool
