// Finds the configuration block in a program file: the ELF section of the
// Linux build, the PE section of the Windows build, the bytes after the entry
// jump of a DOS .COM image, or the data of the web build's WebAssembly module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace config_tool {

enum class ProgramKind : uint8_t { LinuxElf, WindowsPe, DosCom, WasmModule };

struct BlockLocation {
    ProgramKind kind;
    std::size_t offset; // of the block's first byte in the file
};

inline constexpr std::string_view blockSectionName = ".reader_config";
// A PE file's section table holds names of up to eight characters.
inline constexpr std::string_view peBlockSectionName = ".rdrcfg";

// Where the block stands, after checking its size and its reserved bytes.
// Throws Failure saying why when the file holds no block that looks right.
BlockLocation locateBlock(std::span<const uint8_t> file);

// After the block of a program file of `kind` has been changed: what else
// the file needs to stay whole (a PE file's checksum).
void sealProgram(ProgramKind kind, std::span<uint8_t> file);

} // namespace config_tool
