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
#include "config_tool/text_facts.h"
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

SourceCoding parseCoding(std::string_view option, std::string_view value) {
    const std::string name = lowerCase(value);
    if (name == "utf-8" || name == "utf8") {
        return SourceCoding::Utf8;
    }
    if (name == "cp437" || name == "437") {
        return SourceCoding::Cp437;
    }
    throw UsageError(std::string(option) + " takes utf-8 or cp437, not '" +
                     escapeBytes(bytesOf(value)) + "'");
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

uint8_t parseReplacement(const std::string& value) {
    const std::vector<uint8_t> bytes =
        about("--replace", [&] { return parseByteText(value, true); });
    if (bytes.size() != 1) {
        throw UsageError("--replace takes one character, not '" + escapeBytes(bytesOf(value)) +
                         "'");
    }
    if (bytes[0] < 0x20) {
        throw Failure("--replace: byte " + byteName(bytes[0]) +
                      " is a control code the reader's window does not show");
    }
    return bytes[0];
}

struct TextJob {
    bool raw = false;
    PrepareOptions options;
};

TextJob parseTextJob(const ParsedArguments& arguments) {
    TextJob job;
    job.raw = arguments.has("--raw");
    if (const std::string* from = arguments.find("--from")) {
        job.options.from = parseCoding("--from", *from);
        if (job.raw && job.options.from == SourceCoding::Utf8) {
            throw UsageError("--raw takes the bytes as they are, so it does not go with "
                             "--from utf-8");
        }
    }
    if (job.raw) {
        job.options.from = SourceCoding::Cp437;
    }
    if (const std::string* size = arguments.find("--tab-size")) {
        if (job.raw) {
            throw UsageError("--raw leaves tabs as they are, so it does not go with --tab-size");
        }
        job.options.tabSize = parseTabSize(*size);
    }
    if (const std::string* replacement = arguments.find("--replace")) {
        if (job.options.from != SourceCoding::Utf8) {
            throw UsageError("--replace is for UTF-8 texts; in code page 437 every byte is a "
                             "character");
        }
        job.options.replacement = parseReplacement(*replacement);
    }
    return job;
}

std::string positionText(const std::string& file, const TextPosition& at) {
    return shownText(file) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

std::string replacementName(uint8_t byte) {
    if (byte > 0x20 && byte < 0x7F && byte != '\'') {
        return std::string("'") + static_cast<char>(byte) + "'";
    }
    return "code page 437 byte " + byteName(byte);
}

// Says where the unshowable characters are. Without a replacement that ends
// the job: a Failure, so that nothing is written.
void reportUnshowable(const PreparedText& prepared, const TextJob& job, const std::string& in,
                      std::ostream& err) {
    if (prepared.unshowableCount == 0) {
        return;
    }
    const bool replaced = job.options.replacement.has_value();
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
    const bool malformed = std::any_of(prepared.unshowable.begin(), prepared.unshowable.end(),
                                       [](const Unshowable& c) { return c.malformed; });
    throw Failure(shownText(in) + ": " + what +
                  " that the reader can't show; nothing written (--replace C puts C in " +
                  (count == 1 ? "its" : "their") + " place" +
                  (malformed ? "; a text in code page 437 takes --from cp437" : "") + ")");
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
    TargetFile output = about(out, [&] { return TargetFile(out, true); });
    about(out, [&] { refuseProgramOutput(arguments, output); });
    const std::vector<uint8_t> input =
        about(in, [&] { return readWholeFile(in, largestFile, textTooLarge); });
    std::vector<uint8_t> plain;
    if (job.raw) {
        plain = input;
    } else {
        PreparedText prepared = prepareText(input, job.options);
        reportUnshowable(prepared, job, in, err);
        plain = std::move(prepared.bytes);
    }
    const std::vector<uint8_t> scrambled = scrambleText(plain, key);
    const TextFacts facts = inspectText(plain, scrambled, key);
    verifyLoad(facts, plain);
    printWarnings(err, in, textWarnings(plain));
    printWarnings(err, in,
                  readingWarnings(facts, !job.raw && job.options.from == SourceCoding::Utf8));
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
    const SourceCoding coding = to != nullptr ? parseCoding("--to", *to) : SourceCoding::Cp437;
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
