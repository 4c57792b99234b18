// Finds the sections of an ELF file by name through its section headers, for
// 32- and 64-bit little-endian files, checking every offset against the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace config_tool {

struct ElfSection {
    uint64_t offset; // where its bytes start in the file
    uint64_t size;
    uint32_t type;
};

// sh_type of a section that takes room in memory but has no bytes in the file.
inline constexpr uint32_t elfNoBitsType = 8;

// True when the file starts with the ELF magic number.
bool hasElfMagic(std::span<const uint8_t> file);

// Every section called `name`. Throws Failure when the file is not a 32- or
// 64-bit little-endian ELF file or its headers run past its end.
std::vector<ElfSection> findElfSections(std::span<const uint8_t> file, std::string_view name);

} // namespace config_tool
