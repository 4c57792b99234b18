// Reads the ELF file header and the section header table by hand: the two
// classes differ only in where the fields stand and how wide they are.
#include "config_tool/elf_sections.h"

#include <algorithm>
#include <array>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

constexpr std::array<uint8_t, 4> elfMagic{0x7F, 'E', 'L', 'F'};
constexpr std::size_t classIndex = 4;
constexpr std::size_t dataIndex = 5;
constexpr uint8_t class32 = 1;
constexpr uint8_t class64 = 2;
constexpr uint8_t littleEndian = 1;
constexpr uint16_t extendedIndex = 0xFFFF; // SHN_XINDEX: the real value is in section 0

// Where the fields this reader needs stand in each class, and their widths.
struct ElfLayout {
    std::size_t headerSize;
    std::size_t sectionOffsetField; // e_shoff
    std::size_t addressWidth;
    std::size_t entrySizeField; // e_shentsize; e_shnum and e_shstrndx follow
    std::size_t sectionHeaderSize;
    std::size_t sectionFileOffsetField; // sh_offset; sh_size follows, as wide
    std::size_t sectionLinkField;       // sh_link
};

// Added widths give the fields that have no entry of their own: sh_size stands at 16 + 4 = 20 in
// the 32-bit header and at 24 + 8 = 32 in the 64-bit one.
constexpr ElfLayout layout32{52, 32, 4, 46, 40, 16, 24};
constexpr ElfLayout layout64{64, 40, 8, 58, 64, 24, 40};

// Little-endian reads that refuse to go past the end of the file.
class FileReader {
  public:
    explicit FileReader(std::span<const uint8_t> file) : file_(file) {}

    void checkRange(uint64_t offset, uint64_t length) const {
        // The first test keeps file_.size() - offset from wrapping below zero, and comparing with
        // that difference avoids offset + length, which could overflow for huge values. In a file
        // of 100 bytes, offset 90 with length 20 is refused, since 20 > 10.
        if (offset > file_.size() || length > file_.size() - offset) {
            throw Failure("its ELF headers point past the end of the file");
        }
    }

    uint64_t read(uint64_t offset, std::size_t width) const {
        checkRange(offset, width);
        uint64_t value = 0;
        // Goes from the last byte to the first, so the bytes 34h 12h give 1234h. A width over
        // eight shifts the higher bytes out of the result.
        for (std::size_t i = width; i > 0; --i) {
            value = (value << 8) | file_[static_cast<std::size_t>(offset) + i - 1];
        }
        return value;
    }

    // The zero-terminated name at `offset` of a string table of `size` bytes.
    std::string_view name(uint64_t tableOffset, uint64_t tableSize, uint64_t offset) const {
        // A name offset outside the table gives an empty name instead of a failure, so one odd
        // section doesn't stop the search for the others.
        if (offset >= tableSize) {
            return {};
        }
        // With the whole table known to be in the file, the loop only has to stay below tableSize.
        // A last name without its zero byte ends at the table's end.
        checkRange(tableOffset, tableSize);
        const auto* start = file_.data() + tableOffset + offset;
        std::size_t length = 0;
        while (offset + length < tableSize && start[length] != 0) {
            ++length;
        }
        return {reinterpret_cast<const char*>(start), length};
    }

    uint64_t size() const { return file_.size(); }

  private:
    std::span<const uint8_t> file_;
};

struct SectionTable {
    uint64_t offset;
    uint64_t entrySize;
    uint64_t count;
    uint64_t namesIndex;
};

SectionTable readSectionTable(const FileReader& reader, const ElfLayout& layout) {
    SectionTable table{reader.read(layout.sectionOffsetField, layout.addressWidth),
                       reader.read(layout.entrySizeField, 2),
                       reader.read(layout.entrySizeField + 2, 2),
                       reader.read(layout.entrySizeField + 4, 2)};
    // Must come before the reads from section 0 below, which with offset 0 would take bytes of the
    // file header for a section header.
    if (table.offset == 0) {
        throw Failure("it is an ELF file without section headers");
    }
    // Larger entries are accepted, because headerAt steps by entrySize and not by the layout's
    // size. Refusing smaller ones also rules out zero, by which the count check below divides.
    if (table.entrySize < layout.sectionHeaderSize) {
        throw Failure("its ELF section headers have an impossible size");
    }
    // Files with 65,280 sections or more keep the count and the names index in
    // section 0.
    if (table.count == 0) {
        table.count =
            reader.read(table.offset + layout.sectionFileOffsetField + layout.addressWidth,
                        layout.addressWidth);
    }
    if (table.namesIndex == extendedIndex) {
        table.namesIndex = reader.read(table.offset + layout.sectionLinkField, 4);
    }
    // Dividing the room left avoids the product count * entrySize, which could overflow, and
    // std::min makes the room zero when the table starts past the end. With 200 bytes left and
    // entries of 64, at most 3 sections pass.
    if (table.count > (reader.size() - std::min(reader.size(), table.offset)) / table.entrySize) {
        throw Failure("its ELF section headers run past the end of the file");
    }
    // Also refuses a table whose count is still zero, since no index is below it.
    if (table.namesIndex >= table.count) {
        throw Failure("its ELF section names table is missing");
    }
    return table;
}

// Needs an index below table.count: readSectionTable has shown that those headers lie inside the
// file, so the sum can't overflow.
uint64_t headerAt(const SectionTable& table, uint64_t index) {
    return table.offset + index * table.entrySize;
}

} // namespace

bool hasElfMagic(std::span<const uint8_t> file) {
    return file.size() >= elfMagic.size() &&
           std::equal(elfMagic.begin(), elfMagic.end(), file.begin());
}

std::vector<ElfSection> findElfSections(std::span<const uint8_t> file, std::string_view name) {
    const FileReader reader(file);
    // The magic covers only four bytes; the size test makes the class and data bytes at 4 and 5
    // readable as well.
    if (!hasElfMagic(file) || file.size() <= dataIndex) {
        throw Failure("it is not an ELF file");
    }
    const uint8_t elfClass = file[classIndex];
    if (elfClass != class32 && elfClass != class64) {
        throw Failure("it is an ELF file of an unknown class");
    }
    if (file[dataIndex] != littleEndian) {
        throw Failure("it is a big-endian ELF file, not a reader for a PC");
    }
    const ElfLayout& layout = elfClass == class64 ? layout64 : layout32;
    // Called for its range check alone: it throws unless the whole file header, 52 or 64 bytes, is
    // there. The value is dropped.
    reader.read(0, layout.headerSize);
    const SectionTable table = readSectionTable(reader, layout);

    const uint64_t names = headerAt(table, table.namesIndex);
    const uint64_t namesOffset =
        reader.read(names + layout.sectionFileOffsetField, layout.addressWidth);
    const uint64_t namesSize = reader.read(
        names + layout.sectionFileOffsetField + layout.addressWidth, layout.addressWidth);

    std::vector<ElfSection> found;
    for (uint64_t index = 0; index < table.count; ++index) {
        const uint64_t header = headerAt(table, index);
        const uint64_t nameOffset = reader.read(header, 4);
        // The search goes on after a match, so sections sharing the name are all returned, in
        // table order. No match gives an empty vector, not a failure.
        if (reader.name(namesOffset, namesSize, nameOffset) != name) {
            continue;
        }
        // Offset and size are passed on as the header states them; the range checks here cover the
        // header itself, not the bytes it points to.
        found.push_back({reader.read(header + layout.sectionFileOffsetField, layout.addressWidth),
                         reader.read(header + layout.sectionFileOffsetField + layout.addressWidth,
                                     layout.addressWidth),
                         static_cast<uint32_t>(reader.read(header + 4, 4))});
    }
    return found;
}

} // namespace config_tool
