// The text loader against the fake PC: word-wise descrambling, where the text
// ends, the byte mask, the live line count on the banner, the text file error
// on every way a load can fail, and the settle delay that holds the banner.
#include "core/text/text_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/reader/reader.h"
#include "core/text/line_navigation.h"
#include "support/fake_pc.h"

namespace text {
namespace {

constexpr uint8_t countRow = 8;
// The message starts at column 1, so the expected row keeps a leading blank; trimmed() takes off
// blanks at the end only.
const std::string errorRow = " -- TEXT FILE ERROR, Program abort !";

// For an empty or all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
// string is erased and the result is "".
std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// A fake PC that also records what goes out through the teletype once the
// banner stands, with row 8 as it looks after each character, and what row 8
// shows when the settle delay takes its first reading.
class RecordingPc : public fake::FakePc {
  public:
    // The order matters: the cursor is read before the base call, while it still stands where the
    // character will land, and row 8 is copied afterwards, so that the copy already holds the
    // character.
    void teletype(uint8_t character) override {
        if (recording) {
            typed += static_cast<char>(character);
            typedAt.emplace_back(video.cursorRow(), video.cursorColumn());
        }
        FakePc::teletype(character);
        if (recording && snapshotCountRow) {
            countRowAfterEach.push_back(trimmed(row(countRow)));
        }
    }
    // The counter has to be tested before the base call that counts the reading. It is 0 just for
    // the first one, so later readings of the same delay leave the two snapshots alone.
    uint8_t getSeconds() override {
        if (secondsReadings == 0) {
            countRowAtSettle = trimmed(row(countRow));
            closesAtSettle = closes;
        }
        return FakePc::getSeconds();
    }

    // Stays off while the Load constructor draws the banner; Load::run turns it on, so `typed`
    // holds what the load writes and none of the banner.
    bool recording = false;
    // Has an effect only together with `recording`. Tests that look at the row after each
    // character set it before run().
    bool snapshotCountRow = false;
    std::string typed;
    // Row and column of the cursor just before each character in `typed`, at the same index.
    std::vector<std::pair<uint8_t, uint8_t>> typedAt;
    std::vector<std::string> countRowAfterEach;
    std::string countRowAtSettle;
    std::size_t closesAtSettle = 0;
};

// One load from a fresh banner. The buffer is shared so that a later load can
// be made over what an earlier one left in it.
struct Load {
    // The banner is drawn in the body, after all members exist, and with the default
    // configuration. Tests change `config` after this, so their changes reach loadText but not the
    // banner.
    explicit Load(std::shared_ptr<TextBuffer> into = std::make_shared<TextBuffer>())
        : buffer(std::move(into)) {
        reader::showBanner(pc, config);
    }

    // Stores the file under the name that the default configuration opens. A test that leaves this
    // call out gets a missing file, and one that changes the configured name must call pc.addFile
    // itself.
    Load& file(const std::vector<uint8_t>& bytes, bool readFails = false) {
        pc.addFile("README.DAT", bytes, readFails);
        return *this;
    }
    Load& file(const std::string& bytes, bool readFails = false) {
        return file(fake::bytesOf(bytes), readFails);
    }

    bool run(IntegrityCheck check = nullptr) {
        pc.recording = true;
        return loadText(pc, config, *buffer, check);
    }

    // A 16-bit offset is enough even for the longest text: at textEnd 65535 the loop stops when
    // offset reaches 65535, before an increment could wrap it to 0.
    std::string text() const {
        std::string bytes;
        for (uint16_t offset = 0; offset < buffer->textEnd(); ++offset) {
            bytes += static_cast<char>(buffer->at(offset));
        }
        return bytes;
    }

    // Lines of the loaded text as the viewer finds them.
    int lineCount() const {
        int lines = 0;
        // Ends because nextLine moves forward from any offset before textEnd. With no line feed
        // left in the text it goes straight to textEnd, so such a text counts as one line.
        for (uint16_t p = 0; p < buffer->textEnd(); p = nextLine(*buffer, p)) {
            ++lines;
        }
        return lines;
    }

    RecordingPc pc;
    config::ReaderConfig config = config::defaultConfig;
    std::shared_ptr<TextBuffer> buffer;
};

// Scrambles as a distributor would: adds the subtrahend to each whole
// little-endian word, byte by byte with the carry, and appends `tail` as is.
std::vector<uint8_t> scrambled(const std::string& words, uint16_t subtrahend,
                               const std::string& tail) {
    // `words` must have an even length, as the loop would leave out an odd last byte. With
    // subtrahend FDF0h, "He" (48h 65h) gives 48h + F0h = 138h, stored as 38h with carry 1, then
    // 65h + FDh + 1 = 163h, stored as 63h.
    std::vector<uint8_t> bytes;
    const unsigned low = subtrahend & 0xFFu;
    const unsigned high = subtrahend >> 8;
    // Written as i + 1 < size rather than i < size - 1, which would wrap round for the empty
    // `words` of the one-byte case.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        const unsigned first = static_cast<uint8_t>(words[i]) + low;
        const unsigned second = static_cast<uint8_t>(words[i + 1]) + high + (first >> 8);
        bytes.push_back(static_cast<uint8_t>(first & 0xFFu));
        bytes.push_back(static_cast<uint8_t>(second & 0xFFu));
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

config::ReaderConfig withKey(uint16_t key) {
    config::ReaderConfig config = config::defaultConfig;
    // The key is stored low byte first: 1234h becomes 34h, 12h.
    config.scrambleKeyBytes[0] = static_cast<uint8_t>(key & 0xFF);
    config.scrambleKeyBytes[1] = static_cast<uint8_t>(key >> 8);
    return config;
}

// Worked for key 1234h: the low byte of the result is the key's high byte 12h, and the high byte
// is 34h xor 12h = 26h, giving 2612h. Key 0101h has equal bytes, so its xor is 0 and the result is
// 0001h.
TEST(ScrambleSubtrahend, LowByteIsKeyHighHighByteIsLowXorHigh) {
    struct Case {
        uint16_t key;
        uint16_t subtrahend;
    };
    for (const Case c : {Case{0x1234, 0x2612}, Case{0xF00D, 0xFDF0}, Case{0x00FF, 0xFF00},
                         Case{0xFF00, 0xFFFF}, Case{0x0101, 0x0001}}) {
        EXPECT_EQ(scrambleSubtrahend(c.key), c.subtrahend) << std::hex << "key " << c.key;
    }
}

TEST(TextLoader, UndoesWordScrambling) {
    struct Case {
        const char* name;
        uint16_t key;
        // Given as a number instead of being taken from scrambleSubtrahend, so an error in that
        // function cannot cancel itself out between scrambling and loading.
        uint16_t subtrahend; // worked out by hand from the key
        std::string words;   // an even number of plain bytes, stored scrambled
        std::string tail;    // stored as is
    };
    // The borrow case needs a low byte that overflowed when scrambled: 'H' is stored as 38h, and
    // 38h - F0h must take one from the high byte to give "He" back. In the odd case the final line
    // feed belongs to no whole word and is stored plain.
    const std::vector<Case> cases{
        {"even read", 0x1234, 0x2612, "Hey\r\nthere\r\n", ""},
        {"borrow into the high byte", 0xF00D, 0xFDF0, "Hey\r\nthere\r\n", ""},
        {"odd read keeps its last byte", 0x1234, 0x2612, "Hey\r\nthere!\r", "\n"},
        {"one-byte read changes nothing", 0x1234, 0x2612, "", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        load.config = withKey(c.key);
        load.file(scrambled(c.words, c.subtrahend, c.tail));
        ASSERT_TRUE(load.run());
        EXPECT_EQ(load.text(), c.words + c.tail);
    }
}

TEST(TextLoader, TextEndsAfterLastLineFeedRead) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        // The digits typed one count after another, so "12" means a count of 1 and then of 2, not
        // twelve lines.
        std::string count;
    };
    const std::vector<Case> cases{
        {"terminated", "one\r\ntwo\r\n", "one\r\ntwo\r\n", "12"},
        {"unterminated last line", "one\r\ntwo\r\nthree", "one\r\ntwo\r\n", "12"},
        {"end-of-file mark", "one\r\ntwo\r\n\x1A", "one\r\ntwo\r\n", "12"},
        {"only line feed at offset 0", "\nrest", "\n", "1"},
        {"a lone line feed", "\n", "\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        load.file(c.file);
        ASSERT_TRUE(load.run());
        EXPECT_EQ(load.text(), c.text);
        EXPECT_EQ(load.pc.typed, c.count);
    }
}

TEST(TextLoader, ReadsAtMost65535BytesInOneRead) {
    struct Case {
        const char* name;
        std::string file;
        // 0 can stand for failure because a loaded text holds at least its line feed, so its end
        // is 1 or more.
        uint16_t textEnd; // 0: the text file error
    };
    const std::string tail = "more\nand more\n";
    // The bytes read are offsets 0 to 65534. In the first case the line feed at 65530 gives end
    // 65531, and the one at 65535 is already out of reach. In the second the line feed at 65534
    // gives the highest possible end, 65535.
    const std::vector<Case> cases{
        {"line feed just before the cut", std::string(65530, 'a') + "\nbbbb\n" + tail, 65531},
        {"line feed as the last byte read", std::string(65534, 'a') + "\n" + tail, 65535},
        {"first line feed just past the cut", std::string(65535, 'a') + "\n" + tail, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        load.file(c.file);
        EXPECT_EQ(load.run(), c.textEnd != 0);
        // The tail after the cut holds more line feeds, so a second read would show up here as
        // well as in the text end and the count.
        EXPECT_EQ(load.pc.reads, 1u);
        EXPECT_EQ(load.buffer->textEnd(), c.textEnd);
        EXPECT_EQ(load.pc.typed, c.textEnd != 0 ? "1" : "");
    }
}

TEST(TextLoader, LongFileOfManyLinesCountsOnlyLinesRead) {
    const std::string file = fake::numberedLines(9000);
    // Guards the test itself: a shorter file would be read whole and the cut would not be tested.
    ASSERT_GT(file.size(), 65535u);
    // 65534 is the last offset read, so rfind finds the last line feed within the read, and + 1
    // gives the offset just after it.
    const std::size_t end = file.rfind('\n', 65534) + 1;
    const auto lines = std::count(file.begin(), file.begin() + static_cast<long>(end), '\n');
    Load load;
    load.file(file);
    ASSERT_TRUE(load.run());
    EXPECT_EQ(load.buffer->textEnd(), end);
    EXPECT_EQ(load.text(), file.substr(0, end));
    // The row is compared instead of `typed`, which would hold every count from 1 upwards run
    // together.
    EXPECT_EQ(trimmed(load.pc.row(countRow)), "    Lines: " + std::to_string(lines));
}

// The text end is found in the unmasked bytes; the mask then decides which
// bytes are line feeds, and only those are counted and end lines.
TEST(TextLoader, MaskAppliesAfterTextEndIsFound) {
    struct Case {
        const char* name;
        uint8_t mask;
        std::string file;
        std::string text;
        std::string count;
        int lines;
    };
    // Line feed is 0Ah and carriage return 0Dh. FDh turns 0Ah into 08h and leaves 0Dh alone; F7h
    // turns them into 02h and 05h. 'A' and 'Q' have bits 1 and 3 clear, so they pass both masks
    // unchanged. In the "A\nB\x8A" case the end is fixed at 2 before 8Ah could become a line feed.
    const std::vector<Case> cases{
        {"FFh keeps every byte", 0xFF, "A\xE9\x8A\r\n", "A\xE9\x8A\r\n", "1", 1},
        {"7Fh clears bit 7", 0x7F, "\xC1\xE2\n", "Ab\n", "1", 1},
        {"7Fh turns 8Ah into a line feed", 0x7F, "A\x8Az\n", "A\nz\n", "12", 2},
        {"8Ah after the last line feed is no text", 0x7F, "A\nB\x8A", "A\n", "1", 1},
        {"FDh clears bit 1: one line, no count", 0xFD, "A\r\nQ\r\n", "A\r\x08Q\r\x08", "", 1},
        {"F7h clears bit 3: one line, no count", 0xF7, "A\r\nQ\r\n", "A\x05\x02Q\x05\x02", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        load.config.textMask = c.mask;
        load.file(c.file);
        ASSERT_TRUE(load.run());
        EXPECT_EQ(load.text(), c.text);
        EXPECT_EQ(load.pc.typed, c.count);
        // Differs from the typed count when the mask leaves no line feed: nothing is counted, yet
        // nextLine still finds one line reaching to textEnd.
        EXPECT_EQ(load.lineCount(), c.lines);
        if (c.count.empty()) {
            EXPECT_EQ(trimmed(load.pc.row(countRow)), "    Lines:");
        }
    }
}

TEST(TextLoader, CountGrowsOnRow8FromColumn11) {
    Load load;
    load.pc.snapshotCountRow = true;
    load.file("one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(load.run());
    EXPECT_EQ(load.pc.typed, "123");
    // Three equal entries: each one-digit count starts again at column 11, right after the 11
    // characters of "    Lines: ", and overwrites the one before.
    const std::vector<std::pair<uint8_t, uint8_t>> at(3, {8, 11});
    EXPECT_EQ(load.pc.typedAt, at);
    EXPECT_EQ(load.pc.countRowAfterEach,
              (std::vector<std::string>{"    Lines: 1", "    Lines: 2", "    Lines: 3"}));
    // By the first reading of the delay the final count must be on screen and the file already
    // closed.
    EXPECT_EQ(load.pc.countRowAtSettle, "    Lines: 3");
    EXPECT_EQ(load.pc.closesAtSettle, 1u);
    for (uint8_t column = 0; column < platform::screenColumns; ++column) {
        EXPECT_EQ(load.pc.attributeAt(countRow, column), 0x07);
    }
}

TEST(TextLoader, TwoDigitCountCoversTheOneBefore) {
    Load load;
    load.pc.snapshotCountRow = true;
    load.file(fake::numberedLines(10));
    ASSERT_TRUE(load.run());
    // Nine one-digit counts, then the two characters of 10. Entry 8 is the row after the ninth
    // character; the '1' that follows covers the 9, so no erasing is needed between counts.
    EXPECT_EQ(load.pc.typed, "12345678910");
    EXPECT_EQ(load.pc.countRowAfterEach.at(8), "    Lines: 9");
    EXPECT_EQ(load.pc.countRowAfterEach.back(), "    Lines: 10");
}

TEST(WriteDecimal, MostSignificantDigitFirstWithoutLeadingZeros) {
    struct Case {
        uint16_t value;
        const char* digits;
    };
    // 0 must still give one digit, 1907 keeps a zero inside the number, and 65535 is the largest
    // value the parameter can hold.
    for (const Case c : {Case{0, "0"}, Case{7, "7"}, Case{10, "10"}, Case{100, "100"},
                         Case{1907, "1907"}, Case{65535, "65535"}}) {
        RecordingPc pc;
        pc.recording = true;
        writeDecimal(pc, c.value);
        EXPECT_EQ(pc.typed, c.digits);
    }
}

// Every failure shows one message at row 23, column 1, with a beep, and
// nothing else: no count, no settle delay, no text.
TEST(TextLoader, FailuresShowTheTextFileError) {
    struct Case {
        const char* name;
        bool exists;
        std::string file;
        bool readFails;
        std::size_t reads;
        std::size_t closes;
    };
    const std::vector<Case> cases{
        {"missing file: no read", false, "", false, 0, 0},
        {"read failure: file closed", true, "one\r\n", true, 1, 1},
        {"empty file", true, "", false, 1, 1},
        {"no line feed", true, "one line", false, 1, 1},
        {"one byte, no line feed", true, "x", false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        if (c.exists) {
            load.file(c.file, c.readFails);
        }
        // Copied before the load, so that each row except 23 can be compared with the banner as it
        // stood.
        const pc::PcVideo banner = load.pc.video;
        EXPECT_FALSE(load.run());
        EXPECT_EQ(load.buffer->textEnd(), 0);
        EXPECT_EQ(load.pc.opened, std::vector<std::string>{"README.DAT"});
        EXPECT_EQ(load.pc.reads, c.reads);
        EXPECT_EQ(load.pc.closes, c.closes);
        EXPECT_EQ(load.pc.beeps(), 1u);
        EXPECT_EQ(load.pc.secondsReadings, 0u);
        EXPECT_EQ(load.pc.typed, "");
        EXPECT_EQ(trimmed(load.pc.row(23)), errorRow);
        for (uint8_t row = 0; row < platform::screenRows; ++row) {
            if (row != 23) {
                EXPECT_EQ(load.pc.row(row), banner.rowText(row)) << "row " << int{row};
            }
        }
        // A new PcVideo has the attributes of an untouched screen, so this shows that the error
        // message changes characters and no colours.
        EXPECT_EQ(load.pc.video.dumpAttributes(), pc::PcVideo().dumpAttributes());
    }
}

// What an earlier load left in the buffer past the bytes read never becomes text.
TEST(TextLoader, StaleBufferBytesNeverBecomeText) {
    struct Case {
        const char* name;
        std::string second;
        std::string text; // empty: the text file error
    };
    const std::vector<Case> cases{
        {"shorter file", "ab\n", "ab\n"},
        {"one byte over a stale line feed at offset 1", "x", ""},
        {"no line feed over stale ones", "abcdefghijklmno", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load first;
        // Leaves line feeds at offsets 1 and 27. The one-byte file ends right before the first;
        // the 15-byte file overwrites the first and stops short of the second. A search that ran
        // past the bytes read would find one of them.
        first.file("a\nbcdefghijklmnopqrstuvwxyz\n");
        ASSERT_TRUE(first.run());
        // Shares the buffer but has its own PC, so the first load's file, screen and counters play
        // no part in the second.
        Load second(first.buffer);
        second.file(c.second);
        EXPECT_EQ(second.run(), !c.text.empty());
        EXPECT_EQ(second.text(), c.text);
    }
}

TEST(TextLoader, OpensFileNameUpToItsZeroOrAll15Bytes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> field; // all 15 bytes of fileName
        std::string opened;
    };
    // The zeros inside the names survive only because the callers pass std::string an explicit
    // length of 15; built from a bare literal, the string would end at the first zero.
    const auto field = [](const std::string& bytes) {
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const std::vector<Case> cases{
        {"14 characters", field(std::string("LONGNAME12.TXT\0", 15)), "LONGNAME12.TXT"},
        {"bytes after the zero", field(std::string("A.TXT\0JUNK.DAT\0", 15)), "A.TXT"},
        {"no zero in the field", field("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        // Must hold before the memcpy below, which copies as many bytes as the case supplies into
        // the fixed field.
        ASSERT_EQ(c.field.size(), config::fileNameCapacity);
        std::memcpy(load.config.fileName, c.field.data(), c.field.size());
        load.pc.addFile(c.opened, "text\r\n");
        EXPECT_TRUE(load.run());
        EXPECT_EQ(load.pc.opened, std::vector<std::string>{c.opened});
    }
}

TEST(TextLoader, SettleDelayWaitsForTwoSecondsDifference) {
    struct Case {
        const char* name;
        std::vector<uint8_t> clock; // every reading the delay must take
    };
    // The delay ends at the first reading two or more away from the first one, in either
    // direction, with no allowance for the minute wrapping: 59 then 0 differ by 59. In 1, 0, 3 the
    // difference of -1 must count as one; taken as an unsigned byte it would be 255 and end the
    // delay too early.
    const std::vector<Case> cases{
        {"59 then 0 ends at once", {59, 0}},
        {"10 then 12", {10, 12}},
        {"10, 10, 11, 12", {10, 10, 11, 12}},
        {"backwards by two", {30, 28}},
        {"measured from the first reading", {10, 11, 12}},
        {"either side of the first", {30, 29, 31, 32}},
        {"one below the first is not two", {1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        load.file("line\r\n");
        load.pc.clock.assign(c.clock.begin(), c.clock.end());
        load.pc.clock.push_back(c.clock.front()); // a reading too many would not end it
        load.pc.clock.push_back(c.clock.front());
        ASSERT_TRUE(load.run());
        // An exact count catches both errors: a delay that stops early takes fewer readings, and
        // one that goes on uses the added ones, which equal the first and so cannot end it.
        EXPECT_EQ(load.pc.secondsReadings, c.clock.size());
    }
}

// The build's own image check runs once the count stands and before the settle
// delay; when it fails the load fails with the check's message, not the text
// file error, and the banner is not held.
TEST(TextLoader, IntegrityCheckRunsBetweenCountAndSettleDelay) {
    // The check captures nothing, so its verdict and what it sees pass through statics. The 99
    // cannot be mistaken for the expected 0 readings if the check is not called on the first pass.
    static std::string countRowAtCheck;
    static std::size_t readingsAtCheck = 99;
    static bool verdict = true;
    const IntegrityCheck check = [](platform::PcServices& services) {
        // The cast is valid because loadText is given the RecordingPc of `load`; row() and
        // secondsReadings are needed from it.
        auto& pc = static_cast<RecordingPc&>(services);
        countRowAtCheck = trimmed(pc.row(countRow));
        readingsAtCheck = pc.secondsReadings;
        return verdict;
    };
    for (const bool intact : {true, false}) {
        SCOPED_TRACE(intact ? "intact" : "damaged");
        verdict = intact;
        Load load;
        load.file("A\r\nB\r\n");
        EXPECT_EQ(load.run(check), intact);
        EXPECT_EQ(countRowAtCheck, "    Lines: 2");
        EXPECT_EQ(readingsAtCheck, 0u);
        EXPECT_EQ(load.pc.secondsReadings == 0, !intact);
        // "A\r\nB\r\n" is 6 bytes long. After a failed check the end must be 0, although a text
        // with a valid end had been read and counted.
        EXPECT_EQ(load.buffer->textEnd(), intact ? 6 : 0);
        // This check writes no message of its own, so row 23 must be blank in both passes; the
        // text file error would show up here.
        EXPECT_EQ(trimmed(load.pc.row(23)), "");
    }
}

} // namespace
} // namespace text
