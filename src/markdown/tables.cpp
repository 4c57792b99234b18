// A table drawn in the light box set: each cell's text made flat first, the
// columns sized to their text and narrowed (widest first, never below the
// longest word) until the table fits the window, then each row written line
// by line with its cells wrapped to their columns and aligned as the table
// says. A table that can't fit even so keeps its words whole, out to the
// reach of the sideways shift, and past that breaks them.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cstdlib>
#include <cstring>

#include "markdown/renderer.h"

namespace markdown {

using preparation::Span;

class TableLayout {
  public:
    TableLayout(Renderer& renderer, cmark_node* table) : renderer_(renderer), table_(table) {}
    TableLayout(const TableLayout&) = delete;
    TableLayout& operator=(const TableLayout&) = delete;
    ~TableLayout() {
        std::free(cells_);
        std::free(widths_);
    }

    void run();

  private:
    static constexpr std::size_t maxColumns = 256;
    struct Cell {
        std::size_t at = 0;
        std::size_t size = 0;
        std::size_t columns = 0;
        std::size_t longestWord = 0;
    };

    bool gather();
    void flatten(cmark_node* cell, Cell& into);
    void size(std::size_t room);
    void narrow(std::size_t room, bool keepWords);
    void rule(std::size_t left, std::size_t middle, std::size_t right);
    void row(std::size_t index);
    Span nextLine(const Cell& cell, std::size_t& at, std::size_t width) const;
    std::size_t columnsOf(Span text) const {
        return preparation::columnsOfText(renderer_.options_, text);
    }
    void emit();

    Renderer& renderer_;
    cmark_node* table_;
    std::size_t columns_ = 0;
    std::size_t rows_ = 0;
    std::size_t headerRows_ = 0;
    const uint8_t* alignments_ = nullptr;
    Cell* cells_ = nullptr;
    std::size_t* widths_ = nullptr;
    Bytes texts_;
    Bytes line_;
    bool wrapped_ = false; // some cell takes more than one line: rules between all rows
};

void Renderer::table(cmark_node* node) {
    TableLayout layout(*this, node);
    layout.run();
    needBlank_ = true;
}

void TableLayout::run() {
    if (!gather()) {
        return;
    }
    renderer_.startBlock();
    const std::size_t prefix = renderer_.prefixColumns();
    size(renderer_.options_.width > prefix ? renderer_.options_.width - prefix : 1);
    for (std::size_t i = 0; i < rows_ * columns_; ++i) {
        wrapped_ = wrapped_ || cells_[i].columns > widths_[i % columns_];
    }
    rule(0, 1, 2);
    for (std::size_t r = 0; r < rows_; ++r) {
        if (r > 0 && (r == headerRows_ || (wrapped_ && r > headerRows_))) {
            rule(3, 4, 5);
        }
        row(r);
    }
    rule(6, 7, 8);
}

// Each cell's text, flat, and the table's shape.
bool TableLayout::gather() {
    columns_ = cmark_gfm_extensions_get_table_columns(table_);
    columns_ = columns_ < maxColumns ? columns_ : maxColumns;
    alignments_ = cmark_gfm_extensions_get_table_alignments(table_);
    for (cmark_node* r = cmark_node_first_child(table_); r != nullptr; r = cmark_node_next(r)) {
        ++rows_;
    }
    if (columns_ == 0 || rows_ == 0) {
        return false;
    }
    cells_ = static_cast<Cell*>(std::calloc(rows_ * columns_, sizeof(Cell)));
    widths_ = static_cast<std::size_t*>(std::calloc(columns_, sizeof(std::size_t)));
    if (cells_ == nullptr || widths_ == nullptr) {
        return false;
    }
    std::size_t r = 0;
    for (cmark_node* each = cmark_node_first_child(table_); each != nullptr;
         each = cmark_node_next(each), ++r) {
        if (cmark_gfm_extensions_get_table_row_is_header(each) != 0) {
            headerRows_ = r + 1;
        }
        std::size_t c = 0;
        for (cmark_node* cell = cmark_node_first_child(each); cell != nullptr && c < columns_;
             cell = cmark_node_next(cell), ++c) {
            flatten(cell, cells_[r * columns_ + c]);
        }
    }
    return !texts_.failed;
}

// The cell's inlines as one line of text, spaces as single spaces.
void TableLayout::flatten(cmark_node* cell, Cell& into) {
    preparation::LayoutOptions flat = renderer_.options_;
    flat.width = 0xFFFF;
    flat.reach = 0xFFFF;
    for (std::size_t room = 4096;; room *= 4) {
        auto* buffer = static_cast<uint8_t*>(std::malloc(room));
        if (buffer == nullptr) {
            texts_.failed = true;
            return;
        }
        preparation::OutputBuffer out{buffer, room};
        preparation::LineBuilder builder(flat, out);
        preparation::LineBuilder* outer = renderer_.target_;
        renderer_.target_ = &builder;
        renderer_.inlines(cell);
        builder.endLine();
        renderer_.target_ = outer;
        if (!out.full) {
            // Breaks of the flat builder (a cell longer than its line) and
            // <br> become spaces: the cell is wrapped to its column anyway.
            into.at = texts_.size;
            for (std::size_t i = 0; i < out.size; ++i) {
                const bool blank = buffer[i] == '\n' || buffer[i] == ' ';
                const bool doubled =
                    blank && texts_.size > into.at && texts_.data[texts_.size - 1] == ' ';
                if (!doubled) {
                    const uint8_t byte = blank ? ' ' : buffer[i];
                    texts_.append(&byte, 1);
                }
            }
            while (texts_.size > into.at && texts_.data[texts_.size - 1] == ' ') {
                --texts_.size;
            }
            into.size = texts_.size - into.at;
            std::free(buffer);
            break;
        }
        std::free(buffer);
    }
    if (texts_.failed) {
        return;
    }
    const Span text{texts_.data + into.at, into.size};
    into.columns = columnsOf(text);
    for (std::size_t at = 0; at < text.size;) {
        std::size_t end = at;
        while (end < text.size && text.bytes[end] != ' ') {
            ++end;
        }
        const std::size_t word = columnsOf({text.bytes + at, end - at});
        into.longestWord = word > into.longestWord ? word : into.longestWord;
        at = end + 1;
    }
}

// Columns as wide as their text, then narrowed to fit `room`.
void TableLayout::size(std::size_t room) {
    for (std::size_t c = 0; c < columns_; ++c) {
        widths_[c] = 1;
        for (std::size_t r = 0; r < rows_; ++r) {
            const Cell& cell = cells_[r * columns_ + c];
            widths_[c] = cell.columns > widths_[c] ? cell.columns : widths_[c];
        }
    }
    narrow(room, true);
    const std::size_t prefix = renderer_.prefixColumns();
    const std::size_t reach = renderer_.options_.reach;
    narrow(reach > prefix ? reach - prefix : 1, false);
}

// Narrows the widest column a column at a time until the frame and the
// columns take at most `room`, words kept whole when `keepWords`.
void TableLayout::narrow(std::size_t room, bool keepWords) {
    std::size_t total = 3 * columns_ + 1;
    for (std::size_t c = 0; c < columns_; ++c) {
        total += widths_[c];
    }
    while (total > room) {
        std::size_t widest = columns_;
        for (std::size_t c = 0; c < columns_; ++c) {
            std::size_t floor = 1;
            for (std::size_t r = 0; keepWords && r < rows_; ++r) {
                const std::size_t word = cells_[r * columns_ + c].longestWord;
                floor = word > floor ? word : floor;
            }
            if (widths_[c] > floor && (widest == columns_ || widths_[c] > widths_[widest])) {
                widest = c;
            }
        }
        if (widest == columns_) {
            return;
        }
        --widths_[widest];
        --total;
    }
}

void TableLayout::rule(std::size_t left, std::size_t middle, std::size_t right) {
    const Glyphs& glyphs = renderer_.glyphs_;
    line_.size = 0;
    line_.append(glyphs.box[left]);
    for (std::size_t c = 0; c < columns_; ++c) {
        line_.repeat(glyphs.box[9], widths_[c] + 2);
        line_.append(glyphs.box[c + 1 < columns_ ? middle : right]);
    }
    emit();
}

// The row's cells side by side, a line at a time, until each is written.
void TableLayout::row(std::size_t index) {
    const Glyphs& glyphs = renderer_.glyphs_;
    std::size_t at[maxColumns];
    const std::size_t shown = columns_;
    for (std::size_t c = 0; c < shown; ++c) {
        at[c] = 0;
    }
    for (bool first = true;; first = false) {
        bool more = false;
        for (std::size_t c = 0; c < shown; ++c) {
            const Cell& cell = cells_[index * columns_ + c];
            std::size_t from = at[c];
            while (from < cell.size && texts_.data[cell.at + from] == ' ') {
                ++from;
            }
            more = more || from < cell.size;
        }
        if (!more && !first) {
            return;
        }
        line_.size = 0;
        line_.append(glyphs.box[10]);
        for (std::size_t c = 0; c < shown; ++c) {
            const Span text = nextLine(cells_[index * columns_ + c], at[c], widths_[c]);
            const std::size_t columns = columnsOf(text);
            const std::size_t spare = widths_[c] > columns ? widths_[c] - columns : 0;
            const uint8_t align = alignments_ != nullptr ? alignments_[c] : 0;
            const std::size_t before = align == 'r' ? spare : align == 'c' ? spare / 2 : 0;
            line_.repeat(" ", before + 1);
            line_.append(text.bytes, text.size);
            line_.repeat(" ", spare - before + 1);
            line_.append(glyphs.box[10]);
        }
        emit();
        if (!more) {
            return;
        }
    }
}

// The next line of a cell's text from `at`, wrapped to `width` columns: as
// many words as fit, or a part of a word wider than the column.
Span TableLayout::nextLine(const Cell& cell, std::size_t& at, std::size_t width) const {
    const uint8_t* text = texts_.data + cell.at;
    while (at < cell.size && text[at] == ' ') {
        ++at;
    }
    const std::size_t start = at;
    std::size_t end = at;
    std::size_t columns = 0;
    std::size_t lastFit = start;
    while (end < cell.size) {
        if (text[end] == ' ') {
            lastFit = end;
        }
        const preparation::Character character =
            preparation::characterAt(renderer_.options_.from, text, cell.size, end);
        const std::size_t step = text[end] == ' ' ? 1 : character.columns;
        if (columns + step > width) {
            break;
        }
        columns += step;
        end += character.length;
    }
    if (end < cell.size && text[end] != ' ' && lastFit > start) {
        end = lastFit; // the word that does not fit goes to the next line
    }
    if (end == start && end < cell.size) {
        end += preparation::characterAt(renderer_.options_.from, text, cell.size, end).length;
    }
    at = end;
    std::size_t trimmed = end;
    while (trimmed > start && text[trimmed - 1] == ' ') {
        --trimmed;
    }
    return {text + start, trimmed - start};
}

void TableLayout::emit() {
    if (!line_.failed) {
        renderer_.builder_.verbatim({line_.data, line_.size});
    }
}

} // namespace markdown
