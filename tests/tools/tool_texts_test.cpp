// The built reader-config's text commands run as a program: a UTF-8 read-me
// prepared and scrambled, then loaded and shown by the reader; what can't be
// shown refused with its place and no output; the warnings; check's verdicts;
// and the way back to UTF-8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"
#include "support/fake_pc.h"
#include "tool_test_files.h"

namespace {

using tool_test::Bytes;
using tool_test::lineCount;
using tool_test::Outcome;
using tool_test::readBytes;
using tool_test::TempFolder;
using tool_test::tool;
using tool_test::writeBytes;

// Goes by the string's length and not by a terminator, so zero bytes inside the text reach the
// file.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// One character more than the 148 columns (72 + 76) that the warning below speaks of, so exactly
// one column is out of reach.
const std::string longLine(149, 'x');

// A read-me as a UTF-8 editor writes it.
const std::string distributorText = "\xEF\xBB\xBF"
                                    "Caf\xC3\xA9 au lait\n"
                                    "\tindented\n"
                                    "box \xE2\x95\x90\xE2\x95\x90\xE2\x95\x90 \xE2\x94\x82\n" +
                                    longLine + "\n";

// What distributorText must become: the byte order mark is gone, the tab at the line's start is
// eight spaces, each accented or box character is one code page 437 byte, and each line feed has a
// carriage return before it. The long line stays whole because the tests pass --no-wrap.
const std::string preparedText = "Caf\x82 au lait\r\n"
                                 "        indented\r\n"
                                 "box \xCD\xCD\xCD \xB3\r\n" +
                                 longLine + "\r\n";

// The key is stored low byte first, so BEEFh becomes EFh, BEh. It must equal the key given to the
// tool, or the reader descrambles to something else.
config::ReaderConfig configWithKey(uint16_t key) {
    config::ReaderConfig config = config::defaultConfig;
    config.scrambleKeyBytes[0] = static_cast<uint8_t>(key & 0xFF);
    config.scrambleKeyBytes[1] = static_cast<uint8_t>(key >> 8);
    return config;
}

// GoogleTest makes a new fixture object for each test, so each has its own folder and no file
// passes from one test to another.
class ToolTexts : public ::testing::Test {
  protected:
    TempFolder folder;

    // The tool is started with this folder as its working directory, so the same bare name works
    // here and in its arguments.
    void write(const std::string& name, const std::string& text) {
        writeBytes(folder.file(name), bytesOf(text));
    }
    std::string read(const std::string& name) { return textOf(readBytes(folder.file(name))); }
};

// The whole way: scrambled with a key, descrambled back to exactly the
// prepared bytes, loaded by the reader's loader, and drawn on its screen.
TEST_F(ToolTexts, AUtf8ReadMeScrambledLoadedAndShown) {
    write("manual.txt", distributorText);
    // The long line draws a warning but no failure: the status is 0 and the output is written all
    // the same.
    const Outcome scramble =
        tool(folder, {"scramble", "--no-wrap", "--key", "BEEFh", "manual.txt", "MANUAL.DAT"});
    EXPECT_EQ(scramble.status, 0) << scramble.err;
    EXPECT_EQ(scramble.err,
              "reader-config: warning: manual.txt: line 4 is longer than 148 columns; "
              "the reader shows 72 columns and 76 more by shifting, and never the "
              "rest\n");
    // Guards against a scramble that only prepares: the round trip below would pass even if the
    // key did nothing.
    EXPECT_NE(read("MANUAL.DAT"), preparedText);

    // The key is spelt another way here, 0xBEEF after an equals sign instead of BEEFh, and must
    // mean the same number.
    const Outcome back = tool(folder, {"descramble", "--key=0xBEEF", "MANUAL.DAT", "back.txt"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read("back.txt"), preparedText);

    fake::FakePc pc;
    pc.addFile("README.DAT", readBytes(folder.file("MANUAL.DAT")));
    // With Esc already waiting, the reader has the key that ends it, and runReader can return for
    // the checks below.
    pc.pressKeys({fake::keyEsc});
    config::ReaderConfig config = configWithKey(0xBEEF);
    // The test owns the buffer, so the loaded text can still be looked at after the reader has
    // ended.
    const auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer);
    // The lengths are compared first, and a difference stops the test before the bytes are read up
    // to textEnd().
    ASSERT_EQ(buffer->textEnd(), preparedText.size());
    EXPECT_EQ(std::string(buffer->hostBytes(), buffer->hostBytes() + buffer->textEnd()),
              preparedText);
    // The text region's first rows, moved up one row by the shutdown: the
    // code page 437 bytes of columns 4-75, where the window shows text.
    const auto shown = [&](uint8_t row) {
        std::string cells;
        for (uint8_t column = 4; column <= 75; ++column) {
            cells += static_cast<char>(pc.characterAt(row, column));
        }
        return cells;
    };
    const auto padded = [](std::string line) {
        // Columns 4 to 75 are 72 cells, so a shorter line is filled with blanks to match a whole
        // row.
        line.resize(72, ' ');
        return line;
    };
    EXPECT_EQ(shown(2), padded("Caf\x82 au lait"));
    EXPECT_EQ(shown(3), padded("        indented"));
    EXPECT_EQ(shown(4), padded("box \xCD\xCD\xCD \xB3"));
    // Only the first 72 of the 149 characters fit, and the line must not run on into the next row.
    EXPECT_EQ(shown(5), std::string(72, 'x'));
    // The line end after the last line starts no further line of text, so the row below is blank.
    EXPECT_EQ(shown(6), padded(""));
}

// A read-me as people write it today: curly quotes, dashes, a bullet, a name
// in another script and no line end after the last line. Prepared with no
// option, it loads whole and the window shows the folded text, the last line
// too.
TEST_F(ToolTexts, AModernReadMeFoldedLoadedAndShown) {
    write("notes.md", "\u201CIt\u2019s done\u201D \u2014 they said\u2026\n"
                      "\u2022 \u00A9 2024 \u0141ukasz \u0416\u0443\u043A\n"
                      "last line\tend");
    const Outcome prepare = tool(folder, {"prepare", "--no-wrap", "notes.md", "NOTES.TXT"});
    EXPECT_EQ(prepare.status, 0) << prepare.err;
    EXPECT_EQ(lineCount(prepare.err), 11) << prepare.err; // one for each character
    EXPECT_NE(prepare.err.find("reader-config: warning: notes.md:1:4: \u2019 (U+2019) folded to ' "
                               "once\n"),
              std::string::npos)
        << prepare.err;
    const std::string expected = "\"It's done\" -- they said...\r\n"
                                 "\xF9 (C) 2024 Lukasz Zhuk\r\n"
                                 "last line       end\r\n";
    EXPECT_EQ(read("NOTES.TXT"), expected);

    fake::FakePc pc;
    pc.addFile("README.DAT", readBytes(folder.file("NOTES.TXT")));
    pc.pressKeys({fake::keyEsc});
    // The file was only prepared and not scrambled, so the reader gets key 0.
    config::ReaderConfig config = configWithKey(0);
    const auto buffer = std::make_unique<text::TextBuffer>();
    reader::runReader(pc, config, *buffer);
    ASSERT_EQ(buffer->textEnd(), expected.size());
    const auto shown = [&](uint8_t row) {
        std::string cells;
        for (uint8_t column = 4; column <= 75; ++column) {
            cells += static_cast<char>(pc.characterAt(row, column));
        }
        // Cuts the trailing blanks. On a blank row the search gives npos, and npos + 1 wraps to 0,
        // so the whole string is erased and the result is empty.
        cells.erase(cells.find_last_not_of(' ') + 1);
        return cells;
    };
    EXPECT_EQ(shown(2), "\"It's done\" -- they said...");
    EXPECT_EQ(shown(3), "\xF9 (C) 2024 Lukasz Zhuk");
    EXPECT_EQ(shown(4), "last line       end");
}

// A character nothing folds becomes `?`, told once with its count; --strict
// keeps the refusal, and then nothing is written.
TEST_F(ToolTexts, ACharacterWithoutAGlyphIsAQuestionMarkUnlessStrict) {
    write("manual.txt", "first line\nab\xE4\xB8\xAD"
                        "cd \xE4\xB8\xAD\n");
    write("OLD.DAT", "an older output\r\n");
    // Run once for an output that doesn't exist yet and once for one that does: a refusal must
    // neither create the first nor touch the second.
    for (const std::string& out : {std::string("NEW.DAT"), std::string("OLD.DAT")}) {
        const Outcome run = tool(folder, {"scramble", "--strict", "--key", "1", "manual.txt", out});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "reader-config: manual.txt:2:3: U+4E2D has no code page 437 glyph\n"
                           "reader-config: manual.txt:2:7: U+4E2D has no code page 437 glyph\n"
                           "reader-config: manual.txt: 2 characters that the reader can't show; "
                           "nothing written (leave out --strict to fold what has a plain form; "
                           "--replace TEXT puts TEXT in their place)\n");
    }
    EXPECT_EQ(read("OLD.DAT"), "an older output\r\n");
    // The full list is compared, so a temporary file left behind by the refused runs would fail
    // the test as well as a NEW.DAT would.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"OLD.DAT", "manual.txt"}));

    // Without --strict the two places share one warning, which gives the first place and the
    // count.
    const Outcome shown = tool(folder, {"prepare", "manual.txt", "NEW.DAT"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "reader-config: warning: manual.txt:2:3: U+4E2D has no code page 437 "
                         "glyph: shown as '?' 2 times\n");
    EXPECT_EQ(read("NEW.DAT"), "first line\r\nab?cd ?\r\n");

    // With --replace each place gets its own warning and a total follows, unlike the single line
    // for the question mark.
    const Outcome replaced = tool(folder, {"prepare", "--replace", "*", "manual.txt", "NEW.DAT"});
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(replaced.err,
              "reader-config: warning: manual.txt:2:3: U+4E2D has no code page 437 glyph; "
              "replaced\n"
              "reader-config: warning: manual.txt:2:7: U+4E2D has no code page 437 glyph; "
              "replaced\n"
              "reader-config: warning: manual.txt: 2 characters replaced by '*'\n");
    EXPECT_EQ(read("NEW.DAT"), "first line\r\nab*cd *\r\n");
}

// Runs through wrong encodings in turn: code page 437, Latin-1, UTF-8 with a few stray bytes, and
// a byte the named encoding doesn't have.
TEST_F(ToolTexts, BytesThatAreNotUtf8PointToCodePage437) {
    write("dos.txt", "Caf\x82\r\n\xCD\xCD\r\n");
    const Outcome refused = tool(folder, {"prepare", "dos.txt", "OUT"});
    EXPECT_EQ(refused.status, 1);
    // One line for each bad byte (82h, CDh, CDh) and one summary. CDh could begin a two-byte UTF-8
    // sequence, but here no continuation byte follows either of them, so each counts by itself.
    EXPECT_EQ(lineCount(refused.err), 4) << refused.err;
    EXPECT_NE(refused.err.find("dos.txt:1:4: byte 82h is not UTF-8\n"), std::string::npos);
    EXPECT_NE(refused.err.find("3 characters that the reader can't show; nothing written "
                               "(--replace TEXT puts TEXT in their place; it is not UTF-8 and "
                               "looks like code page 437 (confidence 100%): try --from cp437)"),
              std::string::npos)
        << refused.err;
    const Outcome taken = tool(folder, {"prepare", "--from", "cp437", "dos.txt", "OUT"});
    EXPECT_EQ(taken.status, 0) << taken.err;
    // With the encoding named there is nothing to warn of, and as the line ends are CR LF already,
    // the bytes come out as they went in.
    EXPECT_EQ(taken.err, "");
    EXPECT_EQ(read("OUT"), "Caf\x82\r\n\xCD\xCD\r\n");

    // A Latin-1 text is named as one, and converted by the system's iconv.
    write("latin.txt", "Caf\xE9 cr\xE8me, na\xEFve\n");
    const Outcome latin = tool(folder, {"prepare", "latin.txt", "OUT"});
    EXPECT_EQ(latin.status, 1);
    EXPECT_NE(latin.err.find("it is not UTF-8 and looks like Latin-1 (confidence 100%): try --from "
                             "latin1"),
              std::string::npos)
        << latin.err;
    // The three accented letters have the same codes in Latin-1 and in cp1252, so all three names
    // must give the same output: 82h, 8Ah and 8Bh.
    for (const char* name : {"latin1", "ISO-8859-1", "cp1252"}) {
        const Outcome converted = tool(folder, {"prepare", "--from", name, "latin.txt", "OUT"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(read("OUT"), "Caf\x82 cr\x8Ame, na\x8Bve\r\n") << name;
    }
    // Taken as code page 437 a Latin-1 text is written, with a word about it.
    const Outcome asDos = tool(folder, {"prepare", "--from", "cp437", "latin.txt", "OUT"});
    // The named encoding is obeyed, so the status is 0. In code page 437 the bytes E9h, E8h and
    // EFh are Θ, Φ and ∩, which make no words here, and the warning reports 0%.
    EXPECT_EQ(asDos.status, 0);
    EXPECT_EQ(asDos.err, "reader-config: warning: latin.txt: read as code page 437, only 0% of its "
                         "characters beyond ASCII are letters in words, punctuation or lines: it "
                         "is probably Latin-1 (confidence 100%): --from latin1 converts it\n");

    // A text that is UTF-8 but for a few bytes is told to mend them, not to
    // take another encoding, which would garble the rest.
    write("mixed.txt", "Caf\xC3\xA9 cr\xC3\xA8me, na\xC3\xAF"
                       "ve, S\xE9"
                       "bastien\n");
    // Three accented letters are proper UTF-8 and one E9h stands alone. That byte would begin a
    // three-byte sequence, but a plain "b" follows it.
    const Outcome mixed = tool(folder, {"prepare", "mixed.txt", "OUT"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.err.find("it is UTF-8 but for bytes that look like Latin-1: mend them, or "
                             "replace them"),
              std::string::npos)
        << mixed.err;

    // Bytes that are no character of the encoding named stop the job there.
    write("bad.txt", "ok\nab\x81\n");
    const Outcome bad = tool(folder, {"prepare", "--from", "cp1252", "bad.txt", "OUT2"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "reader-config: bad.txt:2:3: the bytes there are no character of cp1252; "
                       "nothing written\n");
}

// What the reader would hide is said, and the text is still written.
TEST_F(ToolTexts, WarningsNameWhatTheReaderHides) {
    std::string longText;
    for (int line = 1; line <= 1000; ++line) {
        longText += std::string(98, 'a') + "\n";
    }
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a\x0C"
         "b\n",
         {"1 control byte (the first, 0Ch, a form feed, on line 1) will not show in the window, "
          "which drops every byte below 20h; the printer gets them"}},
        {longText,
         {"the text is 100,000 bytes long; the reader reads only the first 65,535 bytes and will "
          "not show the rest",
          "the reader will not show the 35 bytes after the last line feed in the bytes it reads",
          "the reader's view ends with line 655 of 1,000; lines 656 to 1,000 will not show"}},
        {"", {"the text is empty; the reader will report a text file error"}},
    };
    for (const auto& [source, warnings] : cases) {
        write("in.txt", source);
        const Outcome run = tool(folder, {"prepare", "--no-wrap", "in.txt", "OUT"});
        EXPECT_EQ(run.status, 0);
        std::string expected;
        for (const std::string& warning : warnings) {
            expected += "reader-config: warning: in.txt: " + warning + "\n";
        }
        // The whole error output is compared, so the warnings must come in the listed order and no
        // other may appear.
        EXPECT_EQ(run.err, expected);
    }
    // Taken byte for byte, a last line without a line end stays so, and UTF-8
    // is left as it is, with a word about each.
    write("in.txt", "one\r\ntwo");
    // --raw adds no line end, so "two" stays unended and its 3 bytes are what the warning counts.
    // Without --raw the line end would be added, as the test of the modern read-me shows.
    const Outcome unended = tool(folder, {"prepare", "--raw", "in.txt", "OUT"});
    EXPECT_EQ(unended.err, "reader-config: warning: in.txt: the last line has no line feed; the "
                           "reader will not show its 3 bytes\n");
    // A DOS text's end-of-file mark is no last line.
    write("in.txt", "one\r\ntwo\r\n\x1A");
    EXPECT_EQ(tool(folder, {"prepare", "--raw", "in.txt", "OUT"}).err, "");
    write("in.txt", "Caf\xC3\xA9\r\n");
    // The bytes C3h A9h are kept as two characters, so the output is written with status 0 and the
    // warning is the only sign that the text was UTF-8.
    const Outcome raw = tool(folder, {"scramble", "--raw", "--key", "1", "in.txt", "OUT"});
    EXPECT_EQ(raw.status, 0);
    EXPECT_NE(raw.err.find("it looks like UTF-8, which was taken byte for byte"), std::string::npos)
        << raw.err;
}

// One run of check. The lines are searched for as parts of the output, so they needn't be whole
// lines or stand in order, and `what` only names the case in a failure message.
struct CheckCase {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    int status;
    std::vector<std::string> lines; // each found in the output
};

TEST_F(ToolTexts, CheckSaysWhatTheReaderWillShow) {
    write("manual.txt", distributorText);
    // The cases below read this file, so a failure here ends the test instead of making them fail
    // one by one.
    ASSERT_EQ(tool(folder, {"scramble", "--no-wrap", "--key", "BEEFh", "manual.txt", "MANUAL.DAT"})
                  .status,
              0);
    // The text is in code page 437 already, so scrambling it needs --from cp437. Its empty middle
    // line counts too, hence 3 lines in the cases below.
    write("prepared.txt", "Caf\x82\r\n\r\nend\r\n");
    ASSERT_EQ(
        tool(folder, {"scramble", "--key", "BEEFh", "--from", "cp437", "prepared.txt", "GOOD.DAT"})
            .status,
        0);
    // 40 lines of 39 bytes make 1,560 bytes. The cases with no key, with another key and with a
    // key that isn't needed all use this text, where check has to tell text from scrambled bytes.
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += "A line of an ordinary text, prepared.\r\n";
    }
    write("long.txt", lines);
    ASSERT_EQ(tool(folder, {"scramble", "--key", "1234h", "long.txt", "LONG.DAT"}).status, 0);
    write("dos.txt", "Caf\x82\r\n\xCD\xCD\r\n\x1A");
    write("latin.txt", "Caf\xE9 cr\xE8me\r\n");
    const CheckCase cases[] = {
        {"a prepared text",
         "prepared.txt",
         {},
         0,
         {"lines: 3", "lines shown: 3", "line ends: 3 CR LF, 0 LF alone",
          "looks like: a text prepared for the reader",
          "result: the reader shows all of it as it is"}},
        {"scrambled, with its key",
         "GOOD.DAT",
         {"--key", "BEEFh"},
         0,
         {"key: BEEFh", "lines shown: 3", "result: the reader shows all of it as it is"}},
        {"the UTF-8 source",
         "manual.txt",
         {},
         1,
         {"lines beyond reach: 1 (line 4)",
          "control bytes dropped: 1 (the first, 09h, a tab, on line 2)",
          "line ends: 0 CR LF, 4 LF alone", "looks like: UTF-8 that was never prepared",
          "result: 4 problems"}},
        {"the scrambled text with its key",
         "MANUAL.DAT",
         {"--key", "0xBEEF"},
         1,
         {"lines beyond reach: 1 (line 4)", "result: 1 problem"}},
        {"scrambled, without a key",
         "LONG.DAT",
         {},
         1,
         {"looks like: a scrambled text, or no text", "problem: it looks scrambled"}},
        {"scrambled, another key",
         "LONG.DAT",
         {"--key", "BEEFh"},
         1,
         {"looks like: a text scrambled with another key, or no text",
          "problem: descrambled with key BEEFh it is no text"}},
        {"plain, with a key",
         "long.txt",
         {"--key", "1234h"},
         1,
         {"problem: it reads as a text without descrambling"}},
        {"a DOS text with its end-of-file mark",
         "dos.txt",
         {},
         0,
         {"lines: 2", "line ends: 2 CR LF, 0 LF alone, then a DOS end-of-file mark (1Ah)",
          "result: the reader shows all of it as it is"}},
        {"a Latin-1 text",
         "latin.txt",
         {},
         1,
         {"looks like: Latin-1 (confidence 100%) that was never prepared",
          "problem: it is not UTF-8 but looks like Latin-1", "scramble --from latin1"}},
    };
    for (const CheckCase& test : cases) {
        std::vector<std::string> arguments{"check", test.file};
        arguments.insert(arguments.end(), test.options.begin(), test.options.end());
        const Outcome run = tool(folder, arguments);
        EXPECT_EQ(run.status, test.status) << test.what << "\n" << run.out << run.err;
        // The verdict belongs to the standard output even when the status is 1, so the error
        // output must stay empty.
        EXPECT_EQ(run.err, "") << test.what;
        for (const std::string& line : test.lines) {
            EXPECT_NE(run.out.find(line), std::string::npos) << test.what << ": " << line << "\n"
                                                             << run.out;
        }
    }
}

// Goes from the scrambled file to an editable text and back again, which shows that a distributor
// who lost the source can work from the scrambled file.
TEST_F(ToolTexts, DescrambleToUtf8GivesAnEditableTextBack) {
    write("manual.txt", distributorText);
    ASSERT_EQ(tool(folder, {"scramble", "--no-wrap", "--key", "BEEFh", "manual.txt", "MANUAL.DAT"})
                  .status,
              0);
    const Outcome back =
        tool(folder, {"descramble", "--key", "BEEFh", "--to", "utf-8", "MANUAL.DAT", "edit.txt"});
    EXPECT_EQ(back.status, 0) << back.err;
    // The text comes back in its prepared form, not as it was first written: the tab stays eight
    // spaces and the byte order mark isn't restored. The accents, the box characters and the plain
    // line feeds do come back.
    EXPECT_EQ(read("edit.txt"), "Café au lait\n        indented\nbox ═══ │\n" + longLine + "\n");
    ASSERT_EQ(
        tool(folder, {"scramble", "--no-wrap", "--key", "BEEFh", "edit.txt", "AGAIN.DAT"}).status,
        0);
    // Although edit.txt differs from manual.txt, both prepare to the same bytes, and the same key
    // scrambles them the same way, so the two files must be equal.
    EXPECT_EQ(read("AGAIN.DAT"), read("MANUAL.DAT"));

    // descramble doesn't refuse a wrong key: it ends with status 0, and only the warning tells the
    // user that the result is no text.
    const Outcome wrong = tool(folder, {"descramble", "--key", "1", "MANUAL.DAT", "wrong.txt"});
    EXPECT_EQ(wrong.status, 0);
    EXPECT_NE(wrong.err.find("does not look like a text"), std::string::npos) << wrong.err;
}

// The status sorts the mistakes: 2 for commands that can't be taken as written, such as an unknown
// encoding, clashing options, a word for a number or a missing file name, and 1 for well-formed
// ones that fail on a value or a file.
TEST_F(ToolTexts, MalformedTextCommands) {
    write("in", "a\n");
    // Some values lie just past a limit: tab size 149 against the reader's 148 columns, and key
    // 10000h, one more than 16 bits hold. The euro sign has no code page 437 glyph, so it can't
    // serve as a replacement. "\\x01" reaches the tool as four characters, a backslash first.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"prepare", "--from", "no-such-encoding", "in", "out"}, 2},
        {{"prepare", "--raw", "--strict", "in", "out"}, 2},
        {{"prepare", "--raw", "--from", "utf-8", "in", "out"}, 2},
        {{"prepare", "--raw", "--tab-size", "4", "in", "out"}, 2},
        {{"prepare", "--from", "cp437", "--replace", "?", "in", "out"}, 2},
        {{"prepare", "--raw=1", "in", "out"}, 2},
        {{"prepare", "--tab-size", "four", "in", "out"}, 2},
        {{"prepare", "--tab-size", "0", "in", "out"}, 1},
        {{"prepare", "--tab-size", "149", "in", "out"}, 1},
        {{"prepare", "--replace", "\u20AC", "in", "out"}, 1},
        {{"prepare", "--replace", "\\x01", "in", "out"}, 1},
        {{"prepare", "in"}, 2},
        {{"descramble", "--key", "1", "--to", "utf-16", "in", "out"}, 2},
        {{"check"}, 2},
        {{"check", "in", "--key", "10000h"}, 1},
        {{"check", "missing"}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        const Outcome run = tool(folder, arguments);
        EXPECT_EQ(run.status, status) << arguments[1] << " " << arguments[2] << ": " << run.err;
        // Each mistake gets exactly one line of explanation, so a usage text added to the message
        // would fail here.
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
    }
    // The input must be the only file left: none of the failed commands may create its output.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"in"});
}

// A text whose encoding its bytes make clear is converted with a warning
// that names it; a --from that reads it as signs and stray letters is a
// warning that names the likelier one.
TEST_F(ToolTexts, ALegacyTextIsConvertedWhereItsEncodingIsClear) {
    // The sentence is repeated three times, which gives the guess at the encoding more letters to
    // go by.
    std::string koi8;
    for (int i = 0; i < 3; ++i) {
        // "Съешь же ещё этих мягких французских булок" in KOI8-R
        koi8 +=
            "\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
            "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB\n";
    }
    write("koi8.txt", koi8);
    const Outcome converted = tool(folder, {"prepare", "koi8.txt", "OUT"});
    EXPECT_EQ(converted.status, 0) << converted.err;
    // The search stops before the number, so the test doesn't depend on the exact confidence.
    EXPECT_NE(converted.err.find("warning: koi8.txt: it is not UTF-8 but KOI8-R (confidence "),
              std::string::npos)
        << converted.err;
    EXPECT_NE(converted.err.find("converted from it (--from koi8-r says so)"), std::string::npos);
    // Code page 437 has no Cyrillic letters, so after the conversion from KOI8-R the words are
    // folded to Latin ones. Finding them proves that the right encoding was used, as another would
    // give other letters.
    EXPECT_NE(read("OUT").find("frantsuzskikh bulok\r\n"), std::string::npos) << read("OUT");

    // In Latin-1 every byte stands for some character, so this conversion can't fail as the cp1252
    // one did above, and the warning is the only sign of the mistake.
    const Outcome misread = tool(folder, {"prepare", "--from", "latin1", "koi8.txt", "OUT"});
    EXPECT_EQ(misread.status, 0);
    EXPECT_NE(misread.err.find("read as latin1, only "), std::string::npos) << misread.err;
    EXPECT_NE(misread.err.find("it is probably KOI8-R"), std::string::npos) << misread.err;

    // The length is given because the text holds zero bytes, and a string made from the bare
    // literal would end at the first. FFh FEh is the byte order mark of little-endian UTF-16, and
    // with it the tool needs no --from.
    write("utf16.txt", std::string("\xFF\xFEO\0K\0\n\0", 8));
    const Outcome wide = tool(folder, {"prepare", "utf16.txt", "OUT"});
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(read("OUT"), "OK\r\n");
}

// What prepare and scramble write, in the languages of read-mes, check takes
// for a prepared text with and without its key; a KOI8-R text saved with
// CR LF is none.
TEST_F(ToolTexts, CheckKnowsTheToolsOwnOutput) {
    // German, French, Spanish, Russian, Greek, and a line of box characters and signs. Some have
    // code page 437 bytes of their own and others are folded, so check meets both high bytes and
    // plain ASCII.
    const std::string texts[] = {
        "Gr\u00F6\u00DFere \u00C4nderungen f\u00FCr \u00DCbersetzer, sch\u00F6n.\n",
        "D\u00E9j\u00E0 vu\u00A0: l\u2019\u00E9t\u00E9 o\u00F9 Fran\u00E7oise a re\u00E7u.\n",
        "\u00BFD\u00F3nde est\u00E1 el ni\u00F1o? Ma\u00F1ana, se\u00F1or.\n",
        "\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 "
        "\u044D\u0442\u0438\u0445.\n",
        "\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5.\n",
        "\u2554\u2550\u2557 \u2502 \u00BD \u00B0C \u00B1 \u00E6 \u00C5 \u00A3\n",
    };
    for (const std::string& text : texts) {
        // The text stands before and after a plain ASCII line, so each file has several lines to
        // judge.
        write("in.txt", text + "second line, ASCII\n" + text);
        // No --strict here, so folding is no failure: the status is 0 even for the Russian and
        // Greek texts.
        ASSERT_EQ(tool(folder, {"prepare", "in.txt", "out.txt"}).status, 0) << text;
        const Outcome plain = tool(folder, {"check", "out.txt"});
        EXPECT_EQ(plain.status, 0) << text << plain.out;
        EXPECT_NE(plain.out.find("looks like: a text prepared for the reader"), std::string::npos)
            << plain.out;
        // Made from the same source as out.txt, so check must reach the same verdict once it has
        // the key.
        ASSERT_EQ(tool(folder, {"scramble", "--key", "4D2h", "in.txt", "OUT.DAT"}).status, 0);
        EXPECT_EQ(tool(folder, {"check", "--key", "4D2h", "OUT.DAT"}).status, 0) << text;
    }
    // The lines end in CR LF as a prepared text's do, so check can't go by the line ends and must
    // tell from the letters that the text was never prepared.
    std::string koi8;
    for (int i = 0; i < 3; ++i) {
        // "Съешь же ещё этих мягких французских булок" in KOI8-R, CR LF
        koi8 +=
            "\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
            "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB\r\n";
    }
    write("koi8.txt", koi8);
    const Outcome russian = tool(folder, {"check", "koi8.txt"});
    EXPECT_EQ(russian.status, 1);
    EXPECT_NE(russian.out.find("looks like: KOI8-R (confidence "), std::string::npos)
        << russian.out;
    // The output must also name the option that converts the text, so the user knows what to run
    // next.
    EXPECT_NE(russian.out.find("--from koi8-r"), std::string::npos) << russian.out;
}

} // namespace
