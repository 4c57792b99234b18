// Every message of the built reader-config shows a name or value the user gave
// the way show writes a block's bytes: a file name, an option, a value,
// check's file: line, a link's target, a character in a value. A terminal
// title sequence (ESC ] 2 ; ... BEL) and a C1 control in them reach the output
// as \xHH, never raw.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tool_test_files.h"

namespace {

using tool_test::Bytes;
using tool_test::Outcome;
using tool_test::readBytes;
using tool_test::TempFolder;
using tool_test::tool;
using tool_test::writeBytes;

const std::string titleSequence = "\x1B]2;PWNED\x07";
const std::string shownSequence = "\\x1B]2;PWNED\\x07";
const std::string c1 = "\xC2\x9B"; // U+009B, CSI to a terminal that takes C1 controls

struct MessageCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string shown; // what stdout and stderr together must hold
    bool succeeds = false;
};

// The first byte of `text` a terminal could act on or that is not ASCII.
std::string::size_type rawByte(const std::string& text) {
    for (std::string::size_type at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte < 0x20 && byte != '\n') || byte >= 0x7F) {
            return at;
        }
    }
    return std::string::npos;
}

TEST(ToolMessages, NoControlByteOfANameOrValueReachesTheOutput) {
    const TempFolder folder;
    writeBytes(folder.file("copy"), readBytes(READER_EXE));
    ASSERT_EQ(::chmod(folder.file("copy").c_str(), 0755), 0);
    writeBytes(folder.file("in.txt"), Bytes{'t', 'e', 'x', 't', '\n'});
    writeBytes(folder.file("name" + titleSequence + ".txt"), Bytes{'a', '\x01', 'b', '\n'});
    const std::string chinese = "\xE4\xB8\xAD\n"; // U+4E2D
    writeBytes(folder.file("han" + titleSequence + ".txt"), Bytes(chinese.begin(), chinese.end()));
    ASSERT_EQ(::symlink(("missing" + titleSequence + "/x").c_str(), folder.file("link").c_str()),
              0);

    const MessageCase cases[] = {
        {"a missing file", {"show", "x" + titleSequence}, "x" + shownSequence + ": cannot read it"},
        {"a C1 control in a file name", {"show", "x" + c1 + "1m"}, "x\\xC2\\x9B1m: cannot read it"},
        {"a number",
         {"set", "copy", "--text-mask", titleSequence},
         "'" + shownSequence + "' is not"},
        {"a key", {"scramble", "--key", titleSequence, "in.txt", "out.txt"}, "'" + shownSequence},
        {"an unknown option", {"set", "copy", "--x" + titleSequence}, "'--x" + shownSequence + "'"},
        {"a value given to a flag",
         {"prepare", "--raw=" + titleSequence, "in.txt", "out.txt"},
         "option '--raw' takes no value"},
        {"an unknown command", {titleSequence}, "unknown command '" + shownSequence + "'"},
        {"an unknown first option", {"--" + titleSequence}, "unknown option '--" + shownSequence},
        {"check's file: line",
         {"check", "name" + titleSequence + ".txt"},
         "file: name" + shownSequence + ".txt\n"},
        {"a warning",
         {"prepare", "name" + titleSequence + ".txt", "out.txt"},
         "warning: name" + shownSequence + ".txt: ",
         true},
        {"a character's place",
         {"prepare", "han" + titleSequence + ".txt", "out.txt"},
         "han" + shownSequence + ".txt:1:1: U+4E2D",
         true},
        {"a link's target",
         {"prepare", "in.txt", "link"},
         "symbolic link to missing" + shownSequence + "/x"},
        {"a C1 control in a file name value",
         {"set", "copy", "--file-name", "A" + c1},
         "'\\xC2\\x9B' (U+009B) is not ASCII"},
        // The character a value is refused for, whatever it is.
        {"a direction override in a title",
         {"set", "copy", "--title", "A\u202E"},
         "'\\xE2\\x80\\xAE' (U+202E) is not in code page 437"},
        {"a direction override in a file name",
         {"set", "copy", "--file-name", "A\u202E"},
         "'\\xE2\\x80\\xAE' (U+202E) is not ASCII"},
        {"a lone combining mark as the replacement",
         {"prepare", "--replace", "\u0301", "in.txt", "out.txt"},
         "'\\xCC\\x81' (U+0301) is not in code page 437"},
    };
    for (const MessageCase& test : cases) {
        const Outcome run = tool(folder, test.arguments);
        const std::string output = run.out + run.err;
        EXPECT_EQ(run.status == 0, test.succeeds) << test.what << ": " << output;
        EXPECT_EQ(rawByte(output), std::string::npos) << test.what << ": " << output;
        EXPECT_NE(output.find(test.shown), std::string::npos) << test.what << ": " << output;
    }
}

} // namespace
