// The web entry: runs the reader with the module's own configuration block
// (its file name replaced, in memory, by the one the page's query string
// gives), and offers the page what it calls: the key presses, the code page
// table, the copy's title and the loaded text for the page's text view.
#include <array>
#include <cstdint>
#include <emscripten.h>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/web/web_pc.h"
#include "pc/cp437.h"

namespace {

text::TextBuffer textBuffer;
web::WebPc webPc;

// Where the page writes a keydown's KeyboardEvent.code and .key, zero-terminated.
constexpr std::size_t keyNameCapacity = 32;
std::array<char, 2 * keyNameCapacity> keyNames{};

std::array<uint32_t, 256> glyphs{};

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_keyNames() {
    return keyNames.data();
}

// Takes the keydown whose names the page has just written to web_keyNames();
// returns what the page should do with the event (web::KeyUse).
EMSCRIPTEN_KEEPALIVE int web_pressKey(int shift) {
    keyNames[keyNameCapacity - 1] = '\0';
    keyNames[keyNames.size() - 1] = '\0';
    const char* code = keyNames.data();
    const char* key = keyNames.data() + keyNameCapacity;
    return static_cast<int>(webPc.pressKey(code, key, shift != 0));
}

// The Unicode code point of each code page 437 byte, from the project's table.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_glyphs() {
    for (unsigned code = 0; code < glyphs.size(); ++code) {
        glyphs[code] = static_cast<uint32_t>(pc::cp437ToUnicode(static_cast<uint8_t>(code)));
    }
    return glyphs.data();
}

// The title text of the module's configuration block (an attribute string of
// config::titleTextCapacity bytes), which names the page.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_titleText() {
    return config::programConfig.titleText;
}

// The loaded text as the viewer shows it (unscrambled and masked), up to one
// past its last line feed; 0 bytes until it is loaded.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_textBytes() {
    return textBuffer.hostBytes();
}
EMSCRIPTEN_KEEPALIVE int web_textEnd() {
    return textBuffer.textEnd();
}
}

int main() {
    webPc.takeRequestedName(config::programConfig);
    reader::runReader(webPc, config::programConfig, textBuffer);
    return 0;
}
