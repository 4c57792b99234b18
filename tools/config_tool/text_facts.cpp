// One pass over the plain text counts lines, columns, control bytes, line ends
// and UTF-8; the part the reader holds comes from its own loader.
#include "config_tool/text_facts.h"

#include <algorithm>
#include <array>

#include "config_tool/code_page.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

constexpr uint8_t tab = 0x09;
constexpr uint8_t formFeed = 0x0C;
constexpr uint8_t escape = 0x1B;
constexpr uint8_t endOfFileMark = 0x1A;
constexpr uint8_t firstShownByte = 0x20;

// Below this many bytes the byte statistics say too little.
constexpr std::size_t smallestJudged = 256;
// A text may hold a paragraph as one long line, but hardly this many bytes
// without any line feed.
constexpr std::size_t longestWithoutLineFeed = 4096;

bool isTextControl(uint8_t byte) {
    return byte == tab || byte == text::lineFeed || byte == text::carriageReturn ||
           byte == formFeed || byte == escape || byte == endOfFileMark;
}

// Scrambling adds one constant to the bytes at even offsets and another to
// those at odd ones, so the two halves of a scrambled text are the same text
// shifted apart: their byte counts differ by far more than a text's do (total
// variation distance over 0.5, where a read-me's halves stay under 0.2). Line
// ends are left out of the counts, since blank lines alternate CR and LF. A
// shift the same for both halves still moves the line feeds away.
bool looksScrambled(std::span<const uint8_t> plain) {
    const auto read = plain.first(std::min<std::size_t>(plain.size(), text::maxTextBytes));
    if (read.size() < smallestJudged) {
        return false;
    }
    if (read.size() >= longestWithoutLineFeed &&
        std::find(read.begin(), read.end(), text::lineFeed) == read.end()) {
        return true;
    }
    std::array<std::size_t, 256> even{};
    std::array<std::size_t, 256> odd{};
    for (std::size_t at = 0; at + 1 < read.size(); at += 2) {
        ++even[read[at]];
        ++odd[read[at + 1]];
    }
    std::size_t counted = 0;
    std::size_t difference = 0;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (byte == text::lineFeed || byte == text::carriageReturn) {
            continue;
        }
        counted += even[byte] + odd[byte];
        difference += even[byte] > odd[byte] ? even[byte] - odd[byte] : odd[byte] - even[byte];
    }
    // Half the summed differences over half the bytes counted.
    return counted >= smallestJudged / 2 && difference * 2 > counted;
}

void countUtf8(std::span<const uint8_t> plain, TextFacts& facts) {
    const uint8_t byteOrderMark[] = {0xEF, 0xBB, 0xBF};
    facts.byteOrderMark = plain.size() >= 3 && std::equal(std::begin(byteOrderMark),
                                                          std::end(byteOrderMark), plain.begin());
    for (std::size_t at = 0; at < plain.size();) {
        if (plain[at] < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = decodeUtf8(plain, at);
        if (step.valid) {
            ++facts.utf8Characters;
        } else {
            facts.otherHighBytes += step.length;
        }
        at += step.length;
    }
}

// The bytes after the last line feed, when they are an end-of-file mark and
// its padding; 0 otherwise.
std::size_t endOfFileMarkLength(std::span<const uint8_t> plain) {
    const auto lastLineFeed = std::find(plain.rbegin(), plain.rend(), text::lineFeed);
    const auto after = static_cast<std::size_t>(lastLineFeed - plain.rbegin());
    const auto tail = plain.last(after);
    const bool mark = !tail.empty() && tail.front() == endOfFileMark &&
                      std::all_of(tail.begin(), tail.end(),
                                  [](uint8_t byte) { return byte == endOfFileMark || byte == 0; });
    return mark ? after : 0;
}

// Line by line as the reader sees lines: each ends at a line feed.
void countLines(std::span<const uint8_t> whole, TextFacts& facts) {
    const std::size_t markLength = endOfFileMarkLength(whole);
    facts.endOfFileMark = markLength > 0;
    const auto plain = whole.first(whole.size() - markLength);
    std::size_t line = 1;
    std::size_t columns = 0;
    std::size_t oddControls = 0;
    for (std::size_t at = 0; at < plain.size(); ++at) {
        const uint8_t byte = plain[at];
        if (byte == text::lineFeed) {
            const bool crLf = at > 0 && plain[at - 1] == text::carriageReturn;
            ++(crLf ? facts.crLfEnds : facts.lfEnds);
            if (columns > reachableColumns) {
                if (facts.longLines.size() < keptLineNumbers) {
                    facts.longLines.push_back(line);
                }
                ++facts.longLineCount;
            }
            ++line;
            columns = 0;
            continue;
        }
        if (byte >= firstShownByte) {
            ++columns;
            continue;
        }
        const bool endsLine = byte == text::carriageReturn && at + 1 < plain.size() &&
                              plain[at + 1] == text::lineFeed;
        if (endsLine) {
            continue;
        }
        if (facts.controlBytes == 0) {
            facts.firstControlLine = line;
            facts.firstControlByte = byte;
        }
        ++facts.controlBytes;
        facts.tabs += byte == tab ? 1u : 0u;
        oddControls += isTextControl(byte) ? 0u : 1u;
    }
    // Scrambling shifts the bytes of a text by a constant, which puts a share
    // of them among the control codes and moves the line feeds away; a text
    // holds almost none of these, or one a line at most (a DOS help file may
    // mark its lines with one).
    facts.looksGarbled =
        plain.size() >= 32 && oddControls * 100 > plain.size() && oddControls > line;
    if (!plain.empty() && plain.back() != text::lineFeed) {
        facts.unterminatedLine = line;
        if (columns > reachableColumns) {
            if (facts.longLines.size() < keptLineNumbers) {
                facts.longLines.push_back(line);
            }
            ++facts.longLineCount;
        }
    }
    facts.lines = line - (facts.unterminatedLine == 0 ? 1u : 0u);
}

} // namespace

// "09h, a tab": the control bytes texts often hold are named.
std::string controlName(uint8_t byte) {
    switch (byte) {
    case tab:
        return byteName(byte) + ", a tab";
    case text::carriageReturn:
        return byteName(byte) + ", a carriage return";
    case formFeed:
        return byteName(byte) + ", a form feed";
    case escape:
        return byteName(byte) + ", an Esc";
    case endOfFileMark:
        return byteName(byte) + ", an end-of-file mark";
    default:
        return byteName(byte);
    }
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return withThousands(count) + " " + (count == 1 ? one : many);
}

std::string lineList(std::span<const std::size_t> first, std::size_t count) {
    std::string text = count == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < first.size(); ++i) {
        const bool last = i + 1 == first.size() && count == first.size();
        text += i == 0 ? "" : last ? " and " : ", ";
        text += withThousands(first[i]);
    }
    if (count > first.size()) {
        text += " and " + withThousands(count - first.size()) + " more";
    }
    return text;
}

TextFacts inspectText(std::span<const uint8_t> plain, std::span<const uint8_t> file, uint16_t key) {
    TextFacts facts;
    facts.bytes = plain.size();
    facts.bytesBeyondReadLimit =
        plain.size() > text::maxTextBytes ? plain.size() - text::maxTextBytes : 0;
    facts.loaded = loadAsReader(file, key);
    countUtf8(plain, facts);
    countLines(plain, facts);
    facts.likelyEncoding = wideEncoding(plain);
    if (facts.looksWide()) {
        facts.looksGarbled = false; // its 00h bytes are halves of characters
        return facts;
    }
    if (facts.otherHighBytes > 0) {
        facts.likelyEncoding = detectEncoding(plain);
        facts.codePage437Score = readingScore(plain, "cp437");
    }
    facts.looksGarbled = facts.looksGarbled || looksScrambled(plain);
    return facts;
}

std::vector<std::string> readingWarnings(const TextFacts& facts, bool fromUtf8) {
    std::vector<std::string> warnings;
    if (facts.longLineCount > 0) {
        warnings.push_back(lineList(facts.longLines, facts.longLineCount) +
                           (facts.longLineCount == 1 ? " is" : " are") + " longer than " +
                           std::to_string(reachableColumns) +
                           " columns; the reader shows 72 columns and 76 more by shifting, and "
                           "never the rest");
    }
    if (facts.bytesBeyondReadLimit > 0 && facts.loaded.shown) {
        const std::size_t firstHidden = facts.loaded.lineCount + 1u;
        warnings.push_back(
            "the reader's view ends with line " + withThousands(facts.loaded.lineCount) + " of " +
            withThousands(facts.lines) + "; " +
            (firstHidden == facts.lines
                 ? "line " + withThousands(firstHidden)
                 : "lines " + withThousands(firstHidden) + " to " + withThousands(facts.lines)) +
            " will not show");
    }
    if (facts.controlBytes > 0) {
        warnings.push_back(plural(facts.controlBytes, "control byte", "control bytes") +
                           " (the first, " + controlName(facts.firstControlByte) + ", on line " +
                           withThousands(facts.firstControlLine) +
                           ") will not show in the window, which drops every byte below 20h; "
                           "the printer gets them");
    }
    if (!fromUtf8 && facts.looksLikeUtf8()) {
        warnings.emplace_back("it looks like UTF-8, which was taken byte for byte: the reader "
                              "shows each character of two or more bytes as as many other "
                              "glyphs (leave out --from cp437 and --raw to convert it)");
    }
    return warnings;
}

} // namespace config_tool
