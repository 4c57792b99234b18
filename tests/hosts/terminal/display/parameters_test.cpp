// Parameters put into terminfo strings: the language's parts, each beside
// what it must give, and then every parameterised string the display uses in
// every entry of this machine's terminal database, beside the library's own
// expansion of it. Where the expansion here declines (a string it leaves to
// the library), nothing is compared; the usual terminals' strings must not
// be declined at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "display_fixture.h"
#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/parameters.h"

// term.h defines a macro for every capability's long name: included last.
#include <term.h>

namespace {

using display_test::spelled;

struct ExpansionCase {
    const char* name;
    const char* string;
    // May hold fewer values than the string names: "%p3" with two given reads as zero.
    std::vector<int> parameters;
    bool expands;
    // Compared only when the expansion succeeds; the declined cases leave it empty.
    std::string expected;
};

void PrintTo(const ExpansionCase& c, std::ostream* os) {
    *os << c.name;
}

// Some results traced. Colour 12 is not below 8 but is below 16, so the string gives "9" and then
// 12 - 8 = 4, "\e[94m". With {0, 1} the outer condition fails, and the skip must pass over the
// inner "%e" and "%;" to reach the outer "%e", giving C; stopping at the inner "%e" would give B.
// The arithmetic on 7 is 7 * 3 / 2 = 10, 7 mod 4 = 3, 7 and 6 = 6, not 7 = 0, and the complement
// of 7 = -8.
const ExpansionCase expansionCases[] = {
    {"cursor_address_counts_from_one", "\x1b[%i%p1%d;%p2%dH", {4, 9}, true, "\x1b[5;10H"},
    {"region", "\x1b[%i%p1%d;%p2%dr", {0, 24}, true, "\x1b[1;25r"},
    {"counting_from_one_is_done_once", "\x1b[%i%i%p1%d;%p2%dr", {0, 0}, true, "\x1b[1;1r"},
    {"one_parameter_left_unused", "\x1b[%p1%dG", {79}, true, "\x1b[79G"},
    {"parameters_not_given_are_zero", "%p3%d", {1, 2}, true, "0"},
    {"percent_sign", "100%%", {}, true, "100%"},
    // The colour of a 256-colour entry: a branch for each range.
    {"colour_below_8",
     "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
     {3},
     true,
     "\x1b[33m"},
    {"colour_below_16",
     "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
     {12},
     true,
     "\x1b[94m"},
    {"colour_from_16",
     "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
     {200},
     true,
     "\x1b[38;5;200m"},
    {"nested_branch_skipped_whole", "%?%p1%t%?%p2%tA%eB%;%eC%;", {0, 1}, true, "C"},
    {"nested_branch_taken", "%?%p1%t%?%p2%tA%eB%;%eC%;", {1, 0}, true, "B"},
    // Characters: a row and column as bytes after an offset, and 0 sent as
    // 0200 so that no NUL ends the string.
    {"character_with_offset", "\x1bY%p1%' '%+%c%p2%' '%+%c", {2, 3}, true, "\x1bY\"#"},
    {"character_zero_becomes_0200", "%p1%c", {0}, true, "\200"},
    {"arithmetic_and_logic",
     "%p1%{3}%*%{2}%/%d,%p1%{4}%m%d,%p1%{6}%&%d,%p1%!%d,%p1%~%d",
     {7},
     true,
     "10,3,6,0,-8"},
    {"comparisons_and_boolean_operators",
     "%p1%{5}%>%p1%{9}%<%A%d%p1%{0}%=%p1%{7}%=%O%d",
     {7},
     true,
     "11"},
    {"division_by_zero_gives_zero", "%p1%{0}%/%d%p1%{0}%m%d", {7}, true, "00"},
    {"dynamic_variable", "%p1%Pa%ga%ga%+%d", {21}, true, "42"},
    // printf's forms: widths, zeros, precision, '-' after ':', '#', ' '.
    {"number_forms",
     "[%p1%3d][%p1%03d][%p1%:-4d][%p1%.3d][%p1%x][%p1%#x][%p1%X][%p1%#o][%p1% d][%{0}%.0d]",
     {26},
     true,
     "[ 26][026][26  ][026][1a][0x1a][1A][032][ 26][]"},
    {"negative_number_forms",
     "[%p1%d][%p1%05d][%p1%:-5d][%p1%.3d]",
     {-12},
     true,
     "[-12][-0012][-12  ][-012]"},
    // What is left to the library.
    {"string_parameter_declined", "%p1%s", {1}, false, ""},
    {"string_length_declined", "%p1%l%d", {1}, false, ""},
    {"static_variable_declined", "%p1%PA%gA%d", {1}, false, ""},
    {"termcap_implied_parameters_declined", "\x1b[%d;%dH", {1, 2}, false, ""},
    {"unknown_code_declined", "%p1%z", {1}, false, ""},
    {"form_before_an_operator_declined", "%p1%p2%3+%d", {1, 2}, false, ""},
    {"percent_at_the_end_declined", "abc%", {}, false, ""},
    {"counting_from_one_after_a_parameter_declined", "%p1%d%i%p1%d", {1}, false, ""},
};

class Expansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, GivesTheStringOrDeclines) {
    const ExpansionCase& c = GetParam();
    char out[64];
    const bool expanded = terminal::expandParameters(
        c.string, c.parameters.data(), static_cast<int>(c.parameters.size()), out, sizeof out);
    // A wrong verdict ends the test here, so the buffer is read only after an expansion that
    // reported success and so filled it.
    ASSERT_EQ(expanded, c.expands);
    if (expanded) {
        EXPECT_EQ(spelled(out), spelled(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Parameters, Expansion, ::testing::ValuesIn(expansionCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Parameters, DeclinesWhatDoesNotFitItsRoom) {
    char out[9]; // "\e[24;79H" and its end
    const int parameters[] = {24, 79};
    // Without "%i" the numbers go out as given: "\e[24;79H" is 8 bytes and its end makes 9, an
    // exact fit. The second string repeats the row, "\e[24;79;24H", which needs 12 and must be
    // declined.
    EXPECT_TRUE(terminal::expandParameters("\x1b[%p1%d;%p2%dH", parameters, 2, out, sizeof out));
    EXPECT_FALSE(
        terminal::expandParameters("\x1b[%p1%d;%p2%d;%p1%dH", parameters, 2, out, sizeof out));
}

// The entries of the folders the library searches on this machine, by name.
std::vector<std::string> databaseEntries() {
    // A set, because the same entry name can be present in more than one folder; it also puts the
    // names in order, so runs on one machine go through the entries alike.
    std::set<std::string> names;
    for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        // Errors are collected here instead of thrown: a folder that does not exist leaves the
        // loop at once, and the next folder is tried.
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end;
             !error && it != end; it.increment(error)) {
            // This follows symbolic links, so an entry that is a link to another one's file is
            // listed under its own name too. An error set here does not end the walk, since
            // increment() sets the code anew before the loop's condition looks at it.
            if (it->is_regular_file(error)) {
                // The bare file name is the terminal type's name, which is what loadTerminalType
                // is given later; the folder it was found in is not needed.
                names.insert(it->path().filename().string());
            }
        }
    }
    return {names.begin(), names.end()};
}

// The parameterised strings the display formats, and the values it gives
// them (a count, a colour, a row and column, a region's rows).
struct Use {
    const char* capability;
    // Strings with a single parameter have 0 as the second value, which they do not use.
    std::vector<std::pair<int, int>> values;
};

// The values sit where a string changes its form: colours on both sides of 8 and just below 16,
// and places such as 9 and 99, which gain a digit when the string counts from one. The lists are
// built on the first call and shared by the tests after that.
const std::vector<Use>& uses() {
    static const std::vector<std::pair<int, int>> counts = {{0, 0},  {1, 0},  {2, 0},  {9, 0},
                                                            {10, 0}, {24, 0}, {79, 0}, {80, 0}};
    static const std::vector<std::pair<int, int>> colours = {{0, 0}, {1, 0},  {7, 0},
                                                             {8, 0}, {15, 0}, {255, 0}};
    static const std::vector<std::pair<int, int>> places = {{0, 0},  {0, 79}, {24, 0}, {24, 79},
                                                            {9, 10}, {1, 99}, {12, 40}};
    static const std::vector<Use> all = {
        {"cup", places},    {"csr", places},    {"hpa", counts}, {"vpa", counts}, {"cuf", counts},
        {"cub", counts},    {"cuu", counts},    {"cud", counts}, {"ech", counts}, {"il", counts},
        {"dl", counts},     {"indn", counts},   {"rin", counts}, {"dch", counts}, {"ich", counts},
        {"setaf", colours}, {"setab", colours},
    };
    return all;
}

// Reads from the terminal type that is current, so loadTerminalType must have succeeded first.
// tigetstr gives a null pointer for a string the entry lacks and -1 for a name that is no string
// capability; both become null here, so callers have one value to check.
const char* stringOf(const char* capability) {
    char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

TEST(Parameters, EveryEntryOfTheDatabaseExpandsAsTheLibraryExpandsIt) {
    const std::vector<std::string> entries = databaseEntries();
    if (entries.empty()) {
        GTEST_SKIP() << "no terminal database on this machine";
    }
    int compared = 0;
    int declined = 0;
    for (const std::string& entry : entries) {
        // A file in these folders that does not load as a terminal type is passed over, not
        // counted as a failure.
        if (!terminal::loadTerminalType(entry.c_str())) {
            continue;
        }
        for (const Use& use : uses()) {
            const char* raw = stringOf(use.capability);
            if (raw == nullptr) {
                continue;
            }
            for (const auto& [first, second] : use.values) {
                const int parameters[] = {first, second};
                char out[256];
                // Declining is allowed here, since the library then does the work; the count is
                // only printed. What may not happen is an expansion that succeeds with different
                // bytes.
                if (!terminal::expandParameters(raw, parameters, 2, out, sizeof out)) {
                    ++declined;
                    continue;
                }
                ++compared;
                // Copied into a string at once, because tiparm returns a buffer of its own that
                // its next call may overwrite.
                const std::string library = tiparm(raw, first, second);
                ASSERT_EQ(spelled(out), spelled(library))
                    << entry << " " << use.capability << "=" << spelled(raw) << " with " << first
                    << ", " << second;
            }
        }
    }
    // Guards against a run that passes because no entry loaded or every string was declined.
    EXPECT_GT(compared, 0);
    std::printf("%zu entries: %d expansions compared, %d left to the library\n", entries.size(),
                compared, declined);
}

TEST(Parameters, TheUsualTerminalsNeedNoneOfTheLibrarysExpansion) {
    for (const char* term : {"xterm-256color", "xterm", "linux", "screen", "screen-256color",
                             "tmux-256color", "vt100", "vt220", "rxvt", "ansi"}) {
        if (!terminal::loadTerminalType(term)) {
            continue;
        }
        for (const Use& use : uses()) {
            const char* raw = stringOf(use.capability);
            for (const auto& [first, second] : use.values) {
                const int parameters[] = {first, second};
                char out[256];
                // A capability that the entry lacks is no failure. The message is built only when
                // the check fails, and then raw is not null, so spelled() does not receive a null
                // pointer.
                EXPECT_TRUE(raw == nullptr ||
                            terminal::expandParameters(raw, parameters, 2, out, sizeof out))
                    << term << " " << use.capability << "=" << spelled(raw);
            }
        }
    }
}

// The quick form of cursor addresses and scroll regions: what it takes, and
// beside the full expansion, the same bytes for every place it is asked for.
struct FormCase {
    const char* name;
    const char* string;
    bool reads;
};

// The strings taken hold literal text, "%%", an "%i" ahead of the parameters, and at most two
// plain "%d" numbers from the first two parameters, in either order. A width, an operator, a "%c"
// or a padding mark makes the form decline the whole string.
const FormCase formCases[] = {
    {"cursor_address", "\x1b[%i%p1%d;%p2%dH", true},
    {"columns_first", "\x1b[%i%p2%d;%p1%dH", true},
    {"counted_from_zero", "\x1b[%p1%d;%p2%dH", true},
    {"percent_sign", "%%%p1%d", true},
    {"one_parameter", "\x1b[%p1%dG", true},
    {"arithmetic", "\x1b[%p1%{1}%+%d;%p2%dH", false},
    {"width", "\x1b[%p1%02d;%p2%02dH", false},
    {"character", "\x1b=%p1%' '%+%c%p2%' '%+%c", false},
    {"delay", "\x1b[%i%p1%d;%p2%dH$<5>", false},
    {"increment_after_a_parameter", "%p1%d%i;%p2%d", false},
    {"third_parameter", "%p3%d", false},
    {"too_many_numbers", "%p1%d%p2%d%p1%d%p2%d", false},
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class Form : public ::testing::TestWithParam<FormCase> {};

TEST_P(Form, ReadsOnlyPlainDecimalsAndFormatsAsTheExpansion) {
    const FormCase& c = GetParam();
    terminal::DecimalForm form;
    ASSERT_EQ(form.read(c.string), c.reads);
    // A declined string must leave the form empty, so empty() tells the same as the result of
    // read().
    EXPECT_EQ(form.empty(), !c.reads);
    // {9, 99} becomes 10 and 100 when counted from one, so both numbers gain a digit; {-3, 100000}
    // adds a minus sign and a number of six digits.
    for (const auto& [first, second] :
         std::vector<std::pair<int, int>>{{0, 0}, {9, 99}, {24, 79}, {-3, 100000}}) {
        const int parameters[] = {first, second};
        char expected[256];
        char out[256];
        // The full expansion serves as the reference, so there is something to compare only where
        // both accept the string.
        if (c.reads &&
            terminal::expandParameters(c.string, parameters, 2, expected, sizeof expected)) {
            const std::size_t length = form.format(first, second, out, sizeof out);
            EXPECT_EQ(spelled(std::string(out, length)), spelled(expected))
                << first << ", " << second;
            // length() must foretell what format() writes, without being given a buffer to write
            // to, so a caller can weigh an address before sending it.
            EXPECT_EQ(form.length(first, second, sizeof out), length) << first << ", " << second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DecimalForms, Form, ::testing::ValuesIn(formCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DecimalForms, DeclineWhatDoesNotFitItsRoom) {
    terminal::DecimalForm form;
    ASSERT_TRUE(form.read("\x1b[%i%p1%d;%p2%dH"));
    char out[8];
    // The form writes no end after its bytes, unlike expandParameters: 23 and 78 count from one as
    // 24 and 79, and the 8 bytes fill a room of 8. The next call's "\e[25;80H" is 8 bytes as well,
    // so a room of 7 gives 0, which stands for declined.
    EXPECT_EQ(form.format(23, 78, out, 8), 8U); // "\e[24;79H"
    EXPECT_EQ(form.format(24, 79, out, 7), 0U);
    EXPECT_EQ(form.length(23, 78, 8), 8U);
    EXPECT_EQ(form.length(24, 79, 7), 0U);
}

// Every entry's cup and csr that the quick form takes give what the full
// expansion (or the library, where that declines) gives, at every place a
// row or column changes its number of digits; the usual terminals' strings
// are all taken.
TEST(DecimalForms, EveryEntryFormatsAsTheFullExpansion) {
    const std::vector<std::string> entries = databaseEntries();
    if (entries.empty()) {
        GTEST_SKIP() << "no terminal database on this machine";
    }
    // Digits change at 9 to 10 and at 99 to 100. Having 8, 9 and 10 as well as 98, 99 and 100
    // covers those steps both for strings that count from zero and for those that count from one.
    const int places[] = {0, 1, 8, 9, 10, 24, 79, 98, 99, 100};
    int read = 0;
    for (const std::string& entry : entries) {
        if (!terminal::loadTerminalType(entry.c_str())) {
            continue;
        }
        for (const char* capability : {"cup", "csr"}) {
            const char* raw = stringOf(capability);
            terminal::DecimalForm form;
            if (raw == nullptr || !form.read(raw)) {
                continue;
            }
            // Counts strings, not entries: an entry adds two when both its cup and its csr are
            // taken.
            ++read;
            for (const int first : places) {
                for (const int second : places) {
                    const int parameters[] = {first, second};
                    char expected[256];
                    // Both branches make a std::string, so the bytes are copied out of the local
                    // buffer or the library's own before either is used again.
                    const std::string library =
                        terminal::expandParameters(raw, parameters, 2, expected, sizeof expected)
                            ? std::string(expected)
                            : std::string(tiparm(raw, first, second));
                    char out[256];
                    const std::size_t length = form.format(first, second, out, sizeof out);
                    ASSERT_EQ(spelled(std::string(out, length)), spelled(library))
                        << entry << " " << capability << "=" << spelled(raw) << " with " << first
                        << ", " << second;
                    ASSERT_EQ(form.length(first, second, sizeof out), length)
                        << entry << " " << capability << " with " << first << ", " << second;
                }
            }
        }
    }
    EXPECT_GT(read, 0);
    for (const char* term : {"xterm-256color", "xterm", "linux", "screen-256color"}) {
        if (!terminal::loadTerminalType(term)) {
            continue;
        }
        terminal::DecimalForm form;
        // Being declined is a failure here, whereas the loop over all entries just goes on to the
        // next string.
        EXPECT_TRUE(form.read(stringOf("cup"))) << term;
        EXPECT_TRUE(form.read(stringOf("csr"))) << term;
    }
}

} // namespace
