// The values of the block's fields as a distributor writes and reads them:
// numbers in decimal or hexadecimal, texts in UTF-8 with \xHH escapes, and the
// one-line form that show prints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/reader_config.h"

namespace config_tool {

// The widest title bar that fits on the 80-column row: titleLength + 2 cells.
inline constexpr uint32_t maxTitleLength = 78;

// Decimal, 0x-prefixed hexadecimal or hexadecimal with a trailing h (4Fh).
// Empty when the text is none of these; a number too large for 64 bits comes
// back as the largest 64-bit value, which every limit refuses.
std::optional<uint64_t> parseNumber(std::string_view text);

// The bytes an argument stands for: \xHH is the byte HH, \\ a backslash, a
// backslash before anything else stands for itself. Outside escapes, with
// `codePage437` each UTF-8 character becomes its code page 437 byte; without
// it only printable ASCII is taken. Throws Failure saying what is wrong.
std::vector<uint8_t> parseByteText(std::string_view argument, bool codePage437);

// How many characters a title's bytes (from encodeField) show: every byte up
// to the first zero except an attribute escape 01h with its attribute byte
// and the row move 0Ah. This is the titleLength that centres the title.
std::size_t titleShownLength(std::span<const uint8_t> title);

// "1,234": a count as messages give it.
std::string withThousands(uint64_t value);

// Printable ASCII as it is, a backslash doubled, every other byte as \xHH.
std::string escapeBytes(std::span<const uint8_t> bytes);

// The field of the block called `name`; nullptr when there is none.
const config::ConfigField* findField(std::string_view name);

// The field's bytes, its whole width, for the value given on the command line.
// Throws UsageError for a malformed number, Failure for a value that breaks the
// block's limits.
std::vector<uint8_t> encodeField(const config::ConfigField& field, std::string_view value);

// Stores a field's bytes (from encodeField) into a 105-byte block.
void storeField(std::span<uint8_t> block, const config::ConfigField& field,
                std::span<const uint8_t> bytes);

// The field's value in the block as show prints it: attributes, mask and key in
// hexadecimal with a trailing h, titleLength in decimal, fileName escaped, and
// titleText escaped and in double quotes, each up to its zero byte.
std::string formatField(std::span<const uint8_t> block, const config::ConfigField& field);

} // namespace config_tool
