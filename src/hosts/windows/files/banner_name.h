// The banner's file name for READER.EXE FILE: the last part of FILE's
// Windows path in code page 437, as much of it as the 14-character field takes.
#pragma once

#include "core/config/reader_config.h"

namespace windows {

// Replaces the block's file name, in memory, by the last part of `path`
// (after its last \, / or drive colon; trailing separators dropped), each
// character as its code page 437 byte, `?` for one the code page lacks or a
// control character.
void setBannerName(config::ReaderConfig& config, const wchar_t* path);

} // namespace windows
