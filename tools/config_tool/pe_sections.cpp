// Reads the DOS stub's pointer to the PE signature, the COFF file header and
// the section table by hand; the checksum stands at the same offset of the
// optional header in 32- and 64-bit files.
#include "config_tool/pe_sections.h"

#include <algorithm>

#include "config_tool/tool_errors.h"

namespace config_tool {
namespace {

constexpr std::size_t peOffsetField = 0x3C; // e_lfanew
constexpr std::size_t coffHeaderSize = 20;  // after the 4-byte signature
constexpr std::size_t sectionCountField = 2;
constexpr std::size_t optionalSizeField = 16;
constexpr std::size_t checksumField = 64; // in the optional header
constexpr std::size_t sectionHeaderSize = 40;
constexpr std::size_t nameWidth = 8;

uint32_t readLittle(std::span<const uint8_t> file, std::size_t offset, std::size_t width) {
    if (offset > file.size() || width > file.size() - offset) {
        throw Failure("its PE headers point past the end of the file");
    }
    uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = (value << 8) | file[offset + i - 1];
    }
    return value;
}

std::size_t peHeader(std::span<const uint8_t> file) {
    return readLittle(file, peOffsetField, 4);
}

std::size_t checksumOffset(std::span<const uint8_t> file) {
    const std::size_t optional = peHeader(file) + 4 + coffHeaderSize;
    if (readLittle(file, peHeader(file) + 4 + optionalSizeField, 2) < checksumField + 4) {
        throw Failure("its PE optional header is too short to hold a checksum");
    }
    readLittle(file, optional + checksumField, 4);
    return optional + checksumField;
}

} // namespace

bool hasPeMagic(std::span<const uint8_t> file) {
    if (file.size() < peOffsetField + 4 || file[0] != 'M' || file[1] != 'Z') {
        return false;
    }
    const std::size_t pe = peHeader(file);
    return pe <= file.size() && file.size() - pe >= 4 && file[pe] == 'P' && file[pe + 1] == 'E' &&
           file[pe + 2] == 0 && file[pe + 3] == 0;
}

std::vector<PeSection> findPeSections(std::span<const uint8_t> file, std::string_view name) {
    const std::size_t coff = peHeader(file) + 4;
    const uint32_t count = readLittle(file, coff + sectionCountField, 2);
    const uint32_t optionalSize = readLittle(file, coff + optionalSizeField, 2);
    const std::size_t table = coff + coffHeaderSize + optionalSize;
    std::vector<PeSection> found;
    for (uint32_t index = 0; index < count; ++index) {
        const std::size_t header = table + index * sectionHeaderSize;
        readLittle(file, header, 4);
        readLittle(file, header + sectionHeaderSize - 4, 4);
        const auto* start = file.data() + header;
        const auto length =
            static_cast<std::size_t>(std::find(start, start + nameWidth, uint8_t{0}) - start);
        if (std::string_view(reinterpret_cast<const char*>(start), length) != name) {
            continue;
        }
        found.push_back({readLittle(file, header + 20, 4), readLittle(file, header + 16, 4),
                         readLittle(file, header + 8, 4)});
    }
    return found;
}

uint32_t peChecksum(std::span<const uint8_t> file) {
    const std::size_t skipped = checksumOffset(file);
    uint64_t sum = 0;
    for (std::size_t at = 0; at < file.size(); at += 2) {
        if (at >= skipped && at < skipped + 4) {
            continue;
        }
        const uint32_t high = at + 1 < file.size() ? file[at + 1] : 0u;
        const uint32_t word = file[at] | high << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + file.size());
}

void updatePeChecksum(std::span<uint8_t> file) {
    const uint32_t checksum = peChecksum(file);
    const std::size_t at = checksumOffset(file);
    for (std::size_t i = 0; i < 4; ++i) {
        file[at + i] = static_cast<uint8_t>(checksum >> (8 * i));
    }
}

} // namespace config_tool
