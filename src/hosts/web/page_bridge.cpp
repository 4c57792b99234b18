// Each function hands over to the page object of web_page.js, where the
// browser side of the host lives.
#include "hosts/web/page_bridge.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, page_draw, (const uint8_t* cells, int cursorRow, int cursorColumn), {
    readerPage.draw(cells, cursorRow, cursorColumn);
});
EM_JS(void, page_beep, (), { readerPage.beep(); });
EM_JS(int, page_requestedFile, (char* buffer, int capacity), {
    return readerPage.requestedFile(buffer, capacity);
});
EM_ASYNC_JS(int, fetchTextAsync, (const char* path, int prepare), {
    return await readerPage.fetchText(UTF8ToString(path), prepare !== 0);
});
EM_JS(void, page_refuseText, (), { readerPage.refuseText(); });
EM_JS(int, page_copyText, (uint8_t* into), { return readerPage.copyText(into); });
EM_JS(void, page_textCut, (), { readerPage.textCut(); });
EM_ASYNC_JS(void, waitForKeyAsync, (), { await readerPage.nextKey(); });
EM_JS(int, page_printerOnLine, (), { return readerPage.printerOnLine() ? 1 : 0; });
EM_JS(void, page_printJob, (const uint8_t* bytes, int length, const char* text, int textLength), {
    readerPage.printJob(HEAPU8.slice(bytes, bytes + length), UTF8ToString(text, textLength));
});
EM_JS(void, page_ended, (), { readerPage.ended(); });
EM_ASYNC_JS(void, waitForeverAsync, (), { await new Promise(() => {}); });
// clang-format on

// The functions that yield are declared by EM_ASYNC_JS under names of their
// own, which a declaration in the header would hide.
int page_fetchText(const char* path, int prepare) {
    return fetchTextAsync(path, prepare);
}
void page_waitForKey() {
    waitForKeyAsync();
}
void page_waitForever() {
    waitForeverAsync();
}
