// Finds the configuration block in the web build's WebAssembly module
// (reader.wasm), where it lies in the module's data, in linear memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace config_tool {

// The custom section the web build adds: the block's address in linear memory
// and its size, two little-endian 32-bit words (tools/web_block_mark).
inline constexpr std::string_view wasmBlockSectionName = "reader_config";

// True when the file starts with the WebAssembly magic number.
bool hasWasmMagic(std::span<const uint8_t> file);

// The file offset of the block's first byte: the place, in the active data
// segment that holds the address the custom section names, of that address.
// Throws Failure saying why when the module has no such section, the section
// names anything but a whole block, no data segment holds all of it, or the
// module's structure runs past its end.
std::size_t locateInWasm(std::span<const uint8_t> file);

} // namespace config_tool
