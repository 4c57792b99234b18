// The layout of a text for the reader's window, as prepare and scramble do it
// before the folds: a Markdown text (IN named *.md or *.markdown, or
// --markdown) through the Markdown layout, any other text through the plain
// one, which wraps again only the paragraphs wider than the window.
// --no-wrap leaves the text as it stands, --plain takes a *.md as plain
// text, --width N lays out for a narrower window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config_tool/command_line.h"
#include "config_tool/text_preparation.h"
#include "preparation/line_builder.h"

namespace config_tool {

enum class LayoutKind : uint8_t { None, Plain, Markdown };

inline constexpr unsigned narrowestWidth = 20;

struct LayoutJob {
    LayoutKind kind = LayoutKind::Plain;
    unsigned width = preparation::windowWidth;
};

// Whether a file's name says it holds Markdown: *.md or *.markdown, in any case.
bool isMarkdownName(std::string_view name);

// The layout `arguments` ask for, IN being `in`; none for a raw text. Throws
// UsageError for options that contradict each other.
LayoutJob parseLayoutJob(const ParsedArguments& arguments, const std::string& in, bool raw);

// A line of the source broken at the reach of the sideways shift.
struct BrokenLine {
    std::size_t line = 0;
    std::size_t columns = 0;
};

struct LaidOutText {
    std::vector<uint8_t> bytes;
    bool changed = false;  // bytes differ from the source
    bool markdown = false; // laid out as Markdown
    std::size_t wrappedLines = 0;
    std::vector<BrokenLine> broken; // plain texts: each line broken
    std::size_t brokenCount = 0;
};

// Lays out `source` (UTF-8, or code page 437 bytes) as `job` says.
LaidOutText layOutText(std::span<const uint8_t> source, const LayoutJob& job,
                       const PrepareOptions& options);

// The warning lines of a layout, after "FILE: ".
std::vector<std::string> layoutWarnings(const LaidOutText& laidOut, const LayoutJob& job);

} // namespace config_tool
