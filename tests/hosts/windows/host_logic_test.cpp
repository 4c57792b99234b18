// The plain parts of READER.EXE's start: the command line, the banner's name
// for a FILE, and which texts are prepared and how.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hosts/windows/command_line.h"
#include "hosts/windows/files/banner_name.h"
#include "hosts/windows/files/cut_notice.h"
#include "hosts/windows/files/text_preparation.h"

namespace {

using windows::CommandLine;

// Drives the Windows host's plain functions with literal inputs and compares what they return,
// with no console or file opened by the tests. Small helpers turn the raw pointer-and-size
// interfaces into strings: they supply the program name, a fresh configuration block or the output
// and scratch buffers, then read back the part that was written. The tests share no state, so they
// may run in any order. Arguments are string literals, which outlive the vector built here, so a
// result that points into one stays readable.
CommandLine parse(std::vector<const wchar_t*> arguments) {
    arguments.insert(arguments.begin(), L"READER.EXE");
    return windows::parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(WindowsCommandLine, TakesOneFileAndTheOptions) {
    EXPECT_EQ(parse({}).action, CommandLine::Action::Run);
    EXPECT_EQ(parse({}).file, nullptr);
    EXPECT_STREQ(parse({L"notes.txt"}).file, L"notes.txt");
    EXPECT_STREQ(parse({L"--", L"-notes.txt"}).file, L"-notes.txt");
    EXPECT_STREQ(parse({L"-"}).file, L"-");
    for (const wchar_t* help : {L"--help", L"-h", L"/?"}) {
        EXPECT_EQ(parse({L"notes.txt", help}).action, CommandLine::Action::Help);
    }
    EXPECT_EQ(parse({L"--version"}).action, CommandLine::Action::Version);
}

TEST(WindowsCommandLine, RefusesUnknownOptionsAndASecondFile) {
    const CommandLine unknown = parse({L"--colour"});
    EXPECT_EQ(unknown.action, CommandLine::Action::UsageError);
    EXPECT_STREQ(unknown.problem, L"--colour");
    const CommandLine two = parse({L"a.txt", L"b.txt"});
    EXPECT_EQ(two.action, CommandLine::Action::UsageError);
    EXPECT_STREQ(two.problem, L"b.txt");
    // After "--" an option's spelling is a file name, so "--help" counts as the second file here
    // and is refused instead of asking for help.
    EXPECT_EQ(parse({L"--", L"a.txt", L"--help"}).action, CommandLine::Action::UsageError);
}

// Works on a copy of the default configuration. The read is bounded by the field's capacity, so a
// name that fills the field needs no terminator.
std::string bannerName(const wchar_t* path) {
    config::ReaderConfig block = config::defaultConfig;
    windows::setBannerName(block, path);
    return std::string(
        reinterpret_cast<const char*>(block.fileName),
        strnlen(reinterpret_cast<const char*>(block.fileName), config::fileNameCapacity));
}

TEST(WindowsBannerName, IsTheLastPartInCodePage437) {
    EXPECT_EQ(bannerName(L"C:\\Docs\\READ.TXT"), "READ.TXT");
    EXPECT_EQ(bannerName(L"docs/notes.txt"), "notes.txt");
    EXPECT_EQ(bannerName(L"D:notes.txt"), "notes.txt");
    // A separator at the end is passed over to find a name, and a bare root has nothing after it,
    // so the drive itself is left: "C:\" gives "C:".
    EXPECT_EQ(bannerName(L"docs\\sub\\"), "sub");
    EXPECT_EQ(bannerName(L"C:\\"), "C:");
    EXPECT_EQ(bannerName(L"a-much-longer-name.txt"), "a-much-longer-");
    // The expected literal is split because "b" and "e" are hexadecimal digits and would otherwise
    // be read as part of the \x81 escape.
    EXPECT_EQ(bannerName(L"\u00fcber.txt"), "\x81"
                                            "ber.txt");
    // A character code page 437 lacks, a surrogate pair, a control character.
    EXPECT_EQ(bannerName(L"\u20ac\U0001F600\u0007.txt"), "???.txt");
}

// Gives the preparation an output buffer of exactly the capacity under test and returns the bytes
// it reports as written. The flag starts false in each call, so a caller may reuse one variable
// for several.
std::string prepared(const std::string& source, std::size_t capacity = 1000, bool* full = nullptr) {
    std::vector<uint8_t> out(capacity);
    std::vector<uint8_t> scratch(windows::laidOutLimit);
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    bool more = false;
    const std::size_t size = windows::prepareShown(bytes, source.size(), true, scratch.data(),
                                                   scratch.size(), out.data(), out.size(), more);
    if (full != nullptr) {
        *full = more;
    }
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

bool wanted(const std::string& source) {
    return windows::wantsPreparation(reinterpret_cast<const uint8_t*>(source.data()),
                                     source.size());
}

TEST(WindowsTextPreparation, PreparesModernTextsOnly) {
    EXPECT_TRUE(wanted("caf\xc3\xa9\n"));
    EXPECT_TRUE(wanted("a\ttab\n"));
    // A UTF-8 sequence broken off by the end of the bytes still counts as UTF-8, while 82h before
    // a "t" does not.
    EXPECT_TRUE(wanted("cut at the end \xe2\x80"));
    EXPECT_FALSE(wanted("plain ASCII\n"));
    EXPECT_FALSE(wanted("code page 437 \x82t\xe9\n"));
}

TEST(WindowsTextPreparation, FoldsExpandsAndEndsTheLastLine) {
    EXPECT_EQ(prepared("caf\xc3\xa9 \xe2\x80\x94 \xe2\x80\x99ok\n"), "caf\x82 -- 'ok\r\n");
    // The tab runs to column 8: "a" takes column 0, seven spaces follow, and "b" comes next.
    EXPECT_EQ(prepared("a\tb"), "a       b\r\n");
    EXPECT_EQ(prepared("\xe4\xb8\x80?"), "??\r\n");
    // Only whole characters fit: a fold is never cut, and the text goes on.
    bool full = false;
    // The dash folds to two hyphens and one byte is left after "ab", so neither is written.
    EXPECT_EQ(prepared("ab\xe2\x80\x94", 3, &full), "ab");
    EXPECT_TRUE(full);
    // The line end added after the last line counts too.
    EXPECT_EQ(prepared("abc", 4, &full), "abc");
    EXPECT_TRUE(full);
    EXPECT_EQ(prepared("abc", 5, &full), "abc\r\n");
    EXPECT_FALSE(full);
}

std::wstring cutNotice(const wchar_t* name, uint64_t size, uint16_t shown,
                       std::size_t capacity = 400) {
    std::vector<wchar_t> out(capacity);
    const std::size_t length =
        windows::writeCutNotice(out.data(), out.size(), name, size, 65535, shown);
    // The returned length leaves out the terminator, so it must stay below the capacity for this
    // read.
    EXPECT_EQ(out[length], L'\0');
    return std::wstring(out.data(), length);
}

TEST(WindowsCutNotice, SaysHowMuchOfALongTextWasShown) {
    EXPECT_EQ(cutNotice(L"docs\\big.txt", 1234567, 65500),
              L"READER.EXE: showed the first 65,500 of the 1,234,567 bytes of 'docs\\big.txt': "
              L"the reader reads 65,535 bytes at most and shows them up to the last line end");
    EXPECT_EQ(cutNotice(L"one\x07line", 70000, 0),
              L"READER.EXE: 'one?line' holds 70,000 bytes and no line end in the first 65,535, "
              L"which are all the reader reads");
    // Twelve places hold the eleven characters of "READER.EXE:" and the terminator.
    EXPECT_EQ(cutNotice(L"x", 70000, 0, 12), L"READER.EXE:");
}

} // namespace
