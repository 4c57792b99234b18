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

uint16_t drawLine(ViewContext& context, uint16_t p) {
    ViewState& view = context.view;
    const uint16_t end = context.text.textEnd();
    auto room = static_cast<uint8_t>(lastStartColumn - view.startColumn);
    uint8_t skip = view.skipCount;
    uint8_t column = view.startColumn;
    while (p < end) {
        const uint8_t byte = context.text.at(p);
        ++p;
        if (byte == text::lineFeed) {
            break;
        }
        if (byte < 0x20 || room == 0) {
            continue;
        }
        --skip;
        if (skip > 0) {
            continue;
        }
        skip = 1;
        if (view.drawRow < platform::screenRows && column < platform::screenColumns) {
            context.pc.storeCharacter(view.drawRow, column, byte);
        }
        ++column;
        --room;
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
