// Each command reads its input whole, does all its work and all its checks in
// memory, and only then replaces its output, which it locked before starting:
// a text that can't be shown leaves no output file and an old one untouched.
// What is written is loaded back through the reader's own loader first.
#include "config_tool/text_commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/code_page.h"
#include "config_tool/commands.h"
#include "config_tool/field_values.h"
#include "config_tool/file_access.h"
#include "config_tool/scrambling.h"
#include "config_tool/text_encoding.h"
#include "config_tool/text_facts.h"
#include "config_tool/text_layout.h"
#include "config_tool/text_preparation.h"
#include "config_tool/tool_errors.h"
#include "core/text/text_buffer.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

constexpr std::string_view toolName = "reader-config";

// An argument's bytes, for messages that show it: escapeBytes keeps control
// bytes in it from reaching the terminal.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// --from and --to: utf-8 and cp437 are the tool's own; --from takes any other
// encoding the system's iconv converts from (the text is made UTF-8 first).
struct Coding {
    SourceCoding coding = SourceCoding::Utf8;
    std::string iconvName; // empty for the tool's own
};

Coding parseCoding(std::string_view option, std::string_view value, bool anyEncoding) {
    const std::string name = lowerCase(value);
    if (name == "utf-8" || name == "utf8") {
        return {SourceCoding::Utf8, ""};
    }
    if (name == "cp437" || name == "437" || name == "ibm437") {
        return {SourceCoding::Cp437, ""};
    }
    if (anyEncoding && !name.empty() && iconvKnows(std::string(value))) {
        return {SourceCoding::Utf8, std::string(value)};
    }
    throw UsageError(std::string(option) + " takes " +
                     (anyEncoding ? "utf-8, cp437 or an encoding iconv knows (iconv -l lists them)"
                                  : "utf-8 or cp437") +
                     ", not '" + escapeBytes(bytesOf(value)) + "'");
}

unsigned parseTabSize(const std::string& value) {
    const auto number = parseNumber(value);
    if (!number) {
        throw UsageError("--tab-size: '" + escapeBytes(bytesOf(value)) + "' is not a number");
    }
    if (*number < 1 || *number > largestTabSize) {
        throw Failure("--tab-size: " + escapeBytes(bytesOf(value)) + " is not 1-" +
                      std::to_string(largestTabSize));
    }
    return static_cast<unsigned>(*number);
}

// Any number of characters, each a code page 437 byte the window shows; none
// leaves the characters out.
std::vector<uint8_t> parseReplacement(const std::string& value) {
    const std::vector<uint8_t> bytes =
        about("--replace", [&] { return parseByteText(value, true); });
    for (const uint8_t byte : bytes) {
        if (byte < 0x20) {
            throw Failure("--replace: byte " + byteName(byte) +
                          " is a control code the reader's window does not show");
        }
    }
    return bytes;
}

struct TextJob {
    bool raw = false;
    std::string iconvName; // the source's encoding, converted to UTF-8 first
    PrepareOptions options;
};

TextJob parseTextJob(const ParsedArguments& arguments) {
    TextJob job;
    job.raw = arguments.has("--raw");
    job.options.strict = arguments.has("--strict");
    if (const std::string* from = arguments.find("--from")) {
        const Coding coding = parseCoding("--from", *from, true);
        job.options.from = coding.coding;
        job.iconvName = coding.iconvName;
        if (job.raw && job.options.from == SourceCoding::Utf8) {
            throw UsageError("--raw takes the bytes as they are, so it goes with no --from but "
                             "cp437");
        }
    }
    if (job.raw) {
        job.options.from = SourceCoding::Cp437;
        if (job.options.strict) {
            throw UsageError("--raw folds nothing, so it does not go with --strict");
        }
    }
    if (const std::string* size = arguments.find("--tab-size")) {
        if (job.raw) {
            throw UsageError("--raw leaves tabs as they are, so it does not go with --tab-size");
        }
        job.options.tabSize = parseTabSize(*size);
    }
    if (const std::string* replacement = arguments.find("--replace")) {
        if (job.options.from != SourceCoding::Utf8) {
            throw UsageError("--replace is for texts that are not code page 437; in code page "
                             "437 every byte is a character");
        }
        job.options.replacement = parseReplacement(*replacement);
    }
    return job;
}

std::string positionText(const std::string& file, const TextPosition& at) {
    return shownText(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string replacementName(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return "nothing";
    }
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) {
        return byte > 0x20 && byte < 0x7F && byte != '\'';
    });
    return plain ? "'" + std::string(bytes.begin(), bytes.end()) + "'"
                 : "'" + escapeBytes(bytes) + "'";
}

// One warning line for each character folded, with its first place and count.
void reportFolds(const PreparedText& prepared, const std::string& in, std::ostream& err) {
    for (const FoldedCharacter& folded : prepared.folded) {
        err << toolName << ": warning: " << positionText(in, folded.first) << ": "
            << foldText(folded) << '\n';
    }
}

// What a source that is not UTF-8 most likely is, for the refusal: the
// --from to give, or, for bytes among a text that is UTF-8 otherwise (a
// change log with one old entry in Latin-1, say), that they are to be mended.
std::string encodingHint(std::span<const uint8_t> source) {
    std::size_t characters = 0;
    std::size_t malformed = 0;
    for (std::size_t at = 0; at < source.size();) {
        const Utf8Step step = decodeUtf8(source, at);
        characters += step.valid && step.length > 1 ? 1u : 0u;
        malformed += step.valid ? 0u : 1u;
        at += step.length;
    }
    const LikelyEncoding likely = guessEncoding(source);
    if (characters > malformed) {
        return "; it is UTF-8 but for bytes that look like " + encodingName(likely) +
               ": mend them, or replace them";
    }
    return "; it is not UTF-8 and looks like " + encodingName(likely) + ": try --from " +
           fromOption(likely);
}

// A text taken as code page 437 whose bytes look like Latin-1 or CP1252: its
// letters show as other glyphs (e-acute as a Theta), so it is said.
std::vector<std::string> codePageWarnings(std::span<const uint8_t> source) {
    const bool highBytes =
        std::any_of(source.begin(), source.end(), [](uint8_t byte) { return byte >= 0x80; });
    const LikelyEncoding likely = guessEncoding(source);
    if (!highBytes || likely == LikelyEncoding::Cp437) {
        return {};
    }
    return {"it looks like " + encodingName(likely) +
            ", which was taken as code page 437: its letters from 80h show as other glyphs "
            "(--from " +
            fromOption(likely) + " converts it)"};
}

// Says where the unshowable characters are. Without a replacement that ends
// the job: a Failure, so that nothing is written.
void reportUnshowable(const PreparedText& prepared, const TextJob& job, const std::string& in,
                      std::span<const uint8_t> source, std::ostream& err) {
    if (prepared.unshowableCount == 0) {
        return;
    }
    const bool replaced = job.options.replacement.has_value();
    const bool malformed = std::any_of(prepared.unshowable.begin(), prepared.unshowable.end(),
                                       [](const Unshowable& c) { return c.malformed; });
    for (const Unshowable& character : prepared.unshowable) {
        err << toolName << ": " << (replaced ? "warning: " : "") << positionText(in, character.at)
            << ": " << character.what << (replaced ? "; replaced" : "") << '\n';
    }
    const std::size_t count = prepared.unshowableCount;
    const std::string what = plural(count, "character", "characters");
    if (count > prepared.unshowable.size()) {
        err << toolName << ": " << (replaced ? "warning: " : "") << shownText(in) << ": and "
            << withThousands(count - prepared.unshowable.size()) << " more\n";
    }
    if (replaced) {
        printWarnings(err, in,
                      {what + " replaced by " + replacementName(*job.options.replacement)});
        return;
    }
    std::string hint;
    if (malformed && job.iconvName.empty()) {
        hint = encodingHint(source);
    }
    throw Failure(shownText(in) + ": " + what + " that the reader can't show; nothing written (" +
                  (job.options.strict ? "leave out --strict to fold what has a plain form; " : "") +
                  "--replace TEXT puts TEXT in " + (count == 1 ? "its" : "their") + " place" +
                  hint + ")");
}

// The loader, given the output with the key, must hold exactly the text up to
// its last line feed among the bytes it reads; otherwise nothing is written.
void verifyLoad(const TextFacts& facts, std::span<const uint8_t> plain) {
    const auto read = plain.first(std::min<std::size_t>(plain.size(), text::maxTextBytes));
    const auto lastLineFeed = std::find(read.rbegin(), read.rend(), text::lineFeed);
    const auto end = static_cast<std::size_t>(read.rend() - lastLineFeed);
    const bool agrees = facts.loaded.shown ? facts.loaded.text.size() == end &&
                                                 std::equal(facts.loaded.text.begin(),
                                                            facts.loaded.text.end(), plain.begin())
                                           : end == 0;
    if (!agrees) {
        throw Failure("the reader's loader does not give back the text that was made; nothing "
                      "written (a fault of reader-config, please report it)");
    }
}

// A text written over a reader program would lose the configured copy: IN and
// OUT swapped, or the copy's name given for the text's. --force allows it.
void refuseProgramOutput(const ParsedArguments& arguments, const TargetFile& output) {
    if (!output.exists() || arguments.has("--force")) {
        return;
    }
    try {
        locateBlock(output.read(largestFile, textTooLarge));
    } catch (const Failure&) {
        return; // no block, or larger than any program: not a reader
    }
    throw Failure("it is a reader program (it carries a configuration block), left as it was; "
                  "give the text's own name, or --force to replace the program with the text");
}

// Prepares (unless raw) and scrambles IN into OUT with `key`.
void writeReaderText(const ParsedArguments& arguments, std::ostream& err, uint16_t key) {
    const TextJob job = parseTextJob(arguments);
    requireOperands(arguments, 2, "IN OUT");
    const std::string& in = arguments.operands[0];
    const std::string& out = arguments.operands[1];
    const LayoutJob layout = parseLayoutJob(arguments, in, job.raw);
    TargetFile output = about(out, [&] { return TargetFile(out, true); });
    about(out, [&] { refuseProgramOutput(arguments, output); });
    const std::vector<uint8_t> input =
        about(in, [&] { return readWholeFile(in, largestFile, textTooLarge); });
    std::vector<uint8_t> plain;
    if (job.raw) {
        plain = input;
    } else {
        const std::vector<uint8_t> source =
            job.iconvName.empty() ? input : convertToUtf8(input, job.iconvName, in);
        PreparedText prepared = prepareText(source, job.options);
        reportFolds(prepared, in, err);
        reportUnshowable(prepared, job, in, input, err);
        // The messages above place characters in the source as it was
        // given; the text that is written is the laid-out one.
        const LaidOutText laidOut = layOutText(source, layout, job.options);
        if (laidOut.changed) {
            prepared = prepareText(laidOut.bytes, job.options);
        }
        printWarnings(err, in, layoutWarnings(laidOut, layout));
        plain = std::move(prepared.bytes);
    }
    const std::vector<uint8_t> scrambled = scrambleText(plain, key);
    const TextFacts facts = inspectText(plain, scrambled, key);
    verifyLoad(facts, plain);
    printWarnings(err, in, textWarnings(plain));
    printWarnings(err, in,
                  readingWarnings(facts, !job.raw && job.options.from == SourceCoding::Utf8));
    if (job.options.from == SourceCoding::Cp437) {
        printWarnings(err, in, codePageWarnings(input));
    }
    printWarnings(err, out, about(out, [&] { return output.replace(scrambled); }));
}

} // namespace

const std::string textTooLarge = "more than the 64 MiB of text the tool takes (the reader itself "
                                 "reads only the first 65,535 bytes)";

uint16_t parseKey(const ParsedArguments& arguments, bool required) {
    const std::string* value = arguments.find("--key");
    if (value == nullptr) {
        if (required) {
            throw UsageError("--key is required");
        }
        return 0;
    }
    const auto bytes =
        about("--key", [&] { return encodeField(*findField("scrambleKey"), *value); });
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

int runPrepare(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    writeReaderText(arguments, err, 0);
    return exitSuccess;
}

int runScramble(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    writeReaderText(arguments, err, parseKey(arguments, true));
    return exitSuccess;
}

int runDescramble(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    const uint16_t key = parseKey(arguments, true);
    const std::string* to = arguments.find("--to");
    const SourceCoding coding =
        to != nullptr ? parseCoding("--to", *to, false).coding : SourceCoding::Cp437;
    requireOperands(arguments, 2, "IN OUT");
    const std::string& in = arguments.operands[0];
    const std::string& out = arguments.operands[1];
    TargetFile output = about(out, [&] { return TargetFile(out, true); });
    about(out, [&] { refuseProgramOutput(arguments, output); });
    const std::vector<uint8_t> input =
        about(in, [&] { return readWholeFile(in, largestFile, textTooLarge); });
    const std::vector<uint8_t> plain = descrambleText(input, key);
    if (inspectText(plain, input, key).looksGarbled) {
        printWarnings(err, in,
                      {"the result does not look like a text; was it scrambled with another "
                       "key? (reader-config show COPY shows a copy's key)"});
    }
    const std::vector<uint8_t> result =
        coding == SourceCoding::Utf8 ? preparedToUtf8(plain) : plain;
    printWarnings(err, out, about(out, [&] { return output.replace(result); }));
    return exitSuccess;
}

} // namespace config_tool
