// What a generator of expected screens reads for a case: a file's bytes, a
// configuration block, and a key script of PC key pairs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/config/reader_config.h"
#include "core/platform/pc_services.h"

namespace fake {

// The bytes of the file at `path`, or nothing when it can't be read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);

// A configuration block from a file holding exactly its bytes, or nothing when
// the file can't be read or has another size.
std::optional<config::ReaderConfig> readConfigBlock(const std::string& path);

// Keys by their names in support/pc_keys.h, comma separated ("PgDn,Esc");
// nothing when a word names no key.
std::optional<std::vector<platform::Key>> parseKeyList(const std::string& list);

} // namespace fake
