// The printer gets the text bytes as they stand, with two spaces before the
// first byte and after every carriage return, and nothing else: no set-up, no
// status query, no form feed at the end.
#include "core/print/printing.h"

#include "core/screen/screen_grid.h"

namespace print {
namespace {

// Takes a waiting key, if any: Esc aborts the job, anything else is dropped.
PrintStatus watchKeyboard(platform::PcServices& pc) {
    if (pc.keyWaiting() && pc.readKey().character == escapeCharacter) {
        return PrintStatus::Abort;
    }
    return PrintStatus::Done;
}

// The not-ready prompt: Enter tries the byte again, Esc gives up, other keys
// are ignored.
PrintStatus askUser(platform::PcServices& pc) {
    screen::showPrinterNotReady(pc);
    pc.teletype(bellCharacter);
    for (;;) {
        const uint8_t character = pc.readKey().character;
        if (character == escapeCharacter) {
            return PrintStatus::Abort;
        }
        if (character == enterCharacter) {
            return PrintStatus::Done;
        }
    }
}

PrintStatus printMargin(platform::PcServices& pc) {
    if (printChar(pc, ' ') == PrintStatus::Abort) {
        return PrintStatus::Abort;
    }
    return printChar(pc, ' ');
}

} // namespace

PrintStatus printChar(platform::PcServices& pc, uint8_t character) {
    for (;;) {
        if (watchKeyboard(pc) == PrintStatus::Abort) {
            return PrintStatus::Abort;
        }
        if ((pc.printChar(character) & platform::printerNotReadyMask) == 0) {
            return PrintStatus::Done;
        }
        if (askUser(pc) == PrintStatus::Abort) {
            return PrintStatus::Abort;
        }
    }
}

PrintStatus printRange(screen::ViewContext& context, uint16_t from, uint16_t to) {
    screen::showPrinting(context.pc);
    if (printMargin(context.pc) == PrintStatus::Abort) {
        return PrintStatus::Abort;
    }
    for (uint16_t offset = from; offset < to; ++offset) {
        const uint8_t byte = context.text.at(offset);
        if (printChar(context.pc, byte) == PrintStatus::Abort) {
            return PrintStatus::Abort;
        }
        if (byte == text::carriageReturn && printMargin(context.pc) == PrintStatus::Abort) {
            return PrintStatus::Abort;
        }
    }
    screen::showKeyHelp(context.pc);
    return PrintStatus::Done;
}

PrintStatus PrintPage(screen::ViewContext& context) {
    return printRange(context, context.view.top, context.view.bottom);
}

PrintStatus PrintAll(screen::ViewContext& context) {
    return printRange(context, 0, context.text.textEnd());
}

} // namespace print
