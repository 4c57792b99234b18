// The reader's command line: its reading beside what GNU getopt_long makes
// of the same words, for every line of up to three words from a set that
// holds each kind of option, its shortenings, values, `--`, `-` and files,
// with and without POSIXLY_CORRECT.
#include <getopt.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/terminal/command_line.h"

namespace {

using terminal::CommandLine;

// The words a line is made of; the file names also stand after `--`.
const char* const words[] = {
    "-h",  "-hx",    "-xh",        "-x",        "-",     "--",       "--help",      "--he",
    "--h", "--hel=", "--help=yes", "--version", "--v",   "--versio", "--version=1", "--=x",
    "--=", "--frob", "--frob=x",   "---",       "a.txt", "b.txt",    "-\x1b[2J",
};

// What the line is, compared as text: the parser's views point into its own
// copy of the words.
struct Parsed {
    CommandLine::Action action;
    CommandLine::Problem problem;
    std::string file;
    std::string name;
    std::string otherName;
    char optionLetter;

    bool operator==(const Parsed&) const = default;
};

Parsed parsed(const CommandLine& line) {
    return {line.action,
            line.problem,
            line.file != nullptr ? line.file : "(none)",
            std::string(line.name),
            std::string(line.otherName),
            line.optionLetter};
}

// The same line through getopt_long, with the reader's options and its
// reading of getopt's answers.
Parsed parsedByGetopt(int argc, char** argv) {
    constexpr int versionOption = 0x100;
    const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, versionOption},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    optind = 0; // a full restart, POSIXLY_CORRECT read again
    opterr = 0;
    const int option = getopt_long(argc, argv, "h", longOptions, nullptr);
    if (option == 'h') {
        line.action = CommandLine::Action::Help;
    } else if (option == versionOption) {
        line.action = CommandLine::Action::Version;
    } else if (option != -1) {
        line.action = CommandLine::Action::UsageError;
        const std::string_view given = argv[optind - 1];
        const std::size_t equals = given.find('=');
        if (given.substr(0, 2) != "--") {
            line.problem = CommandLine::Problem::UnknownShortOption;
            line.optionLetter = static_cast<char>(optopt);
        } else if (optopt != 0 && equals != std::string_view::npos) {
            line.problem = CommandLine::Problem::OptionTakesNoValue;
            line.name = given.substr(0, equals);
        } else {
            line.problem = CommandLine::Problem::UnknownOption;
            line.name = equals != 2 ? given.substr(0, equals) : given;
        }
    } else if (optind + 1 < argc) {
        line.action = CommandLine::Action::UsageError;
        line.problem = CommandLine::Problem::TwoFiles;
        line.name = argv[optind];
        line.otherName = argv[optind + 1];
    } else if (optind < argc) {
        line.file = argv[optind];
    }
    return parsed(line);
}

// The words as a program gets them, in storage of their own (getopt_long
// moves them about).
struct Argv {
    std::vector<std::string> text;
    std::vector<char*> pointers;

    explicit Argv(const std::vector<const char*>& line) : text{"reader"} {
        text.insert(text.end(), line.begin(), line.end());
        for (std::string& word : text) {
            pointers.push_back(word.data());
        }
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    char** argv() { return pointers.data(); }
};

std::string shown(const std::vector<const char*>& line) {
    std::string out = "reader";
    for (const char* word : line) {
        out += std::string(" [") + word + "]";
    }
    return out;
}

// POSIXLY_CORRECT set or unset while it lives, whatever the environment the
// tests run in, and as it was afterwards.
class PosixlyCorrect {
  public:
    explicit PosixlyCorrect(bool on) {
        if (const char* value = std::getenv("POSIXLY_CORRECT")) {
            before_ = value;
            wasSet_ = true;
        }
        if (on) {
            setenv("POSIXLY_CORRECT", "1", 1);
        } else {
            unsetenv("POSIXLY_CORRECT");
        }
    }
    ~PosixlyCorrect() {
        if (wasSet_) {
            setenv("POSIXLY_CORRECT", before_.c_str(), 1);
        } else {
            unsetenv("POSIXLY_CORRECT");
        }
    }
    PosixlyCorrect(const PosixlyCorrect&) = delete;
    PosixlyCorrect& operator=(const PosixlyCorrect&) = delete;

  private:
    std::string before_;
    bool wasSet_ = false;
};

TEST(CommandLine, ReadsEveryShortLineAsGetoptLongDoes) {
    std::vector<std::vector<const char*>> lines = {{}};
    for (std::size_t begin = 0, length = 0; length < 3; ++length) {
        const std::size_t end = lines.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (const char* word : words) {
                std::vector<const char*> longer = lines[i];
                longer.push_back(word);
                lines.push_back(longer);
            }
        }
        begin = end;
    }
    for (const bool posixlyCorrect : {false, true}) {
        const PosixlyCorrect environment(posixlyCorrect);
        int differing = 0;
        for (const std::vector<const char*>& line : lines) {
            Argv ours(line);
            Argv theirs(line);
            const Parsed got = parsed(terminal::parseCommandLine(ours.argc(), ours.argv()));
            const Parsed expected = parsedByGetopt(theirs.argc(), theirs.argv());
            if (!(got == expected) && ++differing <= 5) {
                ADD_FAILURE() << shown(line) << (posixlyCorrect ? " under POSIXLY_CORRECT" : "")
                              << ": action " << int(got.action) << " problem " << int(got.problem)
                              << " file " << got.file << " name " << got.name << " / "
                              << got.otherName << ", getopt_long: action " << int(expected.action)
                              << " problem " << int(expected.problem) << " file " << expected.file
                              << " name " << expected.name << " / " << expected.otherName;
            }
        }
        EXPECT_EQ(differing, 0) << "of " << lines.size() << " lines";
    }
}

// The answers the comparison rests on, as the user meets them.
TEST(CommandLine, TheFirstOptionDecidesWhereverItStands) {
    struct Case {
        std::vector<const char*> line;
        bool posixlyCorrect;
        CommandLine::Action action;
        CommandLine::Problem problem;
        const char* name;
    };
    using A = CommandLine::Action;
    using P = CommandLine::Problem;
    const Case cases[] = {
        {{"a.txt", "--help"}, false, A::Help, P::None, ""},
        {{"a.txt", "--help"}, true, A::UsageError, P::TwoFiles, "a.txt"},
        {{"a.txt", "b.txt", "--version"}, false, A::Version, P::None, ""},
        {{"--v"}, false, A::Version, P::None, ""},
        {{"--he=1"}, false, A::UsageError, P::OptionTakesNoValue, "--he"},
        {{"-hx"}, false, A::Help, P::None, ""},
        {{"-xh"}, false, A::UsageError, P::UnknownShortOption, ""},
        {{"--frob=x", "--help"}, false, A::UsageError, P::UnknownOption, "--frob"},
        {{"--", "--help"}, false, A::Run, P::None, ""},
        {{"-"}, false, A::Run, P::None, ""},
    };
    for (const Case& c : cases) {
        const PosixlyCorrect environment(c.posixlyCorrect);
        Argv argv(c.line);
        const CommandLine line = terminal::parseCommandLine(argv.argc(), argv.argv());
        SCOPED_TRACE(shown(c.line));
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.problem, c.problem);
        EXPECT_EQ(line.name, c.name);
    }
}

} // namespace
