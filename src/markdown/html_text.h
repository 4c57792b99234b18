// The text of HTML as a read-me holds it: tags dropped, their text kept, an
// image by its alt text, <br> a line break, block elements (p, div, h1,
// summary, li, ...) on lines of their own, comments, scripts and styles
// dropped, character references decoded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace markdown {

struct HtmlSink {
    void (*text)(void* context, const uint8_t* bytes, std::size_t size) = nullptr;
    void (*lineBreak)(void* context) = nullptr;  // <br>
    void (*blockBreak)(void* context) = nullptr; // around a block element
    void* context = nullptr;
};

void htmlText(const char* html, std::size_t size, const HtmlSink& sink);

// Whether the HTML has any text to show (an image's alt text counts).
bool htmlHasText(const char* html, std::size_t size);

} // namespace markdown
