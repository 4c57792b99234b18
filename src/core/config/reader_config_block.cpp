// The program file's own configuration block, in a section of its own so that
// the distributor's tool can find it and patch it in a copy of the program.
// It is not const and lives alone in this unit, so the compiler cannot fold the
// defaults into the code: a patched copy takes effect.
#include "core/config/reader_config.h"

// A PE file's section names have at most eight characters where the tool
// finds them, in the section table; an ELF file's any length.
#if defined(_WIN32)
#define READER_CONFIG_SECTION ".rdrcfg"
#else
#define READER_CONFIG_SECTION ".reader_config"
#endif

namespace config {

[[gnu::section(READER_CONFIG_SECTION), gnu::used, gnu::aligned(1)]] ReaderConfig programConfig =
    defaultConfig;

} // namespace config
