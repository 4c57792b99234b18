// The built reader-config run as a program: set then show on a copy of the
// built reader and on a DOS .COM image, exit statuses and one-line messages,
// and every refused value and file left byte for byte as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/config/reader_config.h"
#include "tool_test_files.h"

namespace {

using tool_test::Bytes;
using tool_test::lineCount;
using tool_test::Outcome;
using tool_test::readBytes;
using tool_test::runProgram;
using tool_test::shownLine;
using tool_test::TempFolder;
using tool_test::tool;
using tool_test::writeBytes;

// Runs the built tool as a child process and judges it by what a user would see: exit status, the
// two output streams, and the bytes and names left in the folder. Every test starts from a fresh
// folder holding a copy of the reader and a .COM image that carries the default block. Changes are
// made with set and read back with show, so the two commands check each other. Statuses follow one
// scheme: 0 for success, even with a warning, 1 for a refused value or file, and 2 for a command
// line that can't be understood.
class ToolProcess : public ::testing::Test {
  protected:
    // Must stay ahead of the two paths below: members are initialised in the order they are
    // declared, and both paths are built by calling this object.
    TempFolder folder;
    std::string reader = folder.file("reader");
    std::string com = folder.file("READER.COM");

    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against a
    // half-made copy. Mode 0755 lets the copy be started and is the mode PatchedReaderStillRuns
    // later expects to find.
    void SetUp() override {
        writeBytes(reader, readBytes(READER_EXE));
        ASSERT_EQ(::chmod(reader.c_str(), 0755), 0);
        // The image is a three-byte start, the block and 500 further bytes, so there is something
        // on both sides of the block for SetChangesOnlyTheNamedFields to compare.
        writeBytes(com, tool_test::makeCom(tool_test::defaultBlock(), 500));
    }
};

TEST_F(ToolProcess, ShowListsTheDefaultFieldsOneALine) {
    for (const std::string& file : {reader, com}) {
        const Outcome run = tool(folder, {"show", file});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Bytes outside ASCII are printed as escapes, so title byte F8h comes out as a backslash
        // and xF8. The length is the stored field and not a count of the text: it is 17 here while
        // the text has 15 characters.
        EXPECT_EQ(run.out, "windowAttribute: 0Ah\n"
                           "titleAttribute: 4Fh\n"
                           "fileName: README.DAT\n"
                           "titleLength: 17\n"
                           "titleText: \"  \\xF8Mavrolin Ent\"\n"
                           "textMask: FFh\n"
                           "scrambleKey: 0000h\n");
    }
}

TEST_F(ToolProcess, SetChangesOnlyTheNamedFields) {
    for (const std::string& file : {reader, com}) {
        const Bytes before = readBytes(file);
        // Mixes the accepted spellings: a value after a space or after an equals sign, and numbers
        // as 1Eh, 0x2F or decimal (48879 is BEEFh). The title has 11 characters but 12 UTF-8
        // bytes; its degree sign U+00B0 is stored as the single byte F8h.
        const Outcome set =
            tool(folder, {"set", file, "--title", "Acme \u00B0 Docs", "--title-length=11",
                          "--window-attribute", "1Eh", "--title-attribute", "0x2F", "--file-name",
                          "MANUAL.TXT", "--text-mask", "7Fh", "--scramble-key", "48879"});
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.out + set.err, "");
        const Outcome show = tool(folder, {"show", file});
        EXPECT_EQ(show.out, "windowAttribute: 1Eh\n"
                            "titleAttribute: 2Fh\n"
                            "fileName: MANUAL.TXT\n"
                            "titleLength: 11\n"
                            "titleText: \"Acme \\xF8 Docs\"\n"
                            "textMask: 7Fh\n"
                            "scrambleKey: BEEFh\n");

        // Every byte outside the block is as it was.
        const Bytes after = readBytes(file);
        ASSERT_EQ(after.size(), before.size());
        // The block is found by searching the old bytes for the default block, which works for
        // both file formats without parsing either. The search has to use the bytes from before
        // the set, as the new block no longer matches.
        const Bytes block = tool_test::defaultBlock();
        const auto start = std::search(before.begin(), before.end(), block.begin(), block.end());
        ASSERT_NE(start, before.end());
        const auto offset = static_cast<std::size_t>(start - before.begin());
        // Compares everything outside the half-open range from offset to offset + configBlockSize.
        // ASSERT stops at the first difference, since shifted contents would otherwise report
        // thousands.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < offset || i >= offset + config::configBlockSize) {
                ASSERT_EQ(after[i], before[i]) << file << " byte " << i;
            }
        }
    }
}

// Setting one field at a time leaves the others as the last set left them.
TEST_F(ToolProcess, SetThenShowEachField) {
    // These steps build on one another in the same file. The doubled backslashes are C++ escapes:
    // the tool receives a backslash, x and two hex digits and turns them into one byte. On the way
    // out, show doubles a plain backslash, as in the file name, and prints the heart U+2665 as its
    // code page 437 byte 03h.
    const std::pair<std::vector<std::string>, std::string> steps[] = {
        {{"--window-attribute", "0x70"}, "windowAttribute: 70h"},
        {{"--title-attribute", "30"}, "titleAttribute: 1Eh"},
        {{"--file-name", "DOCS\\A.TXT"}, "fileName: DOCS\\\\A.TXT"},
        // A title alone sets titleLength too, so the title comes first.
        {{"--title", "\\x01\\x1EHi \u2665"}, "titleText: \"\\x01\\x1EHi \\x03\""},
        {{"--title-length", "0x4E"}, "titleLength: 78"},
        {{"--text-mask", "255"}, "textMask: FFh"},
        {{"--scramble-key", "1h"}, "scrambleKey: 0001h"},
    };
    std::vector<std::string> expected;
    for (const auto& [options, line] : steps) {
        std::vector<std::string> arguments{"set", reader};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(tool(folder, arguments).status, 0) << line;
        expected.push_back(line);
        const Outcome show = tool(folder, {"show", reader});
        // Looks again at every field set so far, so a set that resets another field fails at the
        // step that did it. The field name is the part before the first colon.
        for (const std::string& earlier : expected) {
            EXPECT_EQ(shownLine(show.out, earlier.substr(0, earlier.find(':'))), earlier);
        }
    }
}

// A patched program keeps its permissions and still starts: without a
// terminal it says so and exits with status 1, as the original does.
TEST_F(ToolProcess, PatchedReaderStillRuns) {
    ASSERT_EQ(tool(folder, {"set", reader, "--title", "Patched"}).status, 0);
    struct stat status {};
    ASSERT_EQ(::stat(reader.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-user-ID,
    // set-group-ID and sticky bits, so a stray special bit fails too.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    const Outcome run = runProgram(folder, reader, {});
    EXPECT_EQ(run.status, 1);
    // Status 1 alone could have other causes; the word in the message shows that the patched
    // program got as far as its own terminal check.
    EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
}

// Status 1 goes with a well-formed value the field can't take, status 2 with a command line that
// is wrong in itself. So 0x100 as a text mask gives 1, but "ten", which is no number, gives 2.
struct Refusal {
    std::vector<std::string> options;
    int status;
};

TEST_F(ToolProcess, RefusedValuesLeaveTheFileUnchanged) {
    // Several values sit just past a limit: 79 for a title length that may reach 78, 100h and 256
    // for a byte, 10000h for a 16-bit key. The two single-character titles fail differently:
    // U+20AC has no code page 437 glyph, while U+263A has one, but at control code 01h.
    const Refusal refusals[] = {
        {{"--file-name", "ABCDEFGHIJK.TXT"}, 1},
        {{"--file-name", "A\\x00"}, 1},
        {{"--title", std::string(80, 'x')}, 1},
        {{"--title", "\u20AC"}, 1},
        {{"--title", "\u263A"}, 1},
        {{"--title-length", "79"}, 1},
        {{"--window-attribute", "100h"}, 1},
        {{"--title-attribute", "256"}, 1},
        {{"--text-mask", "0x100"}, 1},
        {{"--scramble-key", "10000h"}, 1},
        {{"--text-mask", "ten"}, 2},
        {{}, 2},
        {{"--colour", "1"}, 2},
        {{"--title"}, 2},
        {{"--title", "a", "--title", "b"}, 2},
        {{"--title", "ok", "extra-operand"}, 2},
        // A good value does not get through beside a refused one.
        {{"--title", "fine", "--title-length", "99"}, 1},
    };
    const Bytes before = readBytes(reader);
    for (const Refusal& refusal : refusals) {
        std::vector<std::string> arguments{"set", reader};
        arguments.insert(arguments.end(), refusal.options.begin(), refusal.options.end());
        const Outcome run = tool(folder, arguments);
        // One case has no options at all, and taking its first element would read past the end of
        // an empty vector.
        const std::string what = refusal.options.empty() ? "no option" : refusal.options[0];
        EXPECT_EQ(run.status, refusal.status) << what << ": " << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("reader-config: ", 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
        // Later cases compare with the same saved bytes, so going on after a change would blame
        // refusals that did nothing.
        ASSERT_EQ(readBytes(reader), before) << what;
    }
    // The exact list of names also catches a temporary file left behind by any of the refusals.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"READER.COM", "reader"}));
}

TEST_F(ToolProcess, RefusedFilesAreLeftUnchanged) {
    // One changed byte in an otherwise default block is enough for a refusal, so a block of the
    // right size in the right place is not accepted on those grounds alone.
    Bytes badReserved = tool_test::defaultBlock();
    badReserved[4] = 0;
    // Each file fails at a different stage: nothing to read, no known format, a jump (E9h, over
    // 0069h = 105 bytes) whose file ends one byte later, a block with a wrong byte, a program
    // without the section, and a section of just 104 bytes.
    const std::pair<const char*, Bytes> files[] = {
        {"empty", {}},
        {"text", Bytes(300, 'a')},
        {"short.com", Bytes{0xE9, 0x69, 0x00, 0x00}},
        {"bad.com", tool_test::makeCom(badReserved)},
        {"noblock.elf", tool_test::makeElf(true, {{".text", Bytes(300, 0x90)}})},
        {"short.elf", tool_test::makeElf(false, {{".reader_config", Bytes(104, 0)}})},
    };
    for (const auto& [name, bytes] : files) {
        writeBytes(folder.file(name), bytes);
        // The bare name works because the tool runs inside the folder, and the message must repeat
        // the name as it was typed.
        for (const auto& command : {std::vector<std::string>{"set", name, "--title", "x"},
                                    std::vector<std::string>{"show", name}}) {
            const Outcome run = tool(folder, command);
            EXPECT_EQ(run.status, 1) << name;
            EXPECT_EQ(lineCount(run.err), 1) << name << ": " << run.err;
            EXPECT_EQ(run.err.rfind(std::string("reader-config: ") + name + ": ", 0), 0u)
                << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(readBytes(folder.file(name)), bytes) << name;
        }
    }
    EXPECT_EQ(tool(folder, {"show", "missing"}).status, 1);
    EXPECT_EQ(tool(folder, {"show", folder.path()}).status, 1);
}

// A write that fails part way (here the file size limit, which stops root too)
// leaves the program as it was and no temporary file beside it.
TEST_F(ToolProcess, FailedWriteLeavesTheFileAsItWas) {
    const Bytes before = readBytes(reader);
    // Going over the limit raises SIGXFSZ, which kills a process by default. Ignoring it, which
    // carries over to the program the shell starts, makes the write fail with an error instead, so
    // the tool lives on to clean up and report.
    const Outcome run =
        tool(folder, {"set", reader, "--title", "x"}, "trap '' XFSZ; ulimit -f 64;");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("left as it was"), std::string::npos) << run.err;
    EXPECT_EQ(readBytes(reader), before);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"READER.COM", "reader"}));
}

// The text mixes CR LF with a bare LF and has no final line end, so the byte-for-byte round trip
// shows that raw mode normalises neither. The warning counts the unfinished last line, "no line
// feed", as 12 bytes, and the status is still 0.
TEST_F(ToolProcess, ScrambleRoundTripsAndWarns) {
    const std::string text = "first line\r\nsecond line\nno line feed";
    writeBytes(folder.file("plain.txt"), Bytes(text.begin(), text.end()));
    const Outcome scramble =
        tool(folder, {"scramble", "--raw", "--key", "BEEFh", "plain.txt", "TEXT.DAT"});
    EXPECT_EQ(scramble.status, 0);
    EXPECT_EQ(scramble.err,
              "reader-config: warning: plain.txt: the last line has no line feed; the "
              "reader will not show its 12 bytes\n");
    // Without this check, a scramble and descramble that both merely copied would pass the round
    // trip.
    EXPECT_NE(readBytes(folder.file("TEXT.DAT")), readBytes(folder.file("plain.txt")));
    const Outcome descramble = tool(folder, {"descramble", "TEXT.DAT", "back.txt", "--key=0xBEEF"});
    EXPECT_EQ(descramble.status, 0) << descramble.err;
    EXPECT_EQ(descramble.err, "");
    EXPECT_EQ(readBytes(folder.file("back.txt")), readBytes(folder.file("plain.txt")));

    // Key 0 is accepted and leaves the bytes as they are.
    EXPECT_EQ(tool(folder, {"scramble", "--key", "0", "--raw", "plain.txt", "copy.txt"}).status, 0);
    EXPECT_EQ(readBytes(folder.file("copy.txt")), readBytes(folder.file("plain.txt")));
}

TEST_F(ToolProcess, ScrambleRefusals) {
    writeBytes(folder.file("in"), Bytes{'a', '\n'});
    // A missing key, a key that is no number and a wrong count of operands give 2. A key above
    // FFFFh and paths that can't be opened give 1.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"scramble", "in", "out"}, 2},
        {{"scramble", "--key", "x", "in", "out"}, 2},
        {{"scramble", "--key", "10000h", "in", "out"}, 1},
        {{"scramble", "--key", "1", "in"}, 2},
        {{"descramble", "--key", "1", "in", "out", "more"}, 2},
        {{"scramble", "--key", "1", "missing", "out"}, 1},
        {{"scramble", "--key", "1", "in", "no/such/folder/out"}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        const Outcome run = tool(folder, arguments);
        // Every case has at least three arguments, which this index relies on; a shorter one added
        // to the table would read out of range.
        EXPECT_EQ(run.status, status) << arguments[2];
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
    }
    // No "out" may appear, not even an empty one from the cases that failed after the arguments
    // were accepted.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"READER.COM", "in", "reader"}));
}

TEST_F(ToolProcess, HelpVersionAndUsage) {
    const Outcome version = tool(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("reader-config ") + READER_VERSION + "\n");
    // Just the start of the text is compared, so the rest can grow freely. Asking for help wins
    // over an unknown option before it, as in the case with --bad.
    const std::pair<std::vector<std::string>, std::string> helps[] = {
        {{"--help"}, "Usage: reader-config COMMAND"},
        {{"-h"}, "Usage: reader-config COMMAND"},
        {{"show", "--help"}, "Usage: reader-config show FILE"},
        {{"set", "--help"}, "Usage: reader-config set FILE"},
        {{"set", "FILE", "--bad", "-h"}, "Usage: reader-config set FILE"},
        {{"scramble", "--help"}, "Usage: reader-config scramble --key K IN OUT"},
        {{"descramble", "--help"}, "Usage: reader-config descramble --key K IN OUT"},
    };
    for (const auto& [arguments, start] : helps) {
        const Outcome run = tool(folder, arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // No command, an unknown command and an unknown option are all usage errors with a one-line
    // message, not a page of help.
    for (const auto& arguments : {std::vector<std::string>{}, {"frobnicate"}, {"--frob"}}) {
        const Outcome run = tool(folder, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
    }
}

} // namespace
