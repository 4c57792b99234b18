// Fuzzes the companion tool's block locator on any file: a block is found, or
// the tool says why not (its Failure); any other way out is a finding. A found
// block lies inside the file, holds a reader's reserved bytes, and every field
// of it can be shown.
#include <cstdint>
#include <span>
#include <string>

#include "config_tool/block_locator.h"
#include "config_tool/field_values.h"
#include "config_tool/tool_errors.h"
#include "core/config/reader_config.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> file(data, size);
    config_tool::BlockLocation location{};
    try {
        location = config_tool::locateBlock(file);
    } catch (const config_tool::Failure& failure) {
        fuzz::require(failure.what()[0] != '\0', "a failure without a reason");
        return 0;
    }
    fuzz::require(location.offset <= size && size - location.offset >= config::configBlockSize,
                  "the block found runs past the end of the file");
    const auto block = file.subspan(location.offset, config::configBlockSize);
    const auto* defaults = reinterpret_cast<const uint8_t*>(&config::defaultConfig);
    for (const config::ConfigField& field : config::configFields) {
        for (std::size_t i = field.offset;
             field.kind == config::FieldKind::Reserved && i < field.offset + field.width; ++i) {
            fuzz::require(block[i] == defaults[i], "a block found with other reserved bytes");
        }
        static_cast<void>(config_tool::formatField(block, field));
    }
    return 0;
}
