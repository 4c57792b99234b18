// The renderer behind layOutMarkdown: one short function per node type of the
// parser's tree, each writing through the line builder. Block containers
// (quotes, list items) stack the prefixes their lines begin with; links are
// numbered as they come and listed after the text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "markdown/glyphs.h"
#include "preparation/line_builder.h"

struct cmark_node;

namespace markdown {

// Bytes that grow, on the C library's heap; `failed` once memory ran out.
struct Bytes {
    uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool failed = false;

    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes();
    void append(const uint8_t* bytes, std::size_t count);
    void append(const char* text);
    void repeat(const char* text, std::size_t times);
};

class Renderer {
  public:
    Renderer(const preparation::LayoutOptions& options, preparation::OutputBuffer& out,
             const Glyphs& glyphs);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    void document(cmark_node* root);
    std::size_t brokenLines() const { return builder_.brokenLines(); }

  private:
    static constexpr std::size_t deepest = 24;
    static constexpr std::size_t prefixRoom = 480;
    static constexpr std::size_t minimumText = 20; // columns the prefixes leave for text
    struct Level {
        uint8_t marker[32];
        std::size_t markerSize = 0;
        uint8_t rest[32];
        std::size_t restSize = 0;
        std::size_t restColumns = 0;
        bool markerPending = false;
        bool bullet = false;
    };

    void blocks(cmark_node* parent);
    void block(cmark_node* node);
    void paragraph(cmark_node* node);
    void heading(cmark_node* node);
    void codeBlock(cmark_node* node);
    void htmlBlock(cmark_node* node);
    void thematicBreak();
    void blockQuote(cmark_node* node);
    void list(cmark_node* node);
    void item(cmark_node* node, const uint8_t* marker, std::size_t markerSize,
              std::size_t markerColumns, bool bullet);
    void table(cmark_node* node);
    void linkList();

    void inlines(cmark_node* parent);
    void inlineNode(cmark_node* node);
    void link(cmark_node* node);
    void htmlInline(cmark_node* node);
    std::size_t linkNumber(const char* url);

    // The blank line between blocks, where one belongs.
    void separate();
    // The start of a block's lines: separated, with the prefixes of the
    // containers it is in (and `indent` spaces more).
    void startBlock(std::size_t indent = 0);
    // The end of a block of text: its line ended, and the marker of an item
    // it began shown even when it had no text.
    void endBlock();
    // A line of `glyph`: under the line before, or (`ownLine`) a block's own.
    void underline(const char* glyph, std::size_t columns, bool ownLine = false);
    // False when the level adds no prefix (too deep, or too wide).
    bool pushLevel(const uint8_t* marker, std::size_t markerSize, const uint8_t* rest,
                   std::size_t restSize, bool pending, bool bullet);
    void popLevel();
    std::size_t prefixColumns() const;
    std::size_t bulletDepth() const;

    const preparation::LayoutOptions options_;
    const Glyphs& glyphs_;
    preparation::LineBuilder builder_;
    preparation::LineBuilder* target_; // where inline text goes: the text, or a table's cell
    Level levels_[deepest];
    std::size_t depth_ = 0;
    std::size_t hiddenDepth_ = 0; // levels past `deepest`, which add no prefix
    uint8_t inlineMarker_[64];    // the marker of such an item, for its text's start
    std::size_t inlineMarkerSize_ = 0;
    uint8_t first_[prefixRoom];
    std::size_t firstSize_ = 0;
    uint8_t rest_[prefixRoom];
    std::size_t restSize_ = 0;
    bool needBlank_ = false;
    std::size_t linesAtStart_ = 0;
    bool markerInPrefix_ = false; // the block began with an item's marker
    bool tight_ = false;
    const char** links_ = nullptr;
    std::size_t linkCount_ = 0;
    std::size_t linkCapacity_ = 0;

    friend class TableLayout;
};

} // namespace markdown
