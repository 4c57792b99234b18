// Files for the tests of reader-config: a temporary folder, whole-file reads
// and writes, and hand-made program files (ELF files with chosen sections, DOS
// .COM images) that carry a configuration block or a damaged one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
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

} // namespace tool_test
