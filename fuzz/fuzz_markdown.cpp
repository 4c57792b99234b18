// The Markdown layout on any bytes, at a width from the input: it returns,
// no line it makes passes the reach, and every word of the parser's own plain
// text is in it, in order (with the layout's link numbers and drawing left
// out, and the marks between words, which the plain text sometimes drops).
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "markdown/markdown_layout.h"

namespace {

std::string parsersPlainText(const std::vector<uint8_t>& source) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    }
    cmark_parser_feed(parser, reinterpret_cast<const char*>(source.data()), source.size());
    cmark_node* root = cmark_parser_finish(parser);
    char* plain = cmark_render_plaintext(root, CMARK_OPT_DEFAULT, 0);
    std::string text = plain;
    std::free(plain);
    cmark_node_free(root);
    cmark_parser_free(parser);
    return text;
}

bool isLetter(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

// The letters of `text` and where each word of it starts; link numbers and
// the box and bullet glyphs are left out when `ours`.
std::string lettersOf(const std::string& text, bool ours, std::vector<std::string>* words) {
    std::string letters;
    std::string word;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (ours && byte == '[') {
            std::size_t end = at + 1;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                ++end;
            }
            if (end > at + 1 && end < text.size() && text[end] == ']') {
                at = end;
                continue;
            }
        }
        const bool drawn = ours && byte == 0xE2 && at + 2 < text.size() &&
                           ((static_cast<unsigned char>(text[at + 1]) >= 0x94 &&
                             static_cast<unsigned char>(text[at + 1]) <= 0x96) ||
                            (static_cast<unsigned char>(text[at + 1]) == 0x88 &&
                             static_cast<unsigned char>(text[at + 2]) == 0x99));
        if (drawn) {
            at += 2;
        }
        if (!drawn && isLetter(byte)) {
            letters += text[at];
            word += text[at];
        } else if (!word.empty()) {
            if (words != nullptr) {
                words->push_back(word);
            }
            word.clear();
        }
    }
    if (!word.empty() && words != nullptr) {
        words->push_back(word);
    }
    return letters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    preparation::LayoutOptions options;
    options.width = static_cast<uint16_t>(20 + input.byte() % 55);
    const std::vector<uint8_t> source = input.rest(1 << 16);
    std::vector<uint8_t> buffer(64 * source.size() + 4096);
    preparation::Output out{buffer.data(), buffer.size()};
    preparation::LayoutReport report;
    fuzz::require(markdown::layOutMarkdown(source.data(), source.size(), options, out, report),
                  "the layout fits a buffer of 64 times the source");
    const std::string laidOut(buffer.begin(),
                              buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
    for (std::size_t at = 0; at < out.size;) {
        std::size_t end = at;
        while (end < out.size && out.bytes[end] != '\n') {
            ++end;
        }
        const std::size_t columns = preparation::columnsOfText(options, {out.bytes + at, end - at});
        fuzz::require(columns <= options.reach, "no laid-out line passes the reach");
        at = end + 1;
    }
    std::vector<std::string> words;
    lettersOf(parsersPlainText(source), false, &words);
    const std::string letters = lettersOf(laidOut, true, nullptr);
    std::size_t at = 0;
    for (const std::string& word : words) {
        at = letters.find(word, at);
        fuzz::require(at != std::string::npos, "every word of the parser's plain text is kept");
        at += word.size();
    }
    return 0;
}
