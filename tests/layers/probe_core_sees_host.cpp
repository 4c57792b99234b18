// Compiled only by the layers test: a core source that includes a terminal host
// header must fail to build, because no core layer's include root holds it.
#include "hosts/terminal/terminal_pc.h"
