// Files for the tests of reader-config: a temporary folder, whole-file reads
// and writes, hand-made program files (ELF files with chosen sections, DOS
// .COM images) that carry a configuration block or a damaged one, and runs of
// the built tool.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tool_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string path_;
};

Bytes readBytes(const std::string& path);
void writeBytes(const std::string& path, const Bytes& bytes);

// The 105 bytes of the default block.
Bytes defaultBlock();

struct SectionSpec {
    std::string name;
    Bytes bytes;
    uint32_t type = 1; // SHT_PROGBITS
};

// A little ELF file: a header, the sections' bytes, a section name table and
// the section header table at the end, as linkers lay them out.
Bytes makeElf(bool is64, const std::vector<SectionSpec>& sections);

// A DOS .COM image: a near jump over the block to `codeSize` bytes of code.
Bytes makeCom(const Bytes& block, std::size_t codeSize = 16);

Bytes randomBytes(std::mt19937& random, std::size_t count);

// A program's exit status (128 + N after signal N) and its two outputs.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments`, in `folder`, its output going to files there.
// `prefix` is a shell command line run before it, such as a ulimit.
Outcome runProgram(const TempFolder& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const std::string& prefix = "");

// runProgram in two steps: started (the process id is the program's once the
// shell has run the prefix), then waited for.
pid_t startProgram(const TempFolder& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const std::string& prefix = "");
Outcome finishProgram(const TempFolder& folder, pid_t child);

// The built reader-config, run as runProgram does.
Outcome tool(const TempFolder& folder, const std::vector<std::string>& arguments,
             const std::string& prefix = "");

int lineCount(const std::string& text);

// The line of `show` output for a field.
std::string shownLine(const std::string& shown, const std::string& name);

} // namespace tool_test
