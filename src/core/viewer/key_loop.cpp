// Keys are told apart by scan code only, so shifted and keypad forms that give
// the same scan code act alike.
#include "core/viewer/key_loop.h"

#include "core/screen/screen_grid.h"
#include "core/viewer/commands.h"

namespace viewer {

void runKeyLoop(screen::ViewContext& context) {
    context.view.top = 0;
    context.view.bottom = 0;
    static_cast<void>(PageDown(context));
    for (;;) {
        const Command command = findCommand(context.pc.readKey().scan);
        if (command == nullptr) {
            continue;
        }
        const CommandResult result = command(context);
        if (result == CommandResult::Exit) {
            return;
        }
        if (result == CommandResult::PrintAbort) {
            screen::showKeyHelp(context.pc);
        }
    }
}

} // namespace viewer
