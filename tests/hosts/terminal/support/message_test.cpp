// Checks the messages the reader writes: one longer than the buffer arrives
// whole and in order, counts with commas between thousands, a failed write is
// reported, and names shown with nothing that could act on a terminal.
#include "hosts/terminal/support/message.h"

#include "hosts/terminal/support/file_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace terminal {
namespace {

// What `write` adds to a message, as its stream receives it, and whether the
// message was sent without a failure.
std::pair<std::string, bool> written(const std::function<void(Message&)>& write) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    bool sent = false;
    {
        Message message(stream);
        write(message);
        sent = message.send();
    }
    std::fclose(stream);
    std::string text(bytes, size);
    std::free(bytes);
    return {text, sent};
}

TEST(MessageTest, LongerThanItsBufferArrivesWholeAndInOrder) {
    std::string expected;
    const auto [text, sent] = written([&expected](Message& message) {
        for (int part = 0; part < 400; ++part) {
            const std::string piece(static_cast<std::size_t>(part % 37),
                                    static_cast<char>('a' + part % 26));
            message.add(piece).add('|');
            expected += piece + '|';
        }
    });
    EXPECT_GT(expected.size(), 4096u);
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(sent);
}

TEST(MessageTest, CountsHaveCommasBetweenThousands) {
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {65480, "65,480"},
        {200000, "200,000"},
        {1000000, "1,000,000"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, shown] : cases) {
        EXPECT_EQ(written([value = value](Message& message) { message.addCount(value); }).first,
                  shown);
    }
}

TEST(MessageTest, FailedWriteIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "/dev/full is missing on this machine";
    }
    Message message(full);
    message.add("reader 1.0\n");
    EXPECT_FALSE(message.send());
    std::fclose(full);
}

// Control characters (C0, DEL and C1) and bytes that are not UTF-8 become
// '?', one for each byte taken; well-formed characters stay as they are.
TEST(MessageTest, NamesAreShownWithNothingThatActsOnATerminal) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"README.DAT", "README.DAT"},
        {"caf\xC3\xA9 \xE2\x94\x80.txt", "caf\xC3\xA9 \xE2\x94\x80.txt"},
        {"caf\xE9.txt", "caf?.txt"}, // Latin-1
        {"a\x1B[2Jb", "a?[2Jb"},     // Esc
        {"tab\there\n", "tab?here?"},
        {"\x7F", "?"}, // DEL
        {"\xC2\x9B"
         "31m",
         "?31m"},                // C1 CSI
        {"\xC0\xAF", "??"},      // overlong '/'
        {"\xED\xA0\x80", "???"}, // a surrogate
        {"\xF0\x9F\x98", "???"}, // cut short
        {std::string("a\0b", 3), "a?b"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(
            written([&name = name](Message& message) { addPrintableName(message, name); }).first,
            shown)
            << name;
    }
}

} // namespace
} // namespace terminal
