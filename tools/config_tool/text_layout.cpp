// The layout writes into a buffer of a fixed size; one that turns out too
// small (deep indentation repeated on many more lines) is made larger and the
// layout run again.
#include "config_tool/text_layout.h"

#include <algorithm>
#include <cctype>

#include "config_tool/field_values.h"
#include "config_tool/text_facts.h"
#include "config_tool/tool_errors.h"
#include "markdown/markdown_layout.h"
#include "preparation/plain_layout.h"

namespace config_tool {
namespace {

// Lines past this many are only counted: 13 broken lines give ten warnings and "and 3 more lines
// broken".
constexpr std::size_t listedBrokenLines = 10;

// A value that is no number is a UsageError, a number out of range a Failure. The range is checked
// on the parsed number, before the cast to unsigned could cut it down.
unsigned parseWidth(const std::string& value) {
    const auto number = parseNumber(value);
    if (!number) {
        throw UsageError(
            "--width: '" +
            escapeBytes({reinterpret_cast<const uint8_t*>(value.data()), value.size()}) +
            "' is not a number");
    }
    if (*number < narrowestWidth || *number > preparation::windowWidth) {
        throw Failure("--width: " + value + " is not " + std::to_string(narrowestWidth) + "-" +
                      std::to_string(preparation::windowWidth) + ", the columns of the window");
    }
    return static_cast<unsigned>(*number);
}

preparation::LayoutOptions sharedOptions(const LayoutJob& job, const PrepareOptions& options) {
    preparation::LayoutOptions shared;
    shared.from =
        options.from == SourceCoding::Utf8 ? preparation::Coding::Utf8 : preparation::Coding::Cp437;
    shared.width = static_cast<uint16_t>(job.width);
    shared.tabSize = static_cast<uint8_t>(options.tabSize);
    return shared;
}

// The layout calls this through a plain function pointer, so the LaidOutText to fill comes back as
// `context`; layOutText passes its own result there.
void noteBroken(void* context, std::size_t line, std::size_t columns) {
    static_cast<LaidOutText*>(context)->broken.push_back({line, columns});
}

} // namespace

bool isMarkdownName(std::string_view name) {
    // Pointer and length go on together, since a string_view need not end in a zero byte.
    return markdown::isMarkdownName(name.data(), name.size());
}

// Contradictions are looked for before any value is read, so --no-wrap with a malformed --width is
// told of the contradiction and not of the number. --raw and --no-wrap may stand together, as both
// end in LayoutKind::None.
LayoutJob parseLayoutJob(const ParsedArguments& arguments, const std::string& in, bool raw) {
    const bool noWrap = arguments.has("--no-wrap");
    const bool markdown = arguments.has("--markdown");
    const bool plain = arguments.has("--plain");
    if (markdown && plain) {
        throw UsageError("--markdown and --plain contradict each other; give one");
    }
    if (noWrap && (markdown || plain || arguments.has("--width"))) {
        throw UsageError("--no-wrap leaves the text as it stands, so it goes with no --markdown, "
                         "--plain or --width");
    }
    if (raw && (markdown || plain || arguments.has("--width"))) {
        throw UsageError("--raw takes the bytes as they are, so it goes with no --markdown, "
                         "--plain or --width");
    }
    LayoutJob job;
    if (raw || noWrap) {
        job.kind = LayoutKind::None;
        // The width keeps its default here; layOutText does not use it for this kind.
        return job;
    }
    if (const std::string* width = arguments.find("--width")) {
        job.width = parseWidth(*width);
    }
    // An option outweighs the name: notes.md with --plain is laid out as plain text, notes.txt
    // with --markdown as Markdown. Without either the name decides.
    job.kind =
        markdown || (!plain && isMarkdownName(in)) ? LayoutKind::Markdown : LayoutKind::Plain;
    return job;
}

LaidOutText layOutText(std::span<const uint8_t> source, const LayoutJob& job,
                       const PrepareOptions& options) {
    LaidOutText result;
    // The bytes are copied as they are and `changed` stays false.
    if (job.kind == LayoutKind::None) {
        result.bytes.assign(source.begin(), source.end());
        return result;
    }
    const preparation::LayoutOptions shared = sharedOptions(job, options);
    // A first guess that the loop doubles until the layout fits: 1000 source bytes start with
    // 6096, then 12192. The fixed part keeps the size above zero for an empty source, where
    // doubling would otherwise never help.
    std::vector<uint8_t> buffer(source.size() * 2 + 4096);
    while (true) {
        // A round that ran out of room may already have noted broken lines through noteBroken.
        // Without this they would be listed again by the next round, which starts from the
        // beginning of the source.
        result.broken.clear();
        preparation::OutputBuffer out{buffer.data(), buffer.size()};
        preparation::LayoutReport report;
        // Markdown is UTF-8: a code page 437 text is laid out as plain text.
        const bool markdown =
            job.kind == LayoutKind::Markdown && shared.from == preparation::Coding::Utf8;
        // Only the plain layout gets noteBroken, so for Markdown `broken` stays empty and the
        // report's count is all there is.
        const bool done =
            markdown ? markdown::layOutMarkdown(source.data(), source.size(), shared, out, report)
                     : preparation::layOutPlain(source.data(), source.size(), shared, out, report,
                                                &noteBroken, &result);
        // Nothing is taken over from a round that did not fit, neither bytes nor report; only the
        // first out.size bytes of the buffer belong to the text.
        if (done) {
            result.bytes.assign(buffer.begin(),
                                buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
            result.wrappedLines = report.wrappedLines;
            // Records the layout that was used, not the one asked for: a Markdown job on code page
            // 437 text gives false here, and layoutWarnings then words it as plain text.
            result.markdown = markdown;
            result.brokenCount = report.brokenLines;
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // With both ends given, std::equal also finds texts of different lengths unequal, so a text
    // that only grew at its end counts as changed.
    result.changed =
        !std::equal(result.bytes.begin(), result.bytes.end(), source.begin(), source.end());
    return result;
}

// `job` must be the one `laidOut` was made with, since the width in the messages is taken from it.
std::vector<std::string> layoutWarnings(const LaidOutText& laidOut, const LayoutJob& job) {
    std::vector<std::string> warnings;
    if (laidOut.markdown) {
        warnings.push_back("laid out as Markdown for " + std::to_string(job.width) +
                           " columns, links listed at the end (--plain takes it as plain text, "
                           "--no-wrap as it stands)");
        // Markdown gets one line with the total, and the list further down adds nothing because
        // `broken` is empty.
        if (laidOut.brokenCount > 0) {
            warnings.push_back(plural(laidOut.brokenCount, "line", "lines") + " broken at " +
                               std::to_string(preparation::shiftReach) +
                               ", the widest the reader can reach");
        }
    } else if (laidOut.wrappedLines > 0) {
        warnings.push_back(plural(laidOut.wrappedLines, "line", "lines") + " wider than " +
                           std::to_string(job.width) +
                           " columns wrapped again with their paragraphs (--no-wrap leaves the "
                           "text as it stands)");
    }
    // Plain texts name each broken line by its number in the source, up to the limit.
    for (std::size_t i = 0; i < laidOut.broken.size() && i < listedBrokenLines; ++i) {
        const BrokenLine& line = laidOut.broken[i];
        warnings.push_back("line " + std::to_string(line.line) + " of " +
                           std::to_string(line.columns) + " columns broken at " +
                           std::to_string(preparation::shiftReach) +
                           ", the widest the reader can reach");
    }
    if (laidOut.broken.size() > listedBrokenLines) {
        warnings.push_back("and " + std::to_string(laidOut.broken.size() - listedBrokenLines) +
                           " more lines broken");
    }
    return warnings;
}

} // namespace config_tool
