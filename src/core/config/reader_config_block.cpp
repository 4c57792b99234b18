// The program file's own configuration block, in a section of its own so that
// the distributor's tool can find it and patch it in a copy of the program.
// It is not const and lives alone in this unit, so the compiler cannot fold the
// defaults into the code: a patched copy takes effect.
#include "core/config/reader_config.h"

namespace config {

[[gnu::section(".reader_config"), gnu::used, gnu::aligned(1)]] ReaderConfig programConfig =
    defaultConfig;

} // namespace config
