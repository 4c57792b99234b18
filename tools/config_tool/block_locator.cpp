// Locates and checks the block. A DOS .COM image starts executing at its first
// byte, so it opens with a near jump (E9h and a 16-bit displacement) over the
// block to the code behind it.
#include "config_tool/block_locator.h"

#include <cstdio>
#include <string>

#include "config_tool/elf_sections.h"
#include "config_tool/field_values.h"
#include "config_tool/pe_sections.h"
#include "config_tool/tool_errors.h"
#include "config_tool/wasm_module.h"
#include "core/config/reader_config.h"

namespace config_tool {
namespace {

// Chooses a search by how the file begins, ELF magic first, then WebAssembly magic, then a jump
// byte, and returns the block's position with the program kind. The ELF and .COM searches check
// their container's sizes and bounds; locateBlock then compares the reserved bytes with the
// default configuration, whatever the kind. A check that fails throws a Failure, so no
// half-checked location is returned.
constexpr uint8_t nearJump = 0xE9;
constexpr std::size_t comBlockOffset = 3;
constexpr std::size_t comMinimumSize = comBlockOffset + config::configBlockSize;
// DOS loads a .COM image into one 64 KiB segment after the 256-byte program
// segment prefix.
constexpr std::size_t comMaximumSize = 65536 - 256;

// "1 byte", "107 bytes".
std::string sizeText(std::size_t size) {
    return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

std::string hexByte(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The reserved bytes must hold what every reader's block holds; anything else
// means these 105 bytes are not a configuration block.
void checkReservedBytes(std::span<const uint8_t> block) {
    // Reading the default object as bytes lets one offset index both sides, which relies on it
    // being laid out like the block in the file.
    const auto* defaults = reinterpret_cast<const uint8_t*>(&config::defaultConfig);
    std::string found;
    std::string expected;
    bool matches = true;
    for (const config::ConfigField& field : config::configFields) {
        if (field.kind != config::FieldKind::Reserved) {
            continue;
        }
        for (std::size_t i = field.offset; i < field.offset + field.width; ++i) {
            // The loop goes on after a mismatch, so the message lists the reserved bytes in full
            // for both sides.
            matches = matches && block[i] == defaults[i];
            found += (found.empty() ? "" : " ") + hexByte(block[i]);
            expected += (expected.empty() ? "" : " ") + hexByte(defaults[i]);
        }
    }
    if (!matches) {
        throw Failure("its configuration block looks wrong: reserved bytes " + found +
                      " where a reader has " + expected);
    }
}

BlockLocation locateInElf(std::span<const uint8_t> file) {
    const auto sections = findElfSections(file, blockSectionName);
    if (sections.empty()) {
        throw Failure("it is an ELF file without a " + std::string(blockSectionName) +
                      " section: not a reader program file");
    }
    if (sections.size() > 1) {
        throw Failure("it has more than one " + std::string(blockSectionName) + " section");
    }
    const ElfSection& section = sections.front();
    // Such a section has a size but occupies no file bytes, so its offset would point at unrelated
    // data.
    if (section.type == elfNoBitsType) {
        throw Failure("its " + std::string(blockSectionName) + " section has no bytes in the file");
    }
    if (section.size != config::configBlockSize) {
        throw Failure("its configuration block looks wrong: the " + std::string(blockSectionName) +
                      " section holds " + std::to_string(section.size) + " bytes, not " +
                      std::to_string(config::configBlockSize));
    }
    // Comparing with what is left after the offset avoids offset + size, which could wrap for a
    // huge offset; the first test keeps the subtraction from going below zero.
    if (section.offset > file.size() || file.size() - section.offset < section.size) {
        throw Failure("its " + std::string(blockSectionName) +
                      " section runs past the end of the file");
    }
    return {ProgramKind::LinuxElf, static_cast<std::size_t>(section.offset)};
}

// The linker rounds the section's size in memory up to its alignment, so the
// block is the first 105 bytes of at most this many.
constexpr std::size_t peSectionPadding = 16;

BlockLocation locateInPe(std::span<const uint8_t> file) {
    const std::string name(peBlockSectionName);
    const auto sections = findPeSections(file, peBlockSectionName);
    if (sections.empty()) {
        throw Failure("it is a PE file without a " + name + " section: not a reader program file");
    }
    if (sections.size() > 1) {
        throw Failure("it has more than one " + name + " section");
    }
    const PeSection& section = sections.front();
    if (section.virtualSize < config::configBlockSize ||
        section.virtualSize >= config::configBlockSize + peSectionPadding) {
        throw Failure("its configuration block looks wrong: the " + name + " section holds " +
                      std::to_string(section.virtualSize) + " bytes, not " +
                      std::to_string(config::configBlockSize));
    }
    if (section.fileSize < config::configBlockSize || section.offset > file.size() ||
        file.size() - section.offset < config::configBlockSize) {
        throw Failure("its " + name + " section runs past the end of the file");
    }
    return {ProgramKind::WindowsPe, section.offset};
}

BlockLocation locateInCom(std::span<const uint8_t> file) {
    if (file.size() < comMinimumSize) {
        throw Failure("it is too short for a DOS program with a configuration block (" +
                      sizeText(file.size()) + ", at least " + std::to_string(comMinimumSize) +
                      " needed)");
    }
    if (file.size() > comMaximumSize) {
        throw Failure("it is " + withThousands(file.size()) +
                      " bytes, more than the 65,280 that DOS loads as a .COM program: not a "
                      "reader image");
    }
    // The jump must land behind the block and inside the image.
    const auto displacement = static_cast<uint16_t>(file[1] | (file[2] << 8));
    const std::size_t target = (comBlockOffset + displacement) & 0xFFFF;
    if (target < comMinimumSize || target >= file.size()) {
        throw Failure("its entry jump does not jump over a configuration block");
    }
    return {ProgramKind::DosCom, comBlockOffset};
}

} // namespace

BlockLocation locateBlock(std::span<const uint8_t> file) {
    BlockLocation location{};
    if (hasElfMagic(file)) {
        location = locateInElf(file);
    } else if (hasPeMagic(file)) {
        location = locateInPe(file);
    } else if (hasWasmMagic(file)) {
        location = {ProgramKind::WasmModule, locateInWasm(file)};
    } else if (!file.empty() && file[0] == nearJump) {
        location = locateInCom(file);
    } else if (file.size() < comMinimumSize) {
        throw Failure("it is too short to be a reader program file (" + sizeText(file.size()) +
                      ")");
    } else {
        throw Failure("it is not a reader program file: neither an ELF file, a PE file, a "
                      "WebAssembly module nor a DOS .COM image that starts with a jump");
    }
    checkReservedBytes(file.subspan(location.offset, config::configBlockSize));
    return location;
}

void sealProgram(ProgramKind kind, std::span<uint8_t> file) {
    if (kind == ProgramKind::WindowsPe) {
        updatePeChecksum(file);
    }
}

} // namespace config_tool
