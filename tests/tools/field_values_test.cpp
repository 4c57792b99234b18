// Values as a distributor writes them: the three number forms, title and name
// texts with escapes and UTF-8, each field's limits, and the form show prints,
// which set must take back.
#include "config_tool/field_values.h"

#include <gtest/gtest.h>

#include <random>

#include "config_tool/tool_errors.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;

// Follows a value into a config block and back out: parseNumber and parseByteText read single
// values, encodeField turns a field's value into bytes or refuses it, storeField places them in
// the block, and formatField prints them again. The first tests take the parsers and escapeBytes
// alone; the later ones look fields up through field. Tests that set a value use blockWith, which
// starts from a new default block each time, so no case depends on an earlier one.
TEST(ParseNumber, TakesDecimalAndBothHexadecimalForms) {
    // A leading zero does not mean octal: "0079" is 79. With either marker the digits are
    // hexadecimal, so "4Fh" is 4 * 16 + 15, also 79.
    const std::pair<const char*, uint64_t> accepted[] = {
        {"0", 0},
        {"79", 79},
        {"0079", 79},
        {"0x4F", 0x4F},
        {"0X4f", 0x4F},
        {"4Fh", 0x4F},
        {"4fH", 0x4F},
        {"0FFh", 0xFF},
        {"FFh", 0xFF},
        {"0xFFFF", 0xFFFF},
        {"65535", 65535},
        {"10000h", 0x10000},
        {"99999999999999999999999", UINT64_MAX}, // saturates, so every limit refuses it
    };
    for (const auto& [text, value] : accepted) {
        EXPECT_EQ(parseNumber(text), std::optional<uint64_t>(value)) << text;
    }
}

// A marker without digits and both markers at once are refused, and "4F" without a marker is not
// guessed to be hexadecimal. Nothing is trimmed or read in part, so a space on either side is
// enough to refuse the text.
TEST(ParseNumber, RefusesWhatIsNoneOfTheForms) {
    for (const char* text : {"", "h", "0x", "0xh", "0x4Fh", "4F", "-1", "+1", " 1", "1 ", "1.0",
                             "x4F", "4Fhh", "ten"}) {
        EXPECT_EQ(parseNumber(text), std::nullopt) << text;
    }
}

TEST(ParseByteText, TurnsEscapesAndUtf8IntoCodePage437Bytes) {
    const std::pair<const char*, Bytes> cases[] = {
        {"Acme", {'A', 'c', 'm', 'e'}},
        {"", {}},
        {"\\xF8\\xf8", {0xF8, 0xF8}},
        {"\\x01\\x1EHi", {0x01, 0x1E, 'H', 'i'}},
        {"a\\\\b", {'a', '\\', 'b'}},
        {"C:\\DOS", {'C', ':', '\\', 'D', 'O', 'S'}}, // a lone backslash stands for itself
        {"\\", {'\\'}},
        {"20\u00B0C", {'2', '0', 0xF8, 'C'}},       // degree sign
        {"\u2550\u2665\u00E9", {0xCD, 0x03, 0x82}}, // double line, heart, e acute
        {"\u00A0", {0xFF}},                         // no-break space
    };
    for (const auto& [argument, bytes] : cases) {
        EXPECT_EQ(parseByteText(argument, true), bytes) << argument;
    }
}

TEST(ParseByteText, RefusesWhatNoByteStandsFor) {
    // Characters whose byte would act as a control code are refused here, though the test above
    // accepts the same byte 01h when it is written as an escape. With a single backslash, as in
    // "\x7F", the literal holds the raw byte itself.
    const std::pair<const char*, const char*> cases[] = {
        {"\\x4", "two hexadecimal digits"},
        {"\\xG0", "two hexadecimal digits"},
        {"\u20AC", "not in code page 437"}, // euro sign
        {"\u263A", "attribute change"},     // would be 01h
        {"\u25D9", "one row down"},         // would be 0Ah
        {"\u266A", "first column"},         // would be 0Dh
        {"a\tb", "control character 09h"},
        {"\x7F", "control character 7Fh"},
        {"\xF8", "not UTF-8"}, // a code page 437 byte given raw
        {"\xC3", "inside a UTF-8 character"},
        {"\xC0\x80", "not UTF-8"},     // overlong zero
        {"\xED\xA0\x80", "not UTF-8"}, // surrogate
    };
    for (const auto& [argument, reason] : cases) {
        try {
            parseByteText(argument, true);
            ADD_FAILURE() << "accepted " << argument;
        } catch (const Failure& failure) {
            // Only a fragment of the message is looked for, so the wording around it may change
            // freely.
            EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos)
                << argument << ": " << failure.what();
        }
    }
}

// With false, a byte above 7Fh has to be given as an escape: "\\x8E" passes, while the letter that
// code page 437 keeps at 8Eh is refused.
TEST(ParseByteText, TakesOnlyAsciiForADosName) {
    EXPECT_EQ(parseByteText("DOCS\\READ.ME", false),
              Bytes({'D', 'O', 'C', 'S', '\\', 'R', 'E', 'A', 'D', '.', 'M', 'E'}));
    EXPECT_EQ(parseByteText("\\x8E.TXT", false), Bytes({0x8E, '.', 'T', 'X', 'T'}));
    EXPECT_THROW(parseByteText("\u00C4.TXT", false), Failure);
}

// Whatever the bytes, what show prints is what set reads back.
TEST(EscapeBytes, IsReadBackAsTheSameBytes) {
    Bytes every(256);
    for (int i = 0; i < 256; ++i) {
        every[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    }
    // All 256 values go through, so escapeBytes must escape whatever parseByteText refuses raw; a
    // tab left as it is would throw. Zero passes here as well, since it is encodeField that
    // refuses it.
    EXPECT_EQ(parseByteText(escapeBytes(every), true), every);
    EXPECT_EQ(escapeBytes(Bytes{' ', ' ', 0xF8, 'M', '\\', 0x01, 0x7F}), "  \\xF8M\\\\\\x01\\x7F");
    // The fixed seed makes a failure repeatable. The lengths run from 0 to 147 in steps of 3, and
    // reading back with false means the printed form must do without non-ASCII characters.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        const Bytes bytes = tool_test::randomBytes(random, static_cast<std::size_t>(round * 3));
        EXPECT_EQ(parseByteText(escapeBytes(bytes), false), bytes);
    }
}

// Throws for an unknown name, so a misspelt field stops the test with that name rather than with a
// null dereference.
const config::ConfigField& field(std::string_view name) {
    const config::ConfigField* found = findField(name);
    if (found == nullptr) {
        throw std::logic_error("no field " + std::string(name));
    }
    return *found;
}

// Sets one field of a default block and returns the block.
Bytes blockWith(std::string_view name, std::string_view value) {
    Bytes block = tool_test::defaultBlock();
    // encodeField is evaluated before storeField is entered, so a refused value throws and no
    // block is returned.
    storeField(block, field(name), encodeField(field(name), value));
    return block;
}

TEST(Fields, ReservedFieldsAreNotFoundByName) {
    EXPECT_EQ(findField("reserved"), nullptr);
    // The lookup is case-sensitive.
    EXPECT_EQ(findField("titletext"), nullptr);
    EXPECT_NE(findField("titleText"), nullptr);
}

TEST(Fields, DefaultBlockShowsTheDefaults) {
    const Bytes block = tool_test::defaultBlock();
    // Each kind of field has its own printed form: attributes and mask as two hexadecimal digits,
    // the key as four, titleLength in decimal, the file name bare, and the title in quotes, which
    // make its leading spaces visible.
    const std::pair<const char*, const char*> shown[] = {
        {"windowAttribute", "0Ah"},
        {"titleAttribute", "4Fh"},
        {"fileName", "README.DAT"},
        {"titleLength", "17"},
        {"titleText", "\"  \\xF8Mavrolin Ent\""},
        {"textMask", "FFh"},
        {"scrambleKey", "0000h"},
    };
    for (const auto& [name, text] : shown) {
        EXPECT_EQ(formatField(block, field(name)), text) << name;
    }
}

struct SetCase {
    const char* field;
    const char* value;
    const char* shown;
};

// Each field at its limits and in each number form; only the field's own bytes
// change.
TEST(Fields, SetThenShowEachField) {
    // An escape takes exactly two digits, so "\\x4Fthere" is the byte 4Fh, the letter O, followed
    // by "there". The longest file name here has 14 characters, which leaves one byte of the field
    // for the zero.
    const SetCase cases[] = {
        {"windowAttribute", "1Eh", "1Eh"},
        {"windowAttribute", "0", "00h"},
        {"windowAttribute", "255", "FFh"},
        {"titleAttribute", "0x2F", "2Fh"},
        {"titleLength", "78", "78"},
        {"titleLength", "0", "0"},
        {"titleLength", "10h", "16"},
        {"textMask", "7Fh", "7Fh"},
        {"scrambleKey", "0xBEEF", "BEEFh"},
        {"scrambleKey", "65535", "FFFFh"},
        {"scrambleKey", "1", "0001h"},
        {"fileName", "MANUAL.TXT", "MANUAL.TXT"},
        {"fileName", "ABCDEFGHIJ.TXT", "ABCDEFGHIJ.TXT"},
        {"fileName", "DOCS\\A.TXT", "DOCS\\\\A.TXT"},
        {"titleText", "Acme \u00B0 Docs", "\"Acme \\xF8 Docs\""},
        {"titleText", "\\x01\\x1EHi\\x01\\x4Fthere", "\"\\x01\\x1EHi\\x01Othere\""},
        {"titleText", "", "\"\""},
    };
    const Bytes defaults = tool_test::defaultBlock();
    for (const SetCase& test : cases) {
        const config::ConfigField& changed = field(test.field);
        const Bytes block = blockWith(test.field, test.value);
        EXPECT_EQ(formatField(block, changed), test.shown) << test.field << " " << test.value;
        for (std::size_t i = 0; i < block.size(); ++i) {
            if (i < changed.offset || i >= changed.offset + changed.width) {
                // Stops the test at the first stray byte instead of reporting every one after it.
                ASSERT_EQ(block[i], defaults[i]) << test.field << " changed byte " << i;
            }
        }
    }
}

TEST(Fields, ShorterTextClearsTheRestOfTheField) {
    const Bytes block = blockWith("titleText", "Hi");
    const config::ConfigField& title = field("titleText");
    EXPECT_EQ(block[title.offset + 2u], 0);
    // Everything from the third byte to the field's end must be zero, not just one terminator, so
    // nothing of the default title stays behind in the block.
    EXPECT_EQ(
        std::count(block.begin() + title.offset + 2, block.begin() + title.offset + title.width, 0),
        title.width - 2);
    // Without a zero after the new name, the default README.DAT would show through as
    // "AEADME.DAT".
    EXPECT_EQ(formatField(blockWith("fileName", "A"), field("fileName")), "A");
}

TEST(Fields, LongestTitleKeepsItsZero) {
    // 79 characters fill bytes 0 to 78 of the field, and byte 79 has to stay zero. One character
    // more is among the refused cases below.
    const Bytes block = blockWith("titleText", std::string(79, 'x'));
    const config::ConfigField& title = field("titleText");
    EXPECT_EQ(block[title.offset + 78u], 'x');
    EXPECT_EQ(block[title.offset + 79u], 0);
}

// A block patched by other means may lack the zero: show stops at the field's end.
TEST(Fields, TextWithoutZeroShowsTheWholeField) {
    Bytes block = tool_test::defaultBlock();
    const config::ConfigField& name = field("fileName");
    // Written straight into the block, because encodeField refuses a name of 15 characters and so
    // cannot produce this state.
    std::fill(block.begin() + name.offset, block.begin() + name.offset + name.width, 'N');
    EXPECT_EQ(formatField(block, name), std::string(15, 'N'));
}

struct RefusedCase {
    const char* field;
    std::string value;
    bool usageError; // malformed, rather than beyond the block's limits
};

TEST(Fields, RefusesValuesThatBreakTheBlock) {
    // Text limits count bytes after conversion: 78 letters and two degree signs are 82 bytes of
    // UTF-8 but 80 in code page 437, one too many. A huge number is still well formed, so it
    // counts as beyond the limit and not as malformed.
    const RefusedCase cases[] = {
        {"fileName", "ABCDEFGHIJK.TXT", false}, // 15 characters
        {"fileName", "A\\x00B", false},
        {"fileName", "", false},
        {"fileName", "\u00C4.TXT", false},
        {"titleText", std::string(80, 'x'), false},
        {"titleText", std::string(78, 'x') + "\u00B0\u00B0", false}, // 80 bytes
        {"titleText", "Hi\\x00there", false},
        {"titleText", "\u20AC", false},
        {"titleLength", "79", false},
        {"titleLength", "4Fh", false},
        {"windowAttribute", "256", false},
        {"titleAttribute", "100h", false},
        {"textMask", "0x100", false},
        {"scrambleKey", "10000h", false},
        {"scrambleKey", "65536", false},
        {"scrambleKey", "99999999999999999999999", false},
        {"windowAttribute", "abc", true},
        {"textMask", "", true},
        {"titleLength", "-1", true},
        {"scrambleKey", "0xBEEFh", true},
    };
    for (const RefusedCase& test : cases) {
        const config::ConfigField& refused = field(test.field);
        if (test.usageError) {
            EXPECT_THROW(encodeField(refused, test.value), UsageError)
                << test.field << " " << test.value;
        } else {
            EXPECT_THROW(encodeField(refused, test.value), Failure)
                << test.field << " " << test.value;
        }
    }
}

// 79 + 2 makes 81 cells, one more than the row holds, while 78 + 2 fills it exactly.
TEST(Fields, LimitMessageSaysWhy) {
    try {
        encodeField(field("titleLength"), "79");
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(),
                     "79 is over 78: the title bar, titleLength + 2 cells, must fit on the "
                     "80-column row");
    }
}

} // namespace
} // namespace config_tool
