// Replacing a file whole: the permissions stay (a patched program still runs),
// a symbolic link keeps pointing at the patched file, and a write that fails
// part way leaves the old file and no temporary file.
#include "config_tool/file_access.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_tool/tool_errors.h"
#include "tool_test_files.h"

namespace config_tool {
namespace {

using tool_test::Bytes;
using tool_test::readBytes;
using tool_test::TempFolder;
using tool_test::writeBytes;

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    // Keeps the set-user-ID, set-group-ID and sticky bits with the nine permission bits, and drops
    // the file type that st_mode also holds.
    return status.st_mode & 07777;
}

TEST(ReplaceFile, KeepsThePermissionBits) {
    const TempFolder folder;
    // 0444 has no write bit, yet the file must be replaced. 04711 has the set-user-ID bit, which
    // Linux clears when an unprivileged process writes to the file, so the mode has to be set
    // after the bytes.
    for (const mode_t mode : {mode_t{0755}, mode_t{0640}, mode_t{0444}, mode_t{04711}}) {
        const std::string path = folder.file("program");
        // Written before chmod, as 0444 would refuse it; the file is removed after each round for
        // the same reason. The new content is shorter, so a left-over tail of the old would show.
        writeBytes(path, Bytes(100, 'a'));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        replaceFile(path, Bytes(50, 'b'));
        EXPECT_EQ(readBytes(path), Bytes(50, 'b'));
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        ::unlink(path.c_str());
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(ReplaceFile, MakesANewFileForTheUmask) {
    const TempFolder folder;
    // A new file starts from 0666, and 0666 without the bits of 027 is 0640.
    const mode_t old = ::umask(027);
    replaceFile(folder.file("new"), Bytes{'x'});
    ::umask(old);
    EXPECT_EQ(modeOf(folder.file("new")), mode_t{0640});
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"new"});
}

TEST(ReplaceFile, WritesThroughASymbolicLink) {
    const TempFolder folder;
    writeBytes(folder.file("target"), Bytes{'o', 'l', 'd'});
    // The link's target is relative, so it must be looked up from the link's folder and not from
    // the current one.
    ASSERT_EQ(::symlink("target", folder.file("link").c_str()), 0);
    replaceFile(folder.file("link"), Bytes{'n', 'e', 'w'});
    EXPECT_EQ(readBytes(folder.file("target")), Bytes({'n', 'e', 'w'}));
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were still there.
    ASSERT_EQ(::lstat(folder.file("link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// The file size limit makes the write fail part way, as a full disk would, even
// for root, whom permissions don't stop.
TEST(ReplaceFile, FailedWriteLeavesTheFileAsItWas) {
    const TempFolder folder;
    const std::string path = folder.file("program");
    const Bytes old(1000, 'a');
    // Must come before the limit is set. The sizes are chosen around it: 1000 old bytes fit under
    // 4096 and 10000 new ones don't.
    writeBytes(path, old);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; when ignored, the write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, as an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        replaceFile(path, Bytes(10000, 'b'));
    } catch (const Failure& failure) {
        // Kept for later: the limit holds for every file the process writes, a test log included,
        // so the checks wait until it is lifted.
        message = failure.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(message, "cannot write it, left as it was: File too large (the file size limit, "
                       "ulimit -f, is 4096 bytes)");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"program"});
}

TEST(ReplaceFile, RefusesAFolder) {
    const TempFolder folder;
    ASSERT_EQ(::mkdir(folder.file("sub").c_str(), 0755), 0);
    EXPECT_THROW(replaceFile(folder.file("sub"), Bytes{'x'}), Failure);
    EXPECT_THROW(replaceFile(folder.file("missing/file"), Bytes{'x'}), Failure);
}

TEST(ReadWholeFile, ReadsEveryByteAndRefusesWhatIsNoRegularFile) {
    const TempFolder folder;
    // A fixed seed gives the same bytes in every run.
    std::mt19937 random(3);
    const Bytes bytes = tool_test::randomBytes(random, 200000);
    writeBytes(folder.file("big"), bytes);
    EXPECT_EQ(readWholeFile(folder.file("big")), bytes);
    EXPECT_THROW(readWholeFile(folder.path()), Failure);
    EXPECT_THROW(readWholeFile(folder.file("missing")), Failure);
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    EXPECT_THROW(readWholeFile(folder.file("fifo")), Failure); // and does not block
}

} // namespace
} // namespace config_tool
