// Text preparation on any bytes, as the reader runs it on a FILE it is given
// and reader-config on a whole file: the options, the size of the source's
// pieces and of the output buffer come from the input, the rest is the source.
// The plain layout runs on the same source, at a width from the input: it
// changes only white space, and no line it makes passes the reach.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "preparation/plain_layout.h"
#include "preparation/preparer.h"

namespace {

constexpr uint8_t replacement[] = {'[', '?', ']'};

struct Run {
    std::vector<uint8_t> bytes;
    std::size_t told = 0;
};

void count(void* context, const preparation::Event& event) {
    fuzz::require(event.at.line >= 1 && event.at.column >= 1, "a place from line 1, column 1");
    ++static_cast<Run*>(context)->told;
}

// Prepares `source` in pieces of `piece` bytes into a buffer of `room`,
// emptied each time it fills, as the reader's reads do.
Run prepare(const std::vector<uint8_t>& source, const preparation::Options& options,
            std::size_t piece, std::size_t room) {
    Run run;
    preparation::Preparer preparer(options, count, &run);
    std::vector<uint8_t> buffer(room);
    std::vector<uint8_t> waiting;
    std::size_t next = 0;
    for (std::size_t rounds = 0;; ++rounds) {
        fuzz::require(rounds <= 4 * source.size() + 16, "the preparation goes on");
        const std::size_t end = next + piece < source.size() ? next + piece : source.size();
        waiting.insert(waiting.end(), source.begin() + static_cast<std::ptrdiff_t>(next),
                       source.begin() + static_cast<std::ptrdiff_t>(end));
        next = end;
        const bool ends = next == source.size();
        preparation::OutputBuffer out{buffer.data(), buffer.size()};
        const std::size_t taken = preparer.prepare(waiting.data(), waiting.size(), ends, out);
        fuzz::require(taken <= waiting.size(), "no more taken than given");
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken));
        fuzz::require(out.size <= out.capacity, "the output stays in its buffer");
        bool finished = false;
        if (ends && waiting.empty() && !out.full) {
            finished = preparer.finish(out);
        }
        run.bytes.insert(run.bytes.end(), buffer.begin(),
                         buffer.begin() + static_cast<std::ptrdiff_t>(out.size));
        if (finished) {
            return run;
        }
    }
}

std::vector<uint8_t> nonBlank(const uint8_t* bytes, std::size_t size) {
    std::vector<uint8_t> kept;
    for (std::size_t at = 0; at < size; ++at) {
        const uint8_t byte = bytes[at];
        if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n') {
            kept.push_back(byte);
        }
    }
    return kept;
}

void checkLayout(const std::vector<uint8_t>& source, const preparation::Options& prepared,
                 uint16_t width) {
    preparation::LayoutOptions options;
    options.from = prepared.from;
    options.tabSize = prepared.tabSize;
    options.width = width;
    std::vector<uint8_t> buffer(2 * source.size() + 64);
    preparation::OutputBuffer out{buffer.data(), buffer.size()};
    preparation::LayoutReport report;
    if (!preparation::layOutPlain(source.data(), source.size(), options, out, report)) {
        // Deep indentation repeated on many lines: again with room enough.
        buffer.resize(64 * source.size() + 64);
        out = preparation::OutputBuffer{buffer.data(), buffer.size()};
        fuzz::require(preparation::layOutPlain(source.data(), source.size(), options, out, report),
                      "the layout fits a buffer of 64 times the source");
    }
    fuzz::require(out.size <= out.capacity, "the layout stays in its buffer");
    fuzz::require(nonBlank(out.bytes, out.size) == nonBlank(source.data(), source.size()),
                  "the layout changes only white space");
    for (std::size_t at = 0; at < out.size;) {
        std::size_t end = at;
        while (end < out.size && out.bytes[end] != '\n' && out.bytes[end] != '\r') {
            ++end;
        }
        const std::size_t columns = preparation::columnsOfText(options, {out.bytes + at, end - at});
        fuzz::require(columns <= options.reach, "no laid-out line passes the reach");
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputBytes input(data, size);
    const uint8_t choice = input.byte();
    preparation::Options options;
    options.from = (choice & 1) != 0 ? preparation::Coding::Cp437 : preparation::Coding::Utf8;
    options.strict = (choice & 2) != 0;
    options.replace = (choice & 4) != 0;
    options.replacement = replacement;
    options.replacementLength = sizeof replacement;
    options.tabSize = static_cast<uint8_t>(1 + ((choice >> 3) & 7));
    const std::size_t piece = 1 + input.byte();
    // The room holds the longest a character becomes: a tab, a fold.
    const std::size_t room = 16 + input.byte();
    const auto width = static_cast<uint16_t>(20 + input.byte() % 55);
    const std::vector<uint8_t> source = input.rest(1 << 16);
    checkLayout(source, options, width);

    const Run whole = prepare(source, options, source.size() + 1, 4 * source.size() + 64);
    const Run split = prepare(source, options, piece, room);
    fuzz::require(whole.bytes == split.bytes, "pieces and a small buffer change no byte");
    fuzz::require(whole.told == split.told, "pieces and a small buffer change what is told");

    const std::vector<uint8_t>& made = whole.bytes;
    for (std::size_t at = 0; at < made.size(); ++at) {
        const uint8_t byte = made[at];
        fuzz::require(byte != '\t', "no tab left");
        if (byte == '\r') {
            fuzz::require(at + 1 < made.size() && made[at + 1] == '\n', "CR only before LF");
        }
        if (byte == '\n') {
            fuzz::require(at > 0 && made[at - 1] == '\r', "LF only after CR");
        }
        const bool glyphsFolded = options.from == preparation::Coding::Cp437 && !options.strict;
        if (glyphsFolded && byte != 0 && byte < 0x20) {
            fuzz::require(byte == '\r' || byte == '\n' || byte == 0x0C,
                          "from code page 437 no glyph below 20h left");
        }
    }
    const bool lastLineOpen = !made.empty() && made.back() != '\n';
    fuzz::require(!lastLineOpen, "the last line ends in CR LF");
    return 0;
}
