// A Markdown text laid out for the reader's window the way a careful typist
// would set a read-me for a PC screen: headings underlined, paragraphs
// wrapped, lists with bullets and hanging text, quotes barred, code as it
// stands, tables drawn with box characters, links numbered and listed at the
// end, HTML reduced to its text. The parsing is cmark-gfm's (CommonMark with
// GitHub's tables, task lists, strikethrough and autolinks); the layout is
// our own renderer on the preparation's line builder. This layer allocates
// (the parser does), so it is for the hosts that have a C library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "markdown/glyphs.h"
#include "preparation/line_builder.h"
#include "preparation/plain_layout.h"

struct cmark_node; // cmark-gfm's tree

namespace markdown {

// The tree cmark-gfm makes of the UTF-8 `source`, with the extensions the
// layout reads (tables, strikethrough, autolinks, task lists); null when it
// can't be made. The caller frees it with cmark_node_free().
cmark_node* parseMarkdown(const char* source, std::size_t size);

// Whether a file's name says it holds Markdown: *.md or *.markdown, in any case.
bool isMarkdownName(const char* name, std::size_t length);

// Lays out the UTF-8 Markdown `source` into `out` (UTF-8, LF line ends).
// False when `out` can't hold it (`out.full`).
bool layOutMarkdown(const uint8_t* source, std::size_t size,
                    const preparation::LayoutOptions& options, preparation::OutputBuffer& out,
                    preparation::LayoutReport& report, const Glyphs& glyphs = Glyphs());

} // namespace markdown
