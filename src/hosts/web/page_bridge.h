// The page's side of the web host: the functions of web_page.js that the
// module calls. The ones marked "yields" suspend the reader (Asyncify) and let
// the browser run until they have an answer, so the page never hangs.
#pragma once

#include <cstdint>

extern "C" {

// Draws the screen: 4000 bytes of character and attribute pairs, and the cursor.
void page_draw(const uint8_t* cells, int cursorRow, int cursorColumn);
void page_beep();
// The text's name from the page's query string (?file=NAME) as UTF-8 with a
// zero after it: its length, -1 when the query names none, or -2 when it does
// not fit in `capacity` bytes.
int page_requestedFile(char* buffer, int capacity);
// Yields. Fetches `path` from the page's folder, and with `prepare` has a
// modern text prepared (see text_preparation.h); the number of bytes kept, or
// -1 when it is refused, can't be fetched, is not a file, or has not arrived
// by the page's time limit or Esc. The page's note then says why.
int page_fetchText(const char* path, int prepare);
// The page's note says why a name is not fetched: it could reach outside
// the page's folder.
void page_refuseText();
// Copies the text, as many bytes as page_fetchText said, into `into` and lets
// it go; 1 when they are only the start of the text.
int page_copyText(uint8_t* into);
// The text goes on past what the reader reads: the page's note says so.
void page_textCut();
// Yields until a key arrives (or at once when one is waiting).
void page_waitForKey();
// Whether the page's printer switch is on line.
int page_printerOnLine();
// A finished print job: its bytes, and the paper's text as UTF-8.
void page_printJob(const uint8_t* bytes, int length, const char* text, int textLength);
// The reader has ended: the page says so and keeps the last screen.
void page_ended();
// Yields for good.
void page_waitForever();
}
