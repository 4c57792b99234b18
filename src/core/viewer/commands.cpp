// Navigation commands. Each works only on the view state and the window; none
// changes the text. After every command bottom is advancePage(top).
#include "core/viewer/commands.h"

#include "core/print/printing.h"
#include "core/screen/text_window.h"
#include "core/text/line_navigation.h"

namespace viewer {
namespace {

// Abort alone is passed on, and the key loop answers it by showing the key help again. Every other
// status lets the loop carry on unchanged.
CommandResult fromPrint(print::PrintStatus status) {
    return status == print::PrintStatus::Abort ? CommandResult::PrintAbort
                                               : CommandResult::Continue;
}

} // namespace

CommandResult PageDown(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    const uint16_t end = context.text.textEnd();
    if (view.bottom >= end) {
        return CommandResult::Continue;
    }
    view.top = view.bottom;
    view.bottom = text::advancePage(context.text, view.top);
    if (view.bottom >= end) {
        // The last page is a full one whenever the text has 19 lines or more.
        view.top = text::retreatPage(context.text, view.bottom);
    }
    screen::redrawPage(context);
    return CommandResult::Continue;
}

CommandResult PageUp(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    if (view.top == 0) {
        return CommandResult::Continue;
    }
    view.bottom = view.top;
    view.top = text::retreatPage(context.text, view.top);
    if (view.top == 0) {
        view.bottom = text::advancePage(context.text, 0);
    }
    screen::redrawPage(context);
    return CommandResult::Continue;
}

CommandResult ScrollDown(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    if (view.bottom >= context.text.textEnd()) {
        return CommandResult::Continue;
    }
    // The old bottom is the start of the line about to appear, so it is kept before bottom moves
    // on.
    const uint16_t newLine = view.bottom;
    view.bottom = text::nextLine(context.text, view.bottom);
    view.top = text::nextLine(context.text, view.top);
    // The region moves before the new line is drawn; in the other order the new line would be
    // shifted along with the old ones.
    screen::scrollRegion(context, platform::ScrollDirection::Up, 1);
    view.drawRow = screen::regionBottom;
    static_cast<void>(screen::drawLine(context, newLine));
    return CommandResult::Continue;
}

CommandResult ScrollUp(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    if (view.top == 0) {
        return CommandResult::Continue;
    }
    view.top = text::previousLine(context.text, view.top);
    // A top above 0 means the window holds a full 19 lines, so stepping both ends back by one line
    // keeps bottom equal to advancePage(top).
    view.bottom = text::previousLine(context.text, view.bottom);
    screen::scrollRegion(context, platform::ScrollDirection::Down, 1);
    view.drawRow = screen::regionTop;
    static_cast<void>(screen::drawLine(context, view.top));
    return CommandResult::Continue;
}

// The text moves right: first the hidden leading characters come back, then
// the text starts one column further right per press.
CommandResult ScrollLeft(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    if (view.startColumn >= screen::lastStartColumn) {
        return CommandResult::Continue;
    }
    // A skipCount of 1 is the resting value here. The start column grows only from there, and
    // ScrollRight raises skipCount only at the first text column, so the two shifts are not mixed.
    if (view.skipCount > 1) {
        --view.skipCount;
    } else {
        ++view.startColumn;
    }
    screen::redrawPage(context);
    return CommandResult::Continue;
}

// The text moves left: back towards column 4 first, then one more leading
// character hidden per press.
CommandResult ScrollRight(screen::ViewContext& context) {
    screen::ViewState& view = context.view;
    if (view.startColumn != screen::firstTextColumn) {
        --view.startColumn;
    } else if (view.skipCount < screen::maxSkipCount) {
        ++view.skipCount;
    } else {
        return CommandResult::Continue;
    }
    screen::redrawPage(context);
    return CommandResult::Continue;
}

CommandResult GoTop(screen::ViewContext& context) {
    if (context.view.top == 0) {
        return CommandResult::Continue;
    }
    // PageDown takes bottom as its new top, so 0 here makes it draw the first page. Its own end
    // test passes because a nonzero top means the text is not empty.
    context.view.bottom = 0;
    return PageDown(context);
}

CommandResult GoEnd(screen::ViewContext& context) {
    if (context.view.bottom >= context.text.textEnd()) {
        return CommandResult::Continue;
    }
    // PageUp takes top as its new bottom, so the page ends at textEnd and starts up to 19 lines
    // before it. The test above also covers an empty text, where both offsets are 0.
    context.view.top = context.text.textEnd();
    return PageUp(context);
}

CommandResult PrintPage(screen::ViewContext& context) {
    return fromPrint(print::PrintPage(context));
}

CommandResult PrintAll(screen::ViewContext& context) {
    return fromPrint(print::PrintAll(context));
}

CommandResult Exit(screen::ViewContext&) {
    return CommandResult::Exit;
}

Command findCommand(uint8_t scan) {
    for (const CommandEntry& entry : commandTable) {
        if (entry.scan == scan) {
            return entry.command;
        }
    }
    return nullptr;
}

} // namespace viewer
