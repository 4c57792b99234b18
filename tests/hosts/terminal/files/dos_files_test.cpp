// Checks the Linux stand-in for the DOS file services in a folder of its own:
// how a DOS name finds its file (backslashes, case ignored), that only regular
// files open and nothing blocks, reads that fill up to the count, handles,
// paths up to the system's limit, and the notice of a read cut short.
#include "hosts/terminal/files/dos_files.h"

#include "support/long_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace terminal {
namespace {

namespace fs = std::filesystem;

// Each test runs with the current folder set to a fresh folder under /tmp,
// since DOS names are relative to the current folder.
class DosFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(savedCwd, sizeof savedCwd), nullptr);
        char pattern[] = "/tmp/dos_files_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        folder = pattern;
        ASSERT_EQ(chdir(pattern), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(savedCwd), 0);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Creates a file, and the folders on its path.
    static void makeFile(const fs::path& path, const std::string& bytes) {
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path());
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Opens, reads up to 1,000 bytes and closes; nullopt when the open fails.
    std::optional<std::string> openAndRead(const char* dosName) {
        platform::FileHandle handle = 0;
        if (!files.open(dosName, handle)) {
            return std::nullopt;
        }
        std::vector<uint8_t> bytes(1000);
        uint16_t got = 0;
        EXPECT_TRUE(files.read(handle, bytes.data(), 1000, got));
        files.close(handle);
        return std::string(bytes.begin(), bytes.begin() + got);
    }

    char savedCwd[PATH_MAX] = {};
    fs::path folder;
    DosFiles files;
};

// `text` with each LF as CR LF, as the preparation writes it.
std::string crlf(const std::string& text) {
    std::string made;
    for (const char c : text) {
        made += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return made;
}

std::string resolved(const char* dosName, const std::string& folder = ".") {
    PathStorage storage;
    PathBuilder path(storage);
    resolveDosName(dosName, folder, path);
    return path.tooLong() ? "(too long)" : std::string(path.view());
}

// The cut notice `files` gives, as the reader writes it; nullopt when none.
std::optional<std::string> cutNotice(const DosFiles& files, uint16_t shown) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    bool told = false;
    {
        Message message(stream);
        told = files.addCutNotice(message, shown);
        message.send();
    }
    std::fclose(stream);
    std::string text(bytes, size);
    std::free(bytes);
    return told ? std::optional<std::string>(text) : std::nullopt;
}

struct NameCase {
    const char* name;
    std::vector<std::string> files; // each holds its own path as its bytes
    const char* dosName;
    const char* resolved;
    bool opens;
};

const std::vector<NameCase> nameCases = {
    {"ExactName", {"README.DAT"}, "README.DAT", "README.DAT", true},
    {"OtherCase", {"readme.dat"}, "README.DAT", "readme.dat", true},
    {"ExactBeforeOtherCase", {"readme.dat", "README.DAT"}, "README.DAT", "README.DAT", true},
    {"FirstMatchInNameOrder", {"readme.DAT", "Readme.dat"}, "README.DAT", "Readme.dat", true},
    {"FoldersInMixedCase", {"docs/Read.me"}, "DOCS\\READ.ME", "docs/Read.me", true},
    {"NestedFolders", {"Docs/sub/A.TXT"}, "docs\\SUB\\a.txt", "Docs/sub/A.TXT", true},
    {"MissingFile", {"OTHER.DAT"}, "README.DAT", "README.DAT", false},
    {"MissingInFolder", {"docs/x"}, "DOCS\\NOFILE.TXT", "docs/NOFILE.TXT", false},
    {"MissingFolder", {}, "NODIR\\A.TXT", "NODIR/A.TXT", false},
};

class DosNameTest : public DosFilesTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DosNameTest, ResolvesAndOpens) {
    const NameCase& c = GetParam();
    for (const std::string& file : c.files) {
        makeFile(file, file);
    }

    EXPECT_EQ(resolved(c.dosName), c.resolved);
    EXPECT_EQ(resolved(c.dosName, folder.string()), (folder / c.resolved).string());
    const std::optional<std::string> bytes = openAndRead(c.dosName);
    if (c.opens) {
        EXPECT_EQ(bytes, std::optional<std::string>(c.resolved));
    } else {
        EXPECT_EQ(bytes, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DosNameTest, ::testing::ValuesIn(nameCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Only a regular file counts as opened: a folder, a FIFO or a device is an
// open failure, and opening a FIFO with no writer must not wait for one.
TEST_F(DosFilesTest, OnlyRegularFilesOpen) {
    fs::create_directory("DOCS");
    ASSERT_EQ(mkfifo("PIPE.DAT", 0600), 0) << std::strerror(errno);
    fs::create_symlink("/dev/null", "NUL.DAT");
    makeFile("REAL.DAT", "text\n");
    fs::create_symlink("REAL.DAT", "LINK.DAT");

    alarm(10); // a blocking open ends the test program instead of hanging it
    for (const char* name : {"DOCS", "docs", "PIPE.DAT", "NUL.DAT", "\\dev\\null", "", "."}) {
        platform::FileHandle handle = 0;
        EXPECT_FALSE(files.open(name, handle)) << name;
    }
    alarm(0);
    platform::FileHandle handle = 0;
    EXPECT_FALSE(files.open(nullptr, handle));
    EXPECT_EQ(openAndRead("link.dat"), std::optional<std::string>("text\n"));
}

TEST_F(DosFilesTest, UnreadableFileDoesNotOpen) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root: file permissions do not stop reads";
    }
    makeFile("README.DAT", "secret\n");
    fs::permissions("README.DAT", fs::perms::none);

    EXPECT_EQ(openAndRead("README.DAT"), std::nullopt);
}

std::string patternBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i * 13 + i / 256);
    }
    return bytes;
}

struct ReadCase {
    const char* name;
    size_t fileSize;
    uint16_t count;
    std::vector<uint16_t> reads; // what each read in turn gives
};

// As DOS: each read gives the count, or what is left of the file.
const std::vector<ReadCase> readCases = {
    {"ShortFile", 10, 100, {10, 0}},
    {"EmptyFile", 0, 100, {0, 0}},
    {"ExactlyTheCount", 300, 300, {300, 0}},
    {"LargerThanTheCount", 70000, 65535, {65535, 4465, 0}},
    {"CountZero", 50, 0, {0, 0}},
};

class ReadTest : public DosFilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, FillsUpToTheCount) {
    const ReadCase& c = GetParam();
    const std::string bytes = patternBytes(c.fileSize);
    makeFile("DATA.BIN", bytes);
    platform::FileHandle handle = 0;
    ASSERT_TRUE(files.open("DATA.BIN", handle));

    std::vector<uint8_t> buffer(65536, 0xEE);
    size_t offset = 0;
    for (size_t i = 0; i < c.reads.size(); ++i) {
        uint16_t got = 0xFFFF;
        ASSERT_TRUE(files.read(handle, buffer.data(), c.count, got)) << "read " << i;
        ASSERT_EQ(got, c.reads[i]) << "read " << i;
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + got), bytes.substr(offset, got))
            << "read " << i;
        offset += got;
    }
    EXPECT_EQ(buffer[c.count], 0xEE) << "nothing stored past the count";
    files.close(handle);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadTest, ::testing::ValuesIn(readCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Handles start at 5 (0-4 are DOS's own), a closed one is given out again,
// and a handle that is not open reads nothing.
TEST_F(DosFilesTest, HandlesAreClosedAndReused) {
    makeFile("A.TXT", "first\n");
    makeFile("B.TXT", "second\n");
    makeFile("C.TXT", "third\n");
    platform::FileHandle a = 0;
    platform::FileHandle b = 0;
    platform::FileHandle c = 0;
    ASSERT_TRUE(files.open("A.TXT", a));
    ASSERT_TRUE(files.open("B.TXT", b));
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);

    files.close(a);
    uint8_t buffer[16] = {};
    uint16_t got = 0;
    EXPECT_FALSE(files.read(a, buffer, 16, got)) << "a closed handle";
    ASSERT_TRUE(files.open("C.TXT", c));
    EXPECT_EQ(c, a);
    ASSERT_TRUE(files.read(c, buffer, 16, got));
    EXPECT_EQ(std::string(buffer, buffer + got), "third\n");
    ASSERT_TRUE(files.read(b, buffer, 16, got));
    EXPECT_EQ(std::string(buffer, buffer + got), "second\n");

    for (const unsigned other : {0u, 1u, 4u, 7u, 12u, 13u, 0xFFFFu}) {
        const auto handle = static_cast<platform::FileHandle>(other);
        EXPECT_FALSE(files.read(handle, buffer, 16, got)) << other;
        files.close(handle); // harmless
    }
    files.close(b);
    files.close(b);
    EXPECT_FALSE(files.read(b, buffer, 16, got));
}

// Eight files may be open at once; failed opens use up no handle.
TEST_F(DosFilesTest, EightOpenAtOnce) {
    makeFile("A.TXT", "a\n");
    platform::FileHandle handle = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_FALSE(files.open("MISSING.TXT", handle));
    }
    std::vector<platform::FileHandle> handles;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(files.open("A.TXT", handle)) << "open " << i;
        handles.push_back(handle);
    }
    EXPECT_FALSE(files.open("A.TXT", handle));

    files.close(handles[3]);
    ASSERT_TRUE(files.open("a.txt", handle));
    EXPECT_EQ(handle, handles[3]);
}

// A FILE from the command line is opened as the Linux path it is, whatever
// DOS name the loader asks for, with the same rule: only a regular file; and
// a path that is not UTF-8 does not open even where such a file exists.
TEST_F(DosFilesTest, CommandLineFileOpensInPlaceOfTheDosName) {
    makeFile("README.DAT", "configured\n");
    makeFile("notes/Mixed Case.txt", "given\n");
    makeFile("caf\xE9.txt", "latin-1 name\n");
    fs::create_directory("folder");
    fs::create_symlink("nowhere", "dangling");
    // (path given, what the open gives)
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"notes/Mixed Case.txt", "given\n"},
        {(folder / "notes" / "Mixed Case.txt").string(), "given\n"},
        {"notes/mixed case.txt", std::nullopt}, // as given: case counts
        {"folder", std::nullopt},
        {"dangling", std::nullopt},
        {"/dev/zero", std::nullopt},
        {"caf\xE9.txt", std::nullopt},
        {"", std::nullopt},
    };
    alarm(10);
    for (const auto& [path, expected] : cases) {
        DosFiles instead;
        instead.openInstead(path, false);
        platform::FileHandle handle = 0;
        std::optional<std::string> got;
        if (instead.open("README.DAT", handle)) {
            std::vector<uint8_t> bytes(100);
            uint16_t count = 0;
            EXPECT_TRUE(instead.read(handle, bytes.data(), 100, count));
            got = std::string(bytes.begin(), bytes.begin() + count);
            instead.close(handle);
        }
        EXPECT_EQ(got, expected) << path;
    }
    alarm(0);
}

// A path takes at most PATH_MAX - 1 bytes, as the system takes it: one that
// long opens, and one a byte longer opens nothing, never the file its first
// PATH_MAX - 1 bytes would name. So for a DOS name whose path grows past the
// limit part by part and for a FILE given; and a notice names such a path whole.
TEST_F(DosFilesTest, PathsUpToTheSystemLimitAndNoFurther) {
    const std::string text(1500, 'x');
    const std::string longest = long_path::makeFile("", PATH_MAX - 1, text);
    std::string dosName = longest;
    std::replace(dosName.begin(), dosName.end(), '/', '\\');
    std::transform(dosName.begin(), dosName.end(), dosName.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });

    EXPECT_EQ(resolved(dosName.c_str()), longest);
    EXPECT_EQ(openAndRead(dosName.c_str()), text.substr(0, 1000));
    EXPECT_EQ(cutNotice(files, 0), "reader: '" + longest +
                                       "' holds 1,500 bytes and no line end in the first 1,000, "
                                       "which are all the reader reads");
    EXPECT_EQ(resolved((dosName + "F").c_str()), "(too long)");
    EXPECT_EQ(openAndRead((dosName + "F").c_str()), std::nullopt);
    EXPECT_EQ(resolved((dosName + "\\A").c_str()), "(too long)");

    for (const auto& [path, opens] : {std::pair{longest, true}, std::pair{longest + "f", false}}) {
        DosFiles instead;
        instead.openInstead(path, false);
        platform::FileHandle handle = 0;
        EXPECT_EQ(instead.open("README.DAT", handle), opens) << path.size() << " bytes";
    }
}

struct CutCase {
    const char* name;
    size_t fileSize;
    uint16_t shown; // the text's end after the load
    const char* notice;
};

// A read that stops at its count with more of the file left is told after the
// exit, with how much was shown; a file that fits is not.
const std::vector<CutCase> cutCases = {
    {"FitsExactly", 65535, 65535, nullptr},
    {"Shorter", 100, 99, nullptr},
    {"Longer", 200000, 65480,
     "reader: showed lines 1 to 256 of 782 of 'BIG.TXT' (the first 65,480 bytes of the text): the "
     "reader reads 65,535 bytes at most and shows them up to the last line end"},
    {"NoLineEndInTheFirstPart", 70000, 0,
     "reader: 'BIG.TXT' holds 70,000 bytes and no line end in the first 65,535, which are all "
     "the reader reads"},
};

class CutTest : public DosFilesTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, NoticeSaysHowMuchWasShown) {
    const CutCase& c = GetParam();
    makeFile("BIG.TXT", patternBytes(c.fileSize));
    platform::FileHandle handle = 0;
    ASSERT_TRUE(files.open("big.txt", handle));
    std::vector<uint8_t> buffer(65536);
    uint16_t got = 0;
    ASSERT_TRUE(files.read(handle, buffer.data(), 65535, got));
    files.close(handle);

    const std::optional<std::string> notice = cutNotice(files, c.shown);
    if (c.notice == nullptr) {
        EXPECT_EQ(notice, std::nullopt);
    } else {
        EXPECT_EQ(notice, std::optional<std::string>(c.notice));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CutTest, ::testing::ValuesIn(cutCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A FILE of a copy without a scrambling key is read as reader-config
// prepares it wherever the reader can tell what it is (UTF-8 beyond ASCII,
// UTF-16 and UTF-32, Latin-1 and CP1252, tabs, a missing last line end),
// judged on the part it shows, through reads of any count; a text it can't
// tell, and any FILE of a copy with a key, as it stands.
TEST_F(DosFilesTest, AModernFileIsReadPrepared) {
    std::string beyondTheJudgedStart;
    while (beyondTheJudgedStart.size() < 5000) {
        beyondTheJudgedStart += std::string(49, 'a') + "\n";
    }
    std::string longLines;
    while (longLines.size() < 70000) {
        longLines += "Caf\xC3\xA9 line\n";
    }
    const std::string utf16 = std::string("\xFF\xFE"
                                          "C\0a\0f\0\xE9\0\n\0\t\0\x14\x20!\0\n\0",
                                          18);
    const std::string utf16Plain = std::string("C\0a\0f\0\xE9\0 \0u\0n\0d\0\n\0", 18);
    const std::string utf32 = std::string("C\0\0\0\xE9\0\0\0\n\0\0\0x\0\0\0\n\0\0\0", 20);
    const struct {
        const char* what;
        std::string bytes;
        bool prepare;
        std::string read;
    } cases[] = {
        {"UTF-8 with curly quotes and a tab", "\xE2\x80\x9CHi\xE2\x80\x9D\n\tit\xE2\x80\x99s", true,
         "\"Hi\"\r\n        it's\r\n"},
        {"ASCII with a tab", "a\tb\n", true, "a       b\r\n"},
        {"a character nothing folds", "\xE4\xB8\xAD!\n", true, "?!\r\n"},
        {"UTF-8 far into the file", beyondTheJudgedStart + "Caf\xC3\xA9\n", true,
         crlf(beyondTheJudgedStart) + "Caf\x82\r\n"},
        {"plain ASCII with its last line end, as it stands", "plain\nlast\n", true,
         "plain\nlast\n"},
        {"plain ASCII without a last line end", "plain\nlast", true, "plain\r\nlast\r\n"},
        {"one line without a line feed", "one line", true, "one line\r\n"},
        {"code page 437 with a tab", "Caf\x82\t\xCD\n", true, "Caf\x82    \xCD\r\n"},
        {"code page 437 without a last line end", "\xC9\xCD\xCD\xBB\n\xBA Men\x81", true,
         "\xC9\xCD\xCD\xBB\r\n\xBA Men\x81\r\n"},
        {"code page 437 as it stands", "\xC9\xCD\xCD\xBB\r\n\xBA Z\x81rich\r\n", true,
         "\xC9\xCD\xCD\xBB\r\n\xBA Z\x81rich\r\n"},
        {"UTF-16 with its byte order mark", utf16, true, "Caf\x82\r\n        --!\r\n"},
        {"UTF-16 by its 00h bytes", utf16Plain, true, "Caf\x82 und\r\n"},
        {"UTF-32 by its 00h bytes", utf32, true, "C\x82\r\nx\r\n"},
        {"Latin-1", "F\xFCr M\xE4rz, d\xE9j\xE0 vu\n", true, "F\x81r M\x84rz, d\x82j\x85 vu\r\n"},
        {"CP1252", "\x93Quoted\x94 \x96 it\x92s caf\xE9\n", true, "\"Quoted\" - it's caf\x82\r\n"},
        {"KOI8-R, which the reader can't tell, as it stands",
         "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2\n", true,
         "\xF0\xD2\xC9\xD7\xC5\xD4 \xCD\xC9\xD2\n"},
        {"a bad byte past what the reader shows", longLines + "\xE9\n", true,
         [&] {
             std::string shown;
             for (std::size_t at = 0; at + 11 <= longLines.size(); at += 11) {
                 shown += "Caf\x82 line\r\n";
             }
             return shown + "?\r\n";
         }()},
        {"a copy with a key: as it stands", "it\xE2\x80\x99s\t\n", false, "it\xE2\x80\x99s\t\n"},
    };
    for (const auto& test : cases) {
        makeFile("notes.txt", test.bytes);
        for (const uint16_t count : {uint16_t{7}, uint16_t{65535}}) {
            DosFiles instead;
            instead.openInstead("notes.txt", test.prepare);
            platform::FileHandle handle = 0;
            ASSERT_TRUE(instead.open("README.DAT", handle)) << test.what;
            std::string got;
            std::vector<uint8_t> bytes(count);
            uint16_t read = 0;
            do {
                ASSERT_TRUE(instead.read(handle, bytes.data(), count, read)) << test.what;
                got.append(bytes.begin(), bytes.begin() + read);
            } while (read == count);
            instead.close(handle);
            EXPECT_TRUE(got == test.read)
                << test.what << ", reads of " << count << ": " << got.substr(0, 80);
        }
    }
}

// A Markdown file (by its name) and a text with a line wider than the window
// are laid out before they are prepared; a copy with a key shows its text as
// it stands.
TEST_F(DosFilesTest, AMarkdownOrWideFileIsLaidOut) {
    const std::string wide = "A line " + std::string(70, 'x') + " wider than the window\n";
    const struct {
        const char* what;
        const char* name;
        std::string bytes;
        bool prepare;
        std::string read;
    } cases[] = {
        {"Markdown", "README.md", "# Title\n\nSee [the site](https://example.org).\n", true,
         "Title\r\n\xCD\xCD\xCD\xCD\xCD\r\n\r\nSee the site[1].\r\n\r\nLinks\r\n"
         "\xC4\xC4\xC4\xC4\xC4\r\n\r\n[1] https://example.org\r\n"},
        {"a wide plain text", "notes.txt", wide, true,
         "A line\r\n" + std::string(70, 'x') + "\r\nwider than the window\r\n"},
        {"Markdown in a copy with a key", "README.md", "# Title\n", false, "# Title\n"},
    };
    for (const auto& test : cases) {
        makeFile(test.name, test.bytes);
        DosFiles instead;
        instead.openInstead(test.name, test.prepare);
        platform::FileHandle handle = 0;
        ASSERT_TRUE(instead.open("README.DAT", handle)) << test.what;
        std::vector<uint8_t> bytes(65535);
        uint16_t read = 0;
        ASSERT_TRUE(instead.read(handle, bytes.data(), 65535, read)) << test.what;
        instead.close(handle);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + read), test.read) << test.what;
    }
}

// A prepared text longer than one read is told as cut, with the file's size.
TEST_F(DosFilesTest, APreparedTextCutAtTheReadIsTold) {
    std::string text;
    while (text.size() < 100000) {
        text += "\tit\xE2\x80\x99s a line\n";
    }
    makeFile("long.txt", text);
    DosFiles instead;
    instead.openInstead("long.txt", true);
    platform::FileHandle handle = 0;
    ASSERT_TRUE(instead.open("README.DAT", handle));
    std::vector<uint8_t> bytes(65535);
    uint16_t read = 0;
    ASSERT_TRUE(instead.read(handle, bytes.data(), 65535, read));
    EXPECT_EQ(read, 65535);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "        it's a line\r");
    const std::optional<std::string> notice = cutNotice(instead, 65000);
    ASSERT_NE(notice, std::nullopt);
    EXPECT_NE(notice->find("of 6,667 of 'long.txt' (the first 65,000 bytes of the text as "
                           "prepared)"),
              std::string::npos)
        << *notice;

    makeFile("short.txt", "\tit\xE2\x80\x99s\n");
    DosFiles whole;
    whole.openInstead("short.txt", true);
    ASSERT_TRUE(whole.open("README.DAT", handle));
    ASSERT_TRUE(whole.read(handle, bytes.data(), 65535, read));
    EXPECT_EQ(cutNotice(whole, read), std::nullopt);
}

} // namespace
} // namespace terminal
