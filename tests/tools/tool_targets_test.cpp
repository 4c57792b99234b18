// The built reader-config against the targets an adversary picks: five sets at
// once on one copy, a value that looks like an option, and a table of files
// it must refuse and leave as they were (too large, read-only, hard-linked,
// another user's, a .COM image DOS can't load, a reader program as a text's
// output); symbolic links to files not there yet; what a replaced file keeps,
// and the set-user-ID bit it loses with its owner.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <thread>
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

// Puts the built tool in awkward situations and checks both its answer and what became of the
// file. Most tests change one executable copy of the reader in a folder of their own and read it
// back with show; the table of refused files makes a new folder for each case. File status taken
// before and after a run tells a file left alone (same inode and times) from one replaced by a new
// file (another inode). The helper here reports a failed stat without stopping the test and then
// returns a zeroed structure.
struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

class ToolTargets : public ::testing::Test {
  protected:
    // Declared before the path below because that path's initialiser calls it, and members are
    // initialised in declaration order.
    TempFolder folder;
    std::string copy = folder.file("copy");

    void SetUp() override {
        writeBytes(copy, readBytes(READER_EXE));
        ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    }
    // Starts the tool anew on each call, so it reads what is on disk now. The exit status is not
    // checked here: a show that failed turns up as a line that does not match.
    std::string shown(const std::string& field) {
        return shownLine(tool(folder, {"show", copy}).out, field);
    }
};

// Without a lock, each of five parallel sets read the copy before the others
// renamed their result over it, and only the last rename counted.
TEST_F(ToolTargets, FiveParallelSetsKeepFiveChanges) {
    const std::string changes[] = {
        "--window-attribute 1Eh", "--title-attribute 2Fh",  "--text-mask 7Fh",
        "--scramble-key 0xBEEF",  "--file-name MANUAL.TXT",
    };
    std::string script;
    // Builds one shell line with five background commands. "$0" is quoted so that a tool path with
    // spaces stays one word.
    for (const std::string& change : changes) {
        script += "\"$0\" set copy " + change + " & ";
    }
    // A plain wait returns 0 whatever the background commands returned, so the status checked
    // below says nothing about the sets. Their failures show up as text on the error stream or as
    // a missing change.
    script += "wait";
    const Bytes original = readBytes(copy);
    int roundsKeepingAll = 0;
    // A lost update depends on timing and may not happen in a single try, so the race is run
    // several times.
    constexpr int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        // Restoring the original each round keeps a change made in an earlier round from hiding
        // one lost in this round.
        writeBytes(copy, original);
        // With sh -c, the first argument after the script becomes $0, which is how the tool's path
        // reaches it.
        const Outcome run = runProgram(folder, "/bin/sh", {"-c", script, READER_CONFIG_EXE});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string show = tool(folder, {"show", copy}).out;
        const bool all = shownLine(show, "windowAttribute") == "windowAttribute: 1Eh" &&
                         shownLine(show, "titleAttribute") == "titleAttribute: 2Fh" &&
                         shownLine(show, "textMask") == "textMask: 7Fh" &&
                         shownLine(show, "scrambleKey") == "scrambleKey: BEEFh" &&
                         shownLine(show, "fileName") == "fileName: MANUAL.TXT";
        roundsKeepingAll += all ? 1 : 0;
        EXPECT_TRUE(all) << "round " << round << ":\n" << show;
    }
    EXPECT_EQ(roundsKeepingAll, rounds);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"copy"});
}

// A set waits for a lock another program holds, then makes its change.
TEST_F(ToolTargets, SetWaitsForTheLock) {
    // An flock lock belongs to the open file description, and a child that inherited the
    // descriptor would share it. Close-on-exec prevents that; otherwise the tool itself could keep
    // the lock alive after the close below and wait for it forever. Read-only access is enough for
    // an exclusive flock.
    const int held = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const Bytes before = readBytes(copy);
    // The call blocks until the tool ends, so it needs a thread of its own while this one holds
    // the lock.
    auto set = std::async(std::launch::async, [&] {
        return tool(folder, {"set", copy, "--text-mask", "7Fh"});
    });
    // A timeout is the wanted result: the set is still waiting after 400 ms. This has to be
    // EXPECT, because leaving the test early would skip the close, and the future's destructor
    // would then wait for a tool that is itself waiting for the lock.
    EXPECT_EQ(set.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    EXPECT_EQ(readBytes(copy), before);
    ::close(held);
    // The descriptor must be closed before this point, since get() waits for the tool to finish.
    EXPECT_EQ(set.get().status, 0);
    EXPECT_EQ(shown("textMask"), "textMask: 7Fh");
}

// getopt_long's way: an option's value is the next argument whatever it is.
TEST_F(ToolTargets, ATitleThatLooksLikeAnOption) {
    // The last case is also the one that leaves titleLength at 3, which is checked after the loop,
    // so new cases belong before it.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--title", "-h"}, "titleText: \"-h\""},
        {{"--title=--help"}, "titleText: \"--help\""},
        {{"--title", "--"}, "titleText: \"--\""},
        {{"--title", "-- Help --", "--title-length", "3"}, "titleText: \"-- Help --\""},
    };
    for (const auto& [options, line] : cases) {
        std::vector<std::string> arguments{"set", copy};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const Outcome run = tool(folder, arguments);
        EXPECT_EQ(run.status, 0) << line << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << line;
        EXPECT_EQ(shown("titleText"), line);
    }
    EXPECT_EQ(shown("titleLength"), "titleLength: 3");
    // The first value is taken as the title although it looks like a request for help; the "--"
    // after it then ends the options and leaves the file as the operand.
    EXPECT_EQ(tool(folder, {"set", "--title", "-h", "--", copy}).status, 0);
    EXPECT_EQ(shown("titleText"), "titleText: \"-h\"");
    const Outcome missing = tool(folder, {"set", copy, "--title"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("needs a value"), std::string::npos) << missing.err;
}

// A title alone is centred: titleLength becomes the characters it shows.
TEST_F(ToolTargets, ATitleAloneSetsItsLength) {
    // The length counts characters shown, not bytes given: "Café Manual" is 12 bytes of UTF-8 but
    // 11 characters. A 01h and the byte after it show nothing, so the third title counts "Acme "
    // and "Docs", 5 + 4 = 9. An escape ends after two hex digits, even when a letter such as D
    // follows. A length given explicitly wins, whichever option comes first.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"--title", "Acme Manual"}, {"titleLength: 11", "titleText: \"Acme Manual\""}},
        {{"--title", "Caf\u00E9 Manual"}, {"titleLength: 11", "titleText: \"Caf\\x82 Manual\""}},
        {{"--title", "\\x01\\x1E"
                     "Acme \\x01\\x4FDocs"},
         {"titleLength: 9"}},
        {{"--title", "Acme", "--title-length", "30"}, {"titleLength: 30"}},
        {{"--title-length", "20", "--title", "Acme"}, {"titleLength: 20"}},
        {{"--title", std::string(78, 't')}, {"titleLength: 78"}},
        {{"--title", std::string(79, 'u'), "--title-length", "78"}, {"titleLength: 78"}},
    };
    for (const auto& [options, lines] : cases) {
        std::vector<std::string> arguments{"set", copy};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(tool(folder, arguments).status, 0) << options[1];
        for (const std::string& line : lines) {
            EXPECT_EQ(shown(line.substr(0, line.find(':'))), line) << options[1];
        }
    }
    const Bytes before = readBytes(copy);
    // The same number of characters passes in the table when a length of 78 is given with it.
    // Alone, the derived length would be 79, one past the limit, and nothing is written.
    const Outcome wide = tool(folder, {"set", copy, "--title", std::string(79, 'w')});
    EXPECT_EQ(wide.status, 1);
    EXPECT_NE(wide.err.find("the title shows 79 characters"), std::string::npos) << wide.err;
    EXPECT_EQ(readBytes(copy), before);
}

// AddressSanitizer reserves more address space than the limit leaves, so a
// sanitizer build runs without it; the file is refused before it is read
// either way.
#if defined(__SANITIZE_ADDRESS__)
const std::string smallAddressSpace;
#else
// The shell counts this limit in KiB, so it leaves a little under 1 GiB of address space. A tool
// that tried to load the 3 GiB file whole would run out of memory instead of giving the expected
// message.
const std::string smallAddressSpace = "ulimit -v 1000000;";
#endif

// The beginning of the case's name decides how its target is made ("3 GiB", "oversized",
// "read-only", "hard-linked"), so renaming a case can change what it tests. The message is the
// start of what must follow the target's path.
struct BadTarget {
    const char* what;
    std::vector<std::string> command; // "FILE" stands for the target
    std::string message;
    std::string prefix = {};
};

TEST_F(ToolTargets, BadTargetsAreRefusedAndLeftAsTheyWere) {
    const BadTarget cases[] = {
        {"3 GiB file: show",
         {"show", "FILE"},
         "it is 3.0 GiB, far larger than any reader program",
         smallAddressSpace},
        {"3 GiB file: set", {"set", "FILE", "--title", "x"}, "it is 3.0 GiB", smallAddressSpace},
        {"3 GiB file: check",
         {"check", "FILE"},
         "it is 3.0 GiB, more than the 64 MiB",
         smallAddressSpace},
        {"read-only copy", {"set", "FILE", "--title", "x"}, "it is read-only (mode 0444)"},
        {"read-only output", {"prepare", "in.txt", "FILE"}, "it is read-only (mode 0444)"},
        {"hard-linked copy", {"set", "FILE", "--title", "x"}, "it has 2 names (hard links)"},
        {"hard-linked output",
         {"scramble", "--key", "1", "in.txt", "FILE"},
         "it has 2 names (hard links)"},
        {"oversized .COM: show",
         {"show", "FILE"},
         "it is 65,281 bytes, more than the 65,280 that DOS loads as a .COM program: not a "
         "reader image"},
        {"oversized .COM: set", {"set", "FILE", "--title", "x"}, "it is 65,281 bytes"},
    };
    const Bytes program = readBytes(READER_EXE);
    const Bytes block = tool_test::defaultBlock();
    for (const BadTarget& test : cases) {
        // A folder for each case keeps modes, links and leftovers from reaching the next one.
        const TempFolder place;
        const std::string target = place.file("target");
        const std::string what = test.what;
        writeBytes(place.file("in.txt"), Bytes{'t', 'e', 'x', 't', '\n'});
        std::vector<std::string> names{"in.txt", "target"};
        if (what.starts_with("3 GiB")) {
            writeBytes(target, {});
            // Extending an empty file this way normally makes it sparse, so it takes almost no
            // disk space. The shift is done in off_t because 3 << 30 does not fit a 32-bit int.
            ASSERT_EQ(::truncate(target.c_str(), off_t{3} << 30), 0);
        } else if (what.starts_with("oversized")) {
            // The image has three bytes before the block, so taking off 3 and the block's size
            // makes the whole file 65,281 bytes, one more than DOS loads.
            writeBytes(target, tool_test::makeCom(block, 65281 - 3 - block.size()));
        } else {
            writeBytes(target, program);
        }
        // Comes after the contents are written, as an ordinary user could no longer write them
        // into a file of mode 0444.
        if (what.starts_with("read-only")) {
            ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        }
        if (what.starts_with("hard-linked")) {
            // Renaming a new file over one of two linked names would leave the other name with the
            // old contents, which is why a second name matters to a tool that replaces files.
            ASSERT_EQ(::link(target.c_str(), place.file("other name").c_str()), 0);
            // Goes in the middle to keep the expected names in alphabetical order, as the folder's
            // list is compared in order.
            names.insert(names.begin() + 1, "other name");
        }
        const struct stat before = statusOf(target);
        // The huge file is not read into memory; its empty vector makes the comparison of contents
        // below be skipped.
        const Bytes bytes = what.starts_with("3 GiB") ? Bytes{} : readBytes(target);
        std::vector<std::string> arguments = test.command;
        std::replace(arguments.begin(), arguments.end(), std::string("FILE"), target);

        const Outcome run = tool(place, arguments, test.prefix);
        EXPECT_EQ(run.status, 1) << what << ": " << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("reader-config: " + target + ": " + test.message, 0), 0u)
            << what << ": " << run.err;
        const struct stat after = statusOf(target);
        EXPECT_EQ(after.st_ino, before.st_ino) << what;
        EXPECT_EQ(after.st_size, before.st_size) << what;
        EXPECT_EQ(after.st_mode, before.st_mode) << what;
        // Writing the same bytes back in place would keep inode, size and mode, but it would move
        // the modification time.
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << what;
        if (!bytes.empty()) {
            EXPECT_EQ(readBytes(target), bytes) << what;
        }
        EXPECT_EQ(place.entries(), names) << what;
    }
}

// A text command given a configured copy as its output (IN and OUT swapped, or
// the copy's name for the text's) would replace the program with a text.
TEST_F(ToolTargets, AReaderProgramAsTextOutputIsRefused) {
    writeBytes(folder.file("manual.txt"), Bytes{'t', 'e', 'x', 't', '\n'});
    writeBytes(folder.file("ACME.COM"), tool_test::makeCom(tool_test::defaultBlock(), 500));
    const std::vector<std::string> commands[] = {
        {"prepare", "manual.txt", "PROGRAM"},
        {"scramble", "--key", "0xBEEF", "manual.txt", "PROGRAM"},
        {"descramble", "--key", "0xBEEF", "manual.txt", "PROGRAM"},
        {"prepare", "PROGRAM", "PROGRAM", "--raw"},
    };
    for (const std::string program : {"copy", "ACME.COM"}) {
        for (std::vector<std::string> arguments : commands) {
            std::replace(arguments.begin(), arguments.end(), std::string("PROGRAM"), program);
            const std::string what = program + ": " + arguments[0];
            const Bytes before = readBytes(folder.file(program));
            const Outcome refused = tool(folder, arguments);
            EXPECT_EQ(refused.status, 1) << what << ": " << refused.err;
            EXPECT_EQ(refused.err, "reader-config: " + program +
                                       ": it is a reader program (it carries a configuration "
                                       "block), left as it was; give the text's own name, or "
                                       "--force to replace the program with the text\n")
                << what;
            EXPECT_EQ(readBytes(folder.file(program)), before) << what;

            arguments.push_back("--force");
            const Outcome forced = tool(folder, arguments);
            EXPECT_EQ(forced.status, 0) << what << ": " << forced.err;
            if (arguments[arguments.size() - 3] == "manual.txt") {
                EXPECT_NE(tool(folder, {"show", program}).status, 0) << what; // a text now
            }
            writeBytes(folder.file(program), before);
        }
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"ACME.COM", "copy", "manual.txt"}));
}

std::string linkTarget(const std::string& link) {
    char target[256] = {};
    return ::readlink(link.c_str(), target, sizeof target - 1) > 0 ? target : "(no link)";
}

struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links; // name, target
    std::vector<std::string> command;                       // OUT is "out"
    std::string made;    // the file the text lands in, empty when refused
    std::string message; // the refusal
};

// A symbolic link is followed, also when what it points at does not exist
// yet: the text is made there, and the link stays, pointing at it.
TEST_F(ToolTargets, ADanglingLinkIsFollowed) {
    const LinkCase cases[] = {
        {"beside it", {{"out", "new.txt"}}, {"prepare", "in.txt", "out"}, "new.txt", ""},
        {"through a chain into a folder",
         {{"out", "middle"}, {"middle", "sub/new.txt"}},
         {"scramble", "--key", "0", "in.txt", "out"},
         "sub/new.txt",
         ""},
        {"absolute",
         {{"out", "ABSOLUTE/sub/new.txt"}},
         {"prepare", "in.txt", "out"},
         "sub/new.txt",
         ""},
        {"into a missing folder",
         {{"out", "missing/new.txt"}},
         {"prepare", "in.txt", "out"},
         "",
         "out: it is a symbolic link to missing/new.txt, in a folder that does not exist; left "
         "as it was"},
        {"a loop",
         {{"out", "other"}, {"other", "out"}},
         {"prepare", "in.txt", "out"},
         "",
         "out: cannot follow its symbolic link: Too many levels of symbolic links"},
        {"set", {{"out", "new.txt"}}, {"set", "out", "--title", "x"}, "", "out: cannot read it"},
    };
    for (const LinkCase& test : cases) {
        const TempFolder place;
        writeBytes(place.file("in.txt"), Bytes{'t', 'e', 'x', 't', '\n'});
        ASSERT_EQ(::mkdir(place.file("sub").c_str(), 0755), 0);
        std::vector<std::string> names{"in.txt", "sub"};
        std::vector<std::pair<std::string, std::string>> links;
        for (auto [name, target] : test.links) {
            if (target.starts_with("ABSOLUTE/")) {
                target = place.path() + target.substr(8);
            }
            ASSERT_EQ(::symlink(target.c_str(), place.file(name).c_str()), 0);
            names.push_back(name);
            links.emplace_back(name, target);
        }
        const Outcome run = tool(place, test.command);
        for (const auto& [name, target] : links) {
            EXPECT_EQ(linkTarget(place.file(name)), target) << test.what << ": " << name;
        }
        if (test.made.empty()) {
            EXPECT_EQ(run.status, 1) << test.what;
            EXPECT_EQ(run.err.rfind("reader-config: " + test.message, 0), 0u)
                << test.what << ": " << run.err;
            std::sort(names.begin(), names.end());
            EXPECT_EQ(place.entries(), names) << test.what;
            continue;
        }
        EXPECT_EQ(run.status, 0) << test.what << ": " << run.err;
        EXPECT_EQ(readBytes(place.file(test.made)), (Bytes{'t', 'e', 'x', 't', '\r', '\n'}))
            << test.what;
    }
}

// DOS loads a .COM image of up to 65,280 bytes; one that size is a reader.
TEST_F(ToolTargets, AComImageAtTheLimitIsAccepted) {
    const Bytes block = tool_test::defaultBlock();
    writeBytes(folder.file("BIG.COM"), tool_test::makeCom(block, 65280 - 3 - block.size()));
    // Confirms the size arithmetic first: with a smaller image, the test would pass without
    // touching the limit.
    EXPECT_EQ(readBytes(folder.file("BIG.COM")).size(), 65280u);
    EXPECT_EQ(tool(folder, {"set", "BIG.COM", "--title", "Big"}).status, 0);
    EXPECT_EQ(shownLine(tool(folder, {"show", "BIG.COM"}).out, "titleText"), "titleText: \"Big\"");
}

// Root passes every permission check, so this needs another user: the copy is
// root's and the folder open to all, as a shared download folder might be.
TEST_F(ToolTargets, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    }
    // The other user may now create and rename files here, so a tool that replaced the file by
    // renaming would succeed. The refusal has to come from the permissions of the file itself.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(copy.c_str(), 0644), 0);
    const Bytes before = readBytes(copy);
    // Supplementary groups are cleared as well, so the process keeps no group rights from root.
    const Outcome run = runProgram(folder, "/usr/bin/setpriv",
                                   {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    READER_CONFIG_EXE, "set", "copy", "--title", "x"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("reader-config: copy: you may not write it (mode 0644, owner 0)", 0),
              0u)
        << run.err;
    EXPECT_EQ(readBytes(copy), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"copy"});
}

// A group member may replace a group-writable set-user-ID copy, but the new
// file is the member's: the copy must not go on running as its old owner.
TEST_F(ToolTargets, ACopyThatChangesOwnerLosesSetUserId) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run as another user";
    }
    constexpr gid_t group = 100;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(copy.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(copy.c_str(), 06775), 0);
    const Outcome run = runProgram(folder, "/usr/bin/setpriv",
                                   {"--reuid=65534", "--regid=65534", "--groups=100",
                                    READER_CONFIG_EXE, "set", "copy", "--title", "x"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "reader-config: warning: copy: it now belongs to user 65534 and group 100, "
                       "not 0 and 100: only root can keep another user's ownership\n"
                       "reader-config: warning: copy: its set-user-ID and set-group-ID bits were "
                       "dropped (mode 6775 became 0775), since it no longer has its owner and "
                       "group\n");
    const struct stat after = statusOf(copy);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0775u);
    EXPECT_EQ(shown("titleText"), "titleText: \"x\"");
}

// The new file takes the old one's mode, owner (as root may give it) and
// extended attributes.
TEST_F(ToolTargets, AReplacedFileKeepsModeOwnerAndAttributes) {
    ASSERT_EQ(::chmod(copy.c_str(), 04750), 0);
    const std::string value = "kept";
    // Not every file system takes user attributes; where this one fails, the whole test is
    // skipped, mode and owner included.
    if (::setxattr(copy.c_str(), "user.reader-test", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    }
    const bool root = ::geteuid() == 0;
    // Giving a file away needs root. For another user, the owner comparison below still runs, but
    // with the user's own file.
    if (root) {
        ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(copy.c_str(), 04750), 0); // the change of owner cleared set-user-ID
    }
    const struct stat before = statusOf(copy);
    const Outcome run = tool(folder, {"set", copy, "--title", "Kept"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const struct stat after = statusOf(copy);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file took its place
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // Larger than the four-byte value and filled with zeros, so the text read back is terminated;
    // the attribute call itself adds no terminator.
    char got[16] = {};
    EXPECT_EQ(::getxattr(copy.c_str(), "user.reader-test", got, sizeof got),
              static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got), value);
    EXPECT_EQ(shown("titleText"), "titleText: \"Kept\"");
}

} // namespace

// The hidden file a change is written to lies beside the target; with the
// target's whole name in it, a name of more than 247 bytes gave it one past
// the file system's limit, and no change could be made.
TEST_F(ToolTargets, ALongNameIsChangedAndNothingIsLeftBesideIt) {
    std::string accented;
    for (int i = 0; i < 127; ++i) {
        accented += "\u00E9"; // 254 bytes, cut for the hidden name inside a character
    }
    for (const std::string& name : {std::string(250, 'n'), std::string(255, 'm'), accented}) {
        SCOPED_TRACE(name.size());
        const std::string target = folder.file(name);
        ASSERT_EQ(::rename(copy.c_str(), target.c_str()), 0);
        const Outcome set = tool(folder, {"set", target, "--title", "Long Name"});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(shownLine(tool(folder, {"show", target}).out, "titleText"),
                  "titleText: \"Long Name\"");
        EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
        // A write that fails (the file size limit) leaves nothing beside it either.
        const Bytes before = readBytes(target);
        const Outcome limited = tool(folder, {"set", target, "--title", "Limited"}, "ulimit -f 4;");
        EXPECT_EQ(limited.status, 1) << limited.err;
        EXPECT_EQ(readBytes(target), before);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{name});
        ASSERT_EQ(::rename(target.c_str(), copy.c_str()), 0);
    }
}
