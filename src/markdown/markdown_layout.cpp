// The parser set up with GitHub's extensions, the text parsed whole, and its
// tree handed to the renderer.
#include "markdown/markdown_layout.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cstring>

#include "markdown/renderer.h"

namespace markdown {

// Parses Markdown into a cmark-gfm tree and has a Renderer write it to the output buffer.
// layOutMarkdown owns the tree between the two steps: parseMarkdown makes it, the renderer reads
// it, and it is freed last. A failed parse and a full output buffer both return false, but only
// the latter sets `out.full`.
bool isMarkdownName(const char* name, std::size_t length) {
    auto endsWith = [&](const char* suffix) {
        const std::size_t size = std::strlen(suffix);
        if (length < size) {
            return false;
        }
        for (std::size_t i = 0; i < size; ++i) {
            char c = name[length - size + i];
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if (c != suffix[i]) {
                return false;
            }
        }
        return true;
    };
    return endsWith(".md") || endsWith(".markdown");
}

cmark_node* parseMarkdown(const char* source, std::size_t size) {
    // Must come before the lookups below, which find only registered extensions. One that isn't
    // found is skipped, and its syntax is parsed as ordinary Markdown.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (parser == nullptr) {
        return nullptr;
    }
    const char* const extensions[] = {"table", "strikethrough", "autolink", "tasklist"};
    for (const char* name : extensions) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name)) {
            cmark_parser_attach_syntax_extension(parser, extension);
        }
    }
    cmark_parser_feed(parser, source, size);
    cmark_node* root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return root;
}

bool layOutMarkdown(const uint8_t* source, std::size_t size,
                    const preparation::LayoutOptions& options, preparation::OutputBuffer& out,
                    preparation::LayoutReport& report, const Glyphs& glyphs) {
    cmark_node* root = parseMarkdown(reinterpret_cast<const char*>(source), size);
    if (root == nullptr) {
        return false;
    }
    {
        // The inner scope ends the renderer before the tree is freed, because its link list points
        // at strings the tree owns.
        Renderer renderer(options, out, glyphs);
        renderer.document(root);
        report.brokenLines = renderer.brokenLines();
    }
    cmark_node_free(root);
    return !out.full;
}

} // namespace markdown
