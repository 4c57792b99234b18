// The option parser, the getopt_long way: both value forms, values that start
// with "-" (a title "-h" is a title, not a help request), "--" ending the
// options, flags, and each malformed command line a usage error.
#include "config_tool/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

// Runs parseArguments on literal command lines against one small option table, in which --title
// and --key take a value and --raw, declared with false, takes none. parse binds that table, so a
// case lists only its arguments. The three tests split the possible outcomes between them: options
// and operands returned, help flagged, or a UsageError thrown.
constexpr std::array<OptionSpec, 3> specs{{{"--title"}, {"--key"}, {"--raw", false}}};

ParsedArguments parse(const std::vector<std::string_view>& arguments) {
    return parseArguments(arguments, specs);
}

// One well-formed line and its expected result. Both lists are compared in order, and a flag that
// was given appears with an empty value, as {"--raw", ""} does.
struct Parse {
    std::vector<std::string_view> arguments;
    std::vector<std::pair<std::string_view, std::string>> options;
    std::vector<std::string> operands;
};

TEST(ParseArguments, OptionsValuesAndOperands) {
    // "--" ends the options only where an option could stand: after --title it is that option's
    // value, while at the front it is dropped and "--title", "-h" become operands. Only the first
    // "=" splits, so "--title=a=b" gives "a=b".
    const Parse cases[] = {
        {{"FILE", "--title", "-h"}, {{"--title", "-h"}}, {"FILE"}},
        {{"--title=-h", "FILE"}, {{"--title", "-h"}}, {"FILE"}},
        {{"--title", "--help", "FILE"}, {{"--title", "--help"}}, {"FILE"}},
        {{"--title", "--", "FILE"}, {{"--title", "--"}}, {"FILE"}},
        {{"--title", "-- Help --", "FILE"}, {{"--title", "-- Help --"}}, {"FILE"}},
        {{"--title", "--key", "FILE"}, {{"--title", "--key"}}, {"FILE"}},
        {{"--title=", "FILE"}, {{"--title", ""}}, {"FILE"}},
        {{"--title=a=b", "FILE"}, {{"--title", "a=b"}}, {"FILE"}},
        {{"IN", "--key", "1", "OUT", "--raw"}, {{"--key", "1"}, {"--raw", ""}}, {"IN", "OUT"}},
        {{"--", "--title", "-h"}, {}, {"--title", "-h"}},
        {{"--key", "1", "--", "-", "--raw"}, {{"--key", "1"}}, {"-", "--raw"}},
        {{"-"}, {}, {"-"}},
    };
    for (const Parse& test : cases) {
        const ParsedArguments parsed = parse(test.arguments);
        EXPECT_FALSE(parsed.help) << test.arguments[0];
        EXPECT_EQ(parsed.options, test.options) << test.arguments[0];
        EXPECT_EQ(parsed.operands, test.operands) << test.arguments[0];
    }
}

// Help wins over every other problem, but only where an option may stand.
TEST(ParseArguments, HelpOnlyWhereAnOptionStands) {
    const std::vector<std::string_view> helps[] = {
        {"-h"},          {"FILE", "--help"},       {"--bad", "-h"}, {"--title", "x", "-h"},
        {"--raw", "-h"}, {"--title=-x", "--help"},
    };
    for (const auto& arguments : helps) {
        EXPECT_TRUE(parse(arguments).help) << arguments.back();
    }
    const std::vector<std::string_view> values[] = {
        {"--title", "-h"},
        {"--key", "--help"},
        {"--", "-h"},
        {"--title=-h"},
    };
    for (const auto& arguments : values) {
        EXPECT_FALSE(parse(arguments).help) << arguments.back();
    }
}

TEST(ParseArguments, MalformedLinesAreUsageErrors) {
    // Messages are compared whole, so rewording one means changing it here too. The two value
    // forms count as the same option: "--title a" followed by "--title=b" is a repeat.
    const std::pair<std::vector<std::string_view>, std::string> cases[] = {
        {{"FILE", "--title"}, "option '--title' needs a value"},
        {{"--key"}, "option '--key' needs a value"},
        {{"--colour", "1"}, "unknown option '--colour'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--title", "a", "--title=b"}, "option '--title' given twice"},
        {{"--raw=yes"}, "option '--raw' takes no value"},
        {{"--raw", "--raw"}, "option '--raw' given twice"},
    };
    for (const auto& [arguments, message] : cases) {
        try {
            parse(arguments);
            // Reached only when parse returned normally. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << message << ": no error";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace config_tool
