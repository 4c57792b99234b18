// Text lines are stored straight into the cells, leaving each cell's attribute
// as the blank or scroll left it. Control bytes take no column; bytes 80h-FFh
// are code page 437 glyphs and show.
#include "core/screen/text_window.h"

#include "core/text/line_navigation.h"

namespace screen {

void scrollRegion(ViewContext& context, platform::ScrollDirection direction, uint8_t count) {
    context.pc.scrollWindow(direction, count, context.config.windowAttribute, regionTop, regionLeft,
                            regionBottom, regionRight);
}

// The line's printable bytes from the skipCount-th on are gathered, as many
// as the window shows from startColumn (and the row holds), and stored in
// one run; the rest of the line is only passed over.
uint16_t drawLine(ViewContext& context, uint16_t p) {
    ViewState& view = context.view;
    const text::TextBuffer& text = context.text;
    const uint16_t end = text.textEnd();
    auto hidden = static_cast<uint8_t>(view.skipCount - 1);
    auto room = static_cast<uint8_t>(lastStartColumn - view.startColumn);
    const auto rowRoom = static_cast<uint8_t>(view.startColumn < platform::screenColumns
                                                  ? platform::screenColumns - view.startColumn
                                                  : 0);
    if (room > rowRoom) {
        room = rowRoom;
    }
    uint8_t shown[platform::screenColumns];
    uint8_t count = 0;
    bool lineEnded = false;
    while (count < room && p < end) {
        const uint8_t byte = text.at(p);
        ++p;
        if (byte == text::lineFeed) {
            lineEnded = true;
            break;
        }
        if (byte < 0x20) {
            continue;
        }
        if (hidden > 0) {
            --hidden;
            continue;
        }
        shown[count] = byte;
        ++count;
    }
    if (!lineEnded) {
        p = text::nextLine(text, p);
    }
    if (count > 0 && view.drawRow < platform::screenRows) {
        context.pc.storeCharacters(view.drawRow, view.startColumn, shown, count);
    }
    ++view.drawRow;
    return p;
}

void redrawPage(ViewContext& context) {
    scrollRegion(context, platform::ScrollDirection::Up, 0);
    context.view.drawRow = regionTop;
    uint16_t p = context.view.top;
    for (uint8_t i = 0; i < text::pageLines; ++i) {
        p = drawLine(context, p);
    }
}

} // namespace screen
