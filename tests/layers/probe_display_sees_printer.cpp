// Compiled only by the layers test: a display source that includes a printer
// header must fail to build, because the display's include roots hold the
// layers below it and the printer is not one of them.
#include "hosts/terminal/display/renderer.h"
#include "hosts/terminal/printer/printer_hold.h"
