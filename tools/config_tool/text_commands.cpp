// Each command reads its input whole, does all its work and all its checks in
// memory, and only then replaces its output, which it locked before starting:
// a text that can't be shown leaves no output file and an old one untouched.
// What is written is loaded back through the reader's own loader first.
#include "config_tool/text_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "config_tool/block_locator.h"
#include "config_tool/code_page.h"
#include "config_tool/commands.h"
#include "config_tool/encoding_detection.h"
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

// Turns parsed arguments into one conversion of IN to OUT. runPrepare and runScramble share
// writeReaderText and differ in the key they hand it: 0, or the one given. There the bytes pass
// through prepareText or stay raw, then go through scrambleText, inspectText and verifyLoad before
// the output is replaced. runDescramble goes the other way, from descrambleText to an optional
// UTF-8 conversion. Bad arguments and texts that can't be shown leave as UsageError or Failure,
// while warnings go to err and keep the exit status at success.
constexpr std::string_view toolName = "reader-config";

// An argument's bytes, for messages that show it: escapeBytes keeps control
// bytes in it from reaching the terminal.
std::span<const uint8_t> bytesOf(std::string_view text) {
    // The span borrows the bytes of `text`, so it must not outlive them.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes from 80h are where char is signed.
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
    // Both ends are allowed. Zero must not pass, since Preparer finds tab stops with a remainder
    // by this size and would divide by zero.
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

// What stands for a character nothing folds when no --replace is given: the
// job goes on, with a warning for each such character.
constexpr uint8_t defaultReplacement = '?';

struct TextJob {
    bool raw = false;
    std::string iconvName; // the source's encoding, converted to UTF-8 first
    PrepareOptions options;
    // `?` for what nothing folds, as no --replace and no --strict ask.
    bool defaultReplacement = false;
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
    } else if (!job.options.strict && job.options.from == SourceCoding::Utf8) {
        job.options.replacement = std::vector<uint8_t>{defaultReplacement};
        job.defaultReplacement = true;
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

// Characters of two or more bytes and pieces that are no UTF-8 in `source`.
struct Utf8Count {
    std::size_t characters = 0;
    std::size_t malformed = 0;
};

Utf8Count countUtf8(std::span<const uint8_t> source) {
    Utf8Count count;
    for (std::size_t at = 0; at < source.size();) {
        if (source[at] < 0x80) {
            ++at;
            continue;
        }
        const Utf8Step step = decodeUtf8(source, at);
        count.characters += step.valid ? 1u : 0u;
        count.malformed += step.valid ? 0u : 1u;
        at += step.length;
    }
    return count;
}

// A text that is UTF-8 but for a few bytes (a change log with one old entry
// in Latin-1, say) is no text in another encoding: those bytes are mended.
bool mostlyUtf8(const Utf8Count& count) {
    return count.characters > count.malformed;
}

// What a source that is not UTF-8 most likely is, for the refusal: the
// --from to give, or, for bytes among a text that is UTF-8 otherwise, that
// they are to be mended.
std::string encodingHint(std::span<const uint8_t> source) {
    if (mostlyUtf8(countUtf8(source))) {
        // The bytes are judged alone: each UTF-8 character becomes a letter.
        std::vector<uint8_t> rest;
        for (std::size_t at = 0; at < source.size();) {
            const Utf8Step step = source[at] < 0x80 ? Utf8Step{} : decodeUtf8(source, at);
            const bool character = source[at] >= 0x80 && step.valid;
            rest.push_back(character ? uint8_t{'a'} : source[at]);
            at += character ? step.length : 1;
        }
        return "; it is UTF-8 but for bytes that look like " + detectEncoding(rest).name +
               ": mend them, or replace them";
    }
    const EncodingVerdict likely = detectEncoding(source);
    return "; it is not UTF-8 and looks like " + likely.described() + ": try --from " + likely.from;
}

// The encoding a text without --from is converted from, when it is not UTF-8
// and the bytes leave no doubt: a byte order mark or the 00h bytes of UTF-16
// or UTF-32, or a reading far better than any other. Empty otherwise (the
// preparation then refuses bytes that are no UTF-8, with a hint).
std::optional<EncodingVerdict> certainEncoding(std::span<const uint8_t> input) {
    for (EncodingVerdict verdict : {wideEncoding(input), shiftedEncoding(input)}) {
        if (verdict.sure) {
            return verdict;
        }
    }
    const Utf8Count count = countUtf8(input);
    if (count.malformed == 0 || mostlyUtf8(count)) {
        return std::nullopt;
    }
    EncodingVerdict verdict = detectEncoding(input);
    return verdict.sure ? std::optional<EncodingVerdict>(verdict) : std::nullopt;
}

// Below this share of its characters beyond ASCII reading as letters in
// words (or as punctuation and lines), a text read in the encoding chosen is
// most likely in another one.
constexpr unsigned poorReading = 50;
constexpr unsigned betterReading = 30;

// A text read in the encoding --from chose (or as code page 437) whose
// characters beyond ASCII come out as signs and lines where words have
// letters: the encoding is said to be probably wrong, with the likelier one.
std::vector<std::string> encodingWarnings(std::span<const uint8_t> source, const std::string& from,
                                          const std::string& chosen) {
    const bool highBytes =
        std::any_of(source.begin(), source.end(), [](uint8_t byte) { return byte >= 0x80; });
    if (!highBytes) {
        return {};
    }
    const unsigned score = readingScore(source, from);
    if (score >= poorReading) {
        return {};
    }
    const EncodingVerdict likely = detectEncoding(source);
    if (likely.from == from || likely.confidence < score + betterReading) {
        return {};
    }
    return {"read as " + chosen + ", only " + std::to_string(score) +
            "% of its characters beyond ASCII are letters in words, punctuation or lines: it is "
            "probably " +
            likely.described() + ": --from " + likely.from + " converts it"};
}

// Says where the unshowable characters are. A few characters nothing folds
// become `?`, each told once with its count; bytes that are no UTF-8 (a text
// in another encoding, most likely) or --strict end the job unless --replace
// says what to put in their place: a Failure, so that nothing is written.
void reportUnshowable(const PreparedText& prepared, const TextJob& job, const std::string& in,
                      const std::string& encodingHint, std::ostream& err) {
    if (prepared.unshowableCount == 0) {
        return;
    }
    const bool malformed = prepared.malformedCount > 0;
    if (job.defaultReplacement && !malformed) {
        const std::string shown = replacementName(*job.options.replacement);
        for (const MissingCharacter& missing : prepared.missing) {
            err << toolName << ": warning: " << positionText(in, missing.first) << ": "
                << missingText(missing, shown) << '\n';
        }
        return;
    }
    const bool replaced = job.options.replacement.has_value() && !job.defaultReplacement;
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
        hint = encodingHint;
    }
    throw Failure(shownText(in) + ": " + what + " that the reader can't show; nothing written (" +
                  (job.options.strict ? "leave out --strict to fold what has a plain form; " : "") +
                  "--replace TEXT puts TEXT in " + (count == 1 ? "its" : "their") + " place" +
                  hint + ")");
}

// Gives the whole pages of `done` (a part of a source on the heap that is
// not read again) back to the system, so that a large text is not held
// twice while it is prepared.
void releasePages(std::span<const uint8_t> done) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(done.data());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + done.size()) / page * page;
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
    }
}

// The loader, given the output with the key, must hold exactly the text up to
// its last line feed among the bytes it reads; otherwise nothing is written.
void verifyLoad(const TextFacts& facts, std::span<const uint8_t> plain) {
    const auto read = plain.first(std::min<std::size_t>(plain.size(), text::maxTextBytes));
    const auto lastLineFeed = std::find(read.rbegin(), read.rend(), text::lineFeed);
    // The distance from the found line feed to the reverse end counts the bytes up to and
    // including it. For "ab", CR, LF, "cd" that is 4; with no line feed the search stops at rend
    // and `end` is 0.
    const auto end = static_cast<std::size_t>(read.rend() - lastLineFeed);
    // The sizes are compared first, which keeps std::equal within `plain`. When the loader shows
    // nothing, that is right only for a text without a line feed in the part read.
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
    std::vector<uint8_t> input =
        about(in, [&] { return readWholeFile(in, largestFile, textTooLarge); });
    std::vector<uint8_t> plain;
    std::vector<std::string> warnings;
    if (job.raw) {
        plain = input;
    } else {
        TextJob taken = job;
        const bool asked = arguments.find("--from") != nullptr;
        if (const std::optional<EncodingVerdict> found =
                asked ? std::nullopt : certainEncoding(input)) {
            warnings.push_back("it is not UTF-8 but " + found->described() +
                               ": converted from it (--from " + found->from + " says so)");
            if (found->codePage437()) {
                taken.options.from = SourceCoding::Cp437;
            } else {
                taken.iconvName = found->from;
            }
        }
        if (asked && !taken.iconvName.empty()) {
            warnings = encodingWarnings(input, lowerCase(taken.iconvName), taken.iconvName);
        }
        if (job.options.from == SourceCoding::Cp437) {
            warnings = encodingWarnings(input, "cp437", "code page 437");
        }
        // The hint for bytes that are no UTF-8 is worked out while the source
        // is whole: a source prepared as it is gives back its pages as the
        // preparation passes them, and a converted one goes once converted.
        const bool asItIs = taken.iconvName.empty();
        const std::string hint =
            asItIs && taken.options.from == SourceCoding::Utf8 && countUtf8(input).malformed > 0
                ? encodingHint(input)
                : "";
        std::vector<uint8_t> converted;
        if (!asItIs) {
            converted = convertToUtf8(input, taken.iconvName, in);
            std::vector<uint8_t>().swap(input);
        }
        const std::span<const uint8_t> source =
            asItIs ? std::span<const uint8_t>(input) : converted;
        // Laid out while the source is whole: its preparation below gives its
        // pages back as it passes them.
        const LaidOutText laidOut = layOutText(source, layout, taken.options);
        PreparedText prepared = prepareText(source, taken.options, [&](std::size_t done) {
            if (asItIs) {
                releasePages(source.first(done));
            }
        });
        reportFolds(prepared, in, err);
        reportUnshowable(prepared, taken, in, hint, err);
        // The messages above place characters in the source as it was
        // given; the text that is written is the laid-out one.
        if (laidOut.changed) {
            prepared = prepareText(laidOut.bytes, taken.options);
        }
        printWarnings(err, in, layoutWarnings(laidOut, layout));
        plain = std::move(prepared.bytes);
    }
    // The text is held once from here: the source goes, and the output is
    // scrambled in place once its facts are known. The reader's loader reads
    // only the first piece, so only that is scrambled to check the load.
    std::vector<uint8_t>().swap(input);
    const std::span<const uint8_t> head(plain.data(),
                                        std::min<std::size_t>(plain.size(), text::maxTextBytes));
    const std::vector<uint8_t> scrambledHead = scrambleText(head, key);
    const TextFacts facts = inspectText(plain, scrambledHead, key);
    verifyLoad(facts, plain);
    printWarnings(err, in, textWarnings(plain));
    printWarnings(err, in,
                  readingWarnings(facts, !job.raw && job.options.from == SourceCoding::Utf8));
    printWarnings(err, in, warnings);
    scrambleInPlace(plain, key);
    printWarnings(err, out, about(out, [&] { return output.replace(plain); }));
}

} // namespace

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other files link to this one.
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
    // The key is encoded as the scrambleKey field, so --key takes the same notation and limits as
    // that field. The name must exist in the field table, since the result of findField is
    // dereferenced unchecked.
    const auto bytes =
        about("--key", [&] { return encodeField(*findField("scrambleKey"), *value); });
    // The field's low byte comes first: 34h, 12h gives 1234h.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

int runPrepare(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    writeReaderText(arguments, err, 0);
    return exitSuccess;
}

int runScramble(const ParsedArguments& arguments, std::ostream&, std::ostream& err) {
    // The key is parsed before writeReaderText starts, so a missing or bad --key is reported ahead
    // of the other options.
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
