// The C++ entry of a DOS program built here: called by the start-up code with
// .bss cleared and the stack inside the program's own memory; its result is
// the exit code.
#pragma once

#include <cstdint>

extern "C" uint8_t dosMain();
