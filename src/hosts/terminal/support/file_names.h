// Linux file names as the reader shows them: in the banner's 14-character
// name field as code page 437, and in messages on standard error, with
// nothing that could act on a terminal.
#pragma once

#include <string_view>

#include "core/config/reader_config.h"
#include "hosts/terminal/support/message.h"

namespace terminal {

// Whether `name` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view name);

// Adds `name` to a message: control characters and bytes that are not UTF-8
// become '?'.
void addPrintableName(Message& message, std::string_view name);

// Puts the last part of `path` in `config`'s file name field, in memory only,
// for the banner: as code page 437, at most 14 characters, '?' for what code
// page 437 lacks, for control characters and for bytes that are not UTF-8.
void setBannerName(config::ReaderConfig& config, std::string_view path);

} // namespace terminal
