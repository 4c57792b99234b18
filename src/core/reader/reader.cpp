// Start-up, banner, load, viewer and shutdown, in that order. A failed load
// goes straight to the shutdown with its message on screen; the exit code is
// always 0.
#include "core/reader/reader.h"

#include "core/screen/layout.h"
#include "core/text/text_loader.h"
#include "core/viewer/key_loop.h"

namespace reader {
namespace {

constexpr uint8_t parkRow = 22;
constexpr uint8_t parkColumn = 3;
constexpr uint8_t plainAttribute = 0x07;

// LF LF puts the title on row 2, the notice on row 3 and the loading line on
// row 5.
constexpr char bannerText[] = "\n\nTEXT FILE READER  Version 1.12\r\n"
                              "Copyright (C) 1990-1994 Mavrolin Ent.  All rights reserved.\r\n"
                              "\nLoading text data: $";

} // namespace

void initDisplay(platform::PcServices& pc, config::ReaderConfig& config) {
    if ((pc.equipmentList() & platform::equipmentVideoMask) == platform::equipmentVideoMask) {
        pc.selectVideoSegment(platform::monoVideoSegment);
        config.titleAttribute = monoTitleAttribute;
        pc.setVideoMode(monoTextMode);
    } else {
        pc.selectVideoSegment(platform::colourVideoSegment);
        pc.setVideoMode(colourTextMode);
    }
}

void showBanner(platform::PcServices& pc, const config::ReaderConfig& config) {
    pc.writeString(bannerText);
    const uint8_t length = config::fileNameLength(config);
    for (uint8_t i = 0; i < length; ++i) {
        pc.teletype(config.fileName[i]);
    }
    pc.setCursor(8, 4);
    pc.writeString("Lines: $");
}

void shutdown(platform::PcServices& pc) {
    pc.scrollWindow(platform::ScrollDirection::Up, 1, plainAttribute, 0, 0,
                    platform::screenRows - 1, platform::screenColumns - 1);
    pc.setCursor(23, 0);
    pc.terminate(0);
}

void runReader(platform::PcServices& pc, config::ReaderConfig& config, text::TextBuffer& buffer,
               text::IntegrityCheck integrityCheck) {
    initDisplay(pc, config);
    showBanner(pc, config);
    if (text::loadText(pc, config, buffer, integrityCheck)) {
        screen::drawLayout(pc, config);
        pc.setCursor(parkRow, parkColumn);
        screen::ViewContext context{pc, config, buffer};
        viewer::runKeyLoop(context);
    }
    shutdown(pc);
}

} // namespace reader
