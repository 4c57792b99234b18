// check: what the reader will show of a file as it stands, as facts one a line
// ("name: value", like show) and then each problem with what to do about it.
#include <ostream>
#include <string>
#include <vector>

#include "config_tool/code_page.h"
#include "config_tool/commands.h"
#include "config_tool/file_access.h"
#include "config_tool/scrambling.h"
#include "config_tool/text_commands.h"
#include "config_tool/text_encoding.h"
#include "config_tool/text_facts.h"
#include "config_tool/tool_errors.h"
#include "core/text/text_loader.h"

namespace config_tool {
namespace {

// Key 0 stands for no key, which is also what parseKey gives when --key is absent, so the two
// cases read alike here. Other keys are written high byte first: for 0x1234, the first two
// characters of the name of 12h, then the whole name of 34h.
std::string keyText(uint16_t key) {
    const std::string hex = byteName(static_cast<uint8_t>(key >> 8));
    return key == 0 ? "none" : hex.substr(0, 2) + byteName(static_cast<uint8_t>(key & 0xFF));
}

// The first match wins, so the order matters: a garbled text is told as such before its encoding
// is judged, and the line ends count only once both encoding tests have failed.
std::string looksLike(const TextFacts& facts, uint16_t key) {
    if (facts.looksGarbled) {
        return key == 0 ? "a scrambled text, or no text"
                        : "a text scrambled with another key, "
                          "or no text";
    }
    if (facts.looksLikeUtf8()) {
        return "UTF-8 that was never prepared";
    }
    if (facts.looksLikeOtherEncoding()) {
        return facts.likelyEncoding.described() + " that was never prepared";
    }
    // Preparing ends every line in CR LF; the control bytes a text holds (a
    // form feed, an Esc) it keeps.
    if (facts.lfEnds == 0 && (facts.crLfEnds > 0 || facts.controlBytes == 0)) {
        // One LF alone rules this out. Three CR LF ends and an Esc still pass, and so does a text
        // with no line end at all, provided it holds no control byte.
        return "a text prepared for the reader";
    }
    return "a code page 437 text that was never prepared";
}

// The facts are listed for garbled texts too. The order of the entries is the order in which
// runCheck prints them.
std::vector<std::string> factLines(const std::string& path, uint16_t key, const TextFacts& facts) {
    const TextFacts& f = facts;
    std::vector<std::string> lines{
        "file: " + shownText(path),
        "key: " + keyText(key),
        "bytes: " + withThousands(f.bytes),
        "lines: " + withThousands(f.lines),
        "lines shown: " +
            (f.loaded.shown ? withThousands(f.loaded.lineCount) : "none (text file error)"),
        "lines beyond reach: " + withThousands(f.longLineCount) +
            (f.longLineCount > 0 ? " (" + lineList(f.longLines, f.longLineCount) + ")" : ""),
        "bytes beyond 65,535: " + withThousands(f.bytesBeyondReadLimit),
        "control bytes dropped: " + withThousands(f.controlBytes) +
            (f.controlBytes > 0 ? " (the first, " + controlName(f.firstControlByte) + ", on line " +
                                      withThousands(f.firstControlLine) + ")"
                                : ""),
        "line ends: " + withThousands(f.crLfEnds) + " CR LF, " + withThousands(f.lfEnds) +
            " LF alone" + (f.endOfFileMark ? ", then a DOS end-of-file mark (1Ah)" : ""),
        "looks like: " + looksLike(facts, key),
    };
    return lines;
}

// The problems with what to do about each. A garbled text is one problem: its
// counts mean nothing.
std::vector<std::string> problems(const TextFacts& f, uint16_t key, bool plainWithoutKey) {
    // Each entry counts as a problem in the result line, and a single one makes check return
    // exitFailure, so a mere remark does not belong in this list.
    std::vector<std::string> found;
    if (!f.loaded.shown) {
        found.emplace_back(f.bytes == 0 ? "the file is empty: the reader shows its text file error"
                                        : "no line feed in the bytes the reader reads: it shows "
                                          "its text file error");
    }
    // Of the three wordings, the first needs a key other than 0, as runCheck sets plainWithoutKey
    // only then; the other two part on whether a key was given.
    if (f.looksGarbled) {
        found.emplace_back(
            plainWithoutKey ? "it reads as a text without descrambling: it is not scrambled "
                              "with key " +
                                  keyText(key) + " (check it without --key)"
            : key == 0 ? "it looks scrambled: give the key of the copy that reads it "
                         "with --key (reader-config show COPY shows it)"
                       : "descrambled with key " + keyText(key) +
                             " it is no text: the copy that reads it needs another key");
        // The remaining tests are skipped, but a text file error found above stays in the list, so
        // a garbled text can give two entries.
        return found;
    }
    if (f.longLineCount > 0) {
        found.push_back(lineList(f.longLines, f.longLineCount) +
                        (f.longLineCount == 1 ? " is" : " are") + " longer than " +
                        std::to_string(reachableColumns) +
                        " columns, and the reader never shows the rest; break " +
                        (f.longLineCount == 1 ? "it" : "them"));
    }
    // A text of 70,000 bytes runs 4,465 past the limit. Its last line lies out of reach anyway, so
    // a missing line end there is not told as well.
    if (f.bytesBeyondReadLimit > 0) {
        found.push_back("the reader reads only the first 65,535 bytes: its view ends with line " +
                        withThousands(f.loaded.lineCount) + " of " + withThousands(f.lines));
    } else if (f.unterminatedLine != 0 && f.loaded.shown) {
        // An unterminatedLine of 0 means that there is none. Without loaded.shown, the text file
        // error above already covers the text.
        found.push_back("line " + withThousands(f.unterminatedLine) +
                        ", the last, has no line end, and the reader will not show it");
    }
    if (f.looksLikeUtf8()) {
        found.emplace_back("it is UTF-8: the reader shows each character of two or more bytes as "
                           "as many other glyphs; make it with reader-config prepare or "
                           "scramble, which convert it");
    }
    if (f.looksLikeOtherEncoding()) {
        found.push_back("it is not UTF-8 but looks like " + f.likelyEncoding.described() +
                        ": the reader shows its characters as other glyphs; make it with "
                        "reader-config prepare or scramble --from " +
                        f.likelyEncoding.from + ", which convert it");
    }
    // Tabs are counted within controlBytes, not beside them: two tabs and an Esc give three
    // control bytes with two tabs among them.
    if (f.controlBytes > 0) {
        found.push_back(plural(f.controlBytes, "control byte", "control bytes") +
                        (f.tabs > 0 ? " (" + plural(f.tabs, "tab", "tabs") + " among them)" : "") +
                        " will not show: the window drops every byte below 20h" +
                        (f.tabs > 0 ? "; prepare the text to expand tabs" : ""));
    }
    if (f.lfEnds > 0) {
        // The two forms carry the verb as well, so that the sentence agrees with the count.
        found.push_back(plural(f.lfEnds, "line ends", "lines end") +
                        " in LF alone: printed, such a line gets no left margin, and a printer "
                        "that needs CR runs on from where the line before ended; prepare the "
                        "text for CR LF");
    }
    return found;
}

} // namespace

// The key and the operands are checked before the file is read, so a wrong call fails without
// touching it. Facts and problems both go to `out`; the error stream is not used.
int runCheck(const ParsedArguments& arguments, std::ostream& out, std::ostream&) {
    const uint16_t key = parseKey(arguments, false);
    requireOperands(arguments, 1, "FILE");
    const std::string& path = arguments.operands[0];
    const std::vector<uint8_t> file =
        about(path, [&] { return readWholeFile(path, largestFile, textTooLarge); });
    // The inspection needs both forms: the descrambled bytes to judge as text, and the file's own
    // bytes with the key, as the reader would load them.
    const std::vector<uint8_t> plain = descrambleText(file, key);
    const TextFacts facts = inspectText(plain, file, key);
    // The file is inspected a second time, as it stands and with key 0, only when a given key left
    // it garbled. If it reads well that way, the key was not needed, and problems says so instead
    // of asking for another key.
    const bool plainWithoutKey =
        facts.looksGarbled && key != 0 && !inspectText(file, file, 0).looksGarbled;
    for (const std::string& line : factLines(path, key, facts)) {
        out << line << '\n';
    }
    const std::vector<std::string> found = problems(facts, key, plainWithoutKey);
    for (const std::string& problem : found) {
        out << "problem: " << problem << '\n';
    }
    if (found.empty()) {
        out << "result: the reader shows all of it as it is\n";
        return exitSuccess;
    }
    out << "result: " << plural(found.size(), "problem", "problems") << '\n';
    return exitFailure;
}

} // namespace config_tool
