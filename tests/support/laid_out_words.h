// Whether a Markdown layout kept the words of the parser's own plain text, in
// order: shared by the Markdown tests and the fuzz target. The layout adds
// link numbers ("[3]"), bullets, box lines and an image's alt text where the
// plain text has none, reads a table's cells row by row where a cell wrapped
// onto more lines, and the plain text sometimes drops a tag without a space
// (a<br>b is "ab" there). So the check is that every letter and digit of the
// plain text is among the layout's, in order, with each table row read a
// cell at a time: what is lost or moved is found, what is added is not.
// (A table ruled under its header only is read both ways, as it may have one
// wrapped row or several; the first six such tables of a text.)
#pragma once

#include <cmark-gfm.h>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "markdown/markdown_layout.h"

namespace laid_out_words {

// The parser's own plain text of the UTF-8 `source`, with the extensions the
// layout reads.
inline std::string parsersPlainText(const char* source, std::size_t size) {
    cmark_node* root = markdown::parseMarkdown(source, size);
    char* plain = cmark_render_plaintext(root, CMARK_OPT_DEFAULT, 0);
    std::string text = plain;
    std::free(plain);
    cmark_node_free(root);
    return text;
}

// The UTF-8 character at `at` is one the layout draws with: a box line
// (U+2500-U+259F) or the bullet (U+2219).
inline bool isDrawn(const std::string& text, std::size_t at) {
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2) {
        return false;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    return (second >= 0x94 && second <= 0x96) || (second == 0x88 && third == 0x99);
}

// ASCII letters and digits: the parser's plain text gives some characters
// beyond ASCII in forms of its own (a noncharacter as a bare byte), so only
// these are compared.
inline bool isLetter(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z');
}

// Runs of ASCII letters and digits.
inline std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool drawn = isDrawn(text, at);
        if (!drawn && isLetter(static_cast<unsigned char>(text[at]))) {
            word += text[at];
            continue;
        }
        at += drawn ? 2 : 0;
        if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

inline std::vector<std::string> split(const std::string& line, const std::string& bar) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t found; (found = line.find(bar, at)) != std::string::npos;
         at = found + bar.size()) {
        parts.push_back(line.substr(at, found - at));
    }
    parts.push_back(line.substr(at));
    return parts;
}

inline bool endsWith(const std::string& line, const std::string& end) {
    return line.size() >= end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
}

// The row lines from `at` (lines ending in a vertical bar with as many bars
// as the first) read a column at a time, so that a wrapped cell reads whole;
// where they end.
inline std::size_t unrollRow(const std::vector<std::string>& lines, std::size_t at,
                             std::string& made) {
    const std::string bar = "\xe2\x94\x82";
    std::vector<std::string> columns = split(lines[at], bar);
    std::size_t end = at + 1;
    for (; end < lines.size(); ++end) {
        const std::vector<std::string> parts = split(lines[end], bar);
        if (parts.size() != columns.size() || !parts.back().empty()) {
            break;
        }
        for (std::size_t c = 0; c < parts.size(); ++c) {
            columns[c] += " " + parts[c];
        }
    }
    for (const std::string& column : columns) {
        made += column + " " + bar + " ";
    }
    made += "\n";
    return end;
}

// The text with its tables read row by row. A table that rules every row
// (its cells wrapped) has its rows between rules; one ruled only under its
// header has a line a row, or, with one row under the header, may have
// wrapped it: bit `k` of `choices` says how to read the k-th such table.
inline std::string unrolledTables(const std::string& text, unsigned choices = 0) {
    const std::string bar = "\xe2\x94\x82";
    const std::string top = "\xe2\x94\x90";    // the top right corner
    const std::string middle = "\xe2\x94\xa4"; // a rule's right end
    const std::string bottom = "\xe2\x94\x98"; // the bottom right corner
    const std::vector<std::string> lines = split(text, "\n");
    std::string made;
    unsigned ambiguous = 0;
    for (std::size_t at = 0; at < lines.size();) {
        if (!endsWith(lines[at], top)) {
            made += lines[at++] + "\n";
            continue;
        }
        std::size_t end = at + 1;
        std::size_t rules = 0;
        while (end < lines.size() && !endsWith(lines[end], bottom)) {
            rules += endsWith(lines[end], middle) ? 1u : 0u;
            ++end;
        }
        const bool wholeRows = rules >= 2 || ((choices >> ambiguous++) & 1u) != 0;
        made += lines[at++] + "\n";
        bool header = true;
        while (at < end && at < lines.size()) {
            if (endsWith(lines[at], middle)) {
                header = false;
                made += lines[at++] + "\n";
            } else if (header || wholeRows) {
                at = unrollRow(lines, at, made);
            } else {
                made += lines[at++] + "\n";
            }
        }
    }
    return made;
}

// Whether the letters of `wanted` are among those of `text`, in order.
inline bool foundInOrder(const std::vector<std::string>& wanted, const std::string& text) {
    std::string letters;
    for (const std::string& word : wordsOf(text)) {
        letters += word;
    }
    std::size_t at = 0;
    for (const std::string& word : wanted) {
        for (const char c : word) {
            at = letters.find(c, at);
            if (at == std::string::npos) {
                return false;
            }
            ++at;
        }
    }
    return true;
}

inline bool keepsWordsInOrder(const std::string& parsersPlainText, const std::string& laidOut) {
    const std::vector<std::string> wanted = wordsOf(parsersPlainText);
    for (unsigned choices = 0; choices < 64; ++choices) {
        if (foundInOrder(wanted, unrolledTables(laidOut, choices))) {
            return true;
        }
    }
    return false;
}

} // namespace laid_out_words
