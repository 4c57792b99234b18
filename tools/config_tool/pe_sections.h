// Finds the sections of a PE file (a Windows program) by name through its
// section table, and keeps the optional header's checksum right, checking
// every offset against the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace config_tool {

struct PeSection {
    uint32_t offset;      // where its bytes start in the file
    uint32_t fileSize;    // its bytes in the file, rounded up to the file alignment
    uint32_t virtualSize; // its size in memory: what it holds
};

// True when the file starts with the DOS stub's "MZ" and names a PE header.
bool hasPeMagic(std::span<const uint8_t> file);

// Every section called `name` (at most eight characters, as the section
// table holds them). Throws Failure when the headers run past the file's end.
std::vector<PeSection> findPeSections(std::span<const uint8_t> file, std::string_view name);

// The checksum of the file as the system's image loader computes it: the
// 16-bit words of the file, the checksum field taken as zero, added with
// their carries folded in, plus the file's length.
uint32_t peChecksum(std::span<const uint8_t> file);

// Writes peChecksum() into the optional header.
void updatePeChecksum(std::span<uint8_t> file);

} // namespace config_tool
