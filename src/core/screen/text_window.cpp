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
// one run; control bytes take no column.
uint16_t drawLine(ViewContext& context, uint16_t p) {
    ViewState& view = context.view;
    const text::TextBuffer& text = context.text;
    const uint16_t end = text.textEnd();
    if (p >= end) {
        ++view.drawRow;
        return p;
    }
    const uint16_t feed = text.find(text::lineFeed, p, end);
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
    // An unsigned offset below the line feed's needs no narrowing per byte.
    unsigned at = p;
    for (; hidden > 0 && at < feed; ++at) {
        if (text.at(static_cast<uint16_t>(at)) >= 0x20) {
            --hidden;
        }
    }
    for (; count < room && at < feed; ++at) {
        const uint8_t byte = text.at(static_cast<uint16_t>(at));
        if (byte >= 0x20) {
            shown[count] = byte;
            ++count;
        }
    }
    if (count > 0 && view.drawRow < platform::screenRows) {
        context.pc.storeCharacters(view.drawRow, view.startColumn, shown, count);
    }
    ++view.drawRow;
    return feed < end ? static_cast<uint16_t>(feed + 1) : end;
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
