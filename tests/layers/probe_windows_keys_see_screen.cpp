// Compiled only by the layers test: a source of the Windows host's keys that
// includes a header of its screen must fail to build, because the keys'
// include roots hold no other layer of the host.
#include "hosts/windows/keys/console_keys.h"
#include "hosts/windows/screen/console_screen.h"
