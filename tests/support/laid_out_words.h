// Whether a Markdown layout kept the words of the parser's own plain text, in
// order: shared by the Markdown tests and the fuzz target. The layout adds
// link numbers ("[3]"), bullets, box lines and an image's alt text where the
// plain text has none, reads a table's cells row by row where a cell wrapped
// onto more lines, and the plain text sometimes drops a tag without a space
// (a<br>b is "ab" there). So the check is that every letter and digit of the
// plain text is among the layout's, in order, with each table row read a
// cell at a time: what is lost or moved is found, what is added is not.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace laid_out_words {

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

inline bool isLetter(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z') || byte >= 0x80;
}

// Runs of letters and digits (any character from U+0080 but the drawing
// counts as a letter).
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

// Each run of table row lines (ending in a vertical bar) read a column at a
// time, so that a wrapped cell reads whole.
inline std::string unrolledTables(const std::string& text) {
    const std::string bar = "\xe2\x94\x82";
    std::vector<std::string> lines = split(text, "\n");
    std::string made;
    for (std::size_t at = 0; at < lines.size();) {
        const std::string& line = lines[at];
        const bool row = line.size() >= bar.size() &&
                         line.compare(line.size() - bar.size(), bar.size(), bar) == 0;
        if (!row) {
            made += line + "\n";
            ++at;
            continue;
        }
        std::vector<std::string> columns = split(line, bar);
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
        at = end;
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

// A table whose cells do not wrap has a line a row and no lines between its
// rows, which the unrolling would read as one row: so both readings are tried.
inline bool keepsWordsInOrder(const std::string& parsersPlainText, const std::string& laidOut) {
    const std::vector<std::string> wanted = wordsOf(parsersPlainText);
    return foundInOrder(wanted, laidOut) || foundInOrder(wanted, unrolledTables(laidOut));
}

} // namespace laid_out_words
