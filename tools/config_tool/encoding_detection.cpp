// A reading is judged on the first MiB of the text, decoded to code points:
// a letter counts when its neighbours are letters of its own script and the
// case does not turn to capitals inside the word (KOI8-R read as CP1251 is
// all capitals after a small first letter), punctuation when it does not
// stand between two letters, box lines when they run on or stand apart, as
// frames and tables have them. Everything else beyond ASCII (C1 controls,
// shapes, symbols, lines among letters) counts against it.
#include "config_tool/encoding_detection.h"
#include "config_tool/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <locale.h>
#include <optional>
#include <uchardet/uchardet.h>
#include <utility>
#include <vector>
#include <wctype.h>

#include "pc/cp437.h"

namespace config_tool {
namespace {

constexpr std::size_t judgedBytes = 1u << 20;
constexpr std::size_t patternBytes = 4096;
// Fewer characters beyond ASCII than this say too little to convert on.
constexpr std::size_t fewestForSure = 4;
constexpr unsigned sureScore = 90;
constexpr unsigned sureMargin = 30;
// Below this many bytes from 80h the detector's models have too little to go
// on; code page 437 and CP1252 (or Latin-1) are weighed alone.
constexpr std::size_t fewestForDetector = 16;

struct Reading {
    std::u32string points;
    std::size_t judged = 0; // characters beyond ASCII
    unsigned score = 0;
};

// The character classes of glibc's built-in C.UTF-8 locale.
locale_t unicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

bool isLetter(char32_t point) {
    if (point < 0x80) {
        return std::isalpha(static_cast<int>(point)) != 0;
    }
    const locale_t locale = unicodeLocale();
    return locale != static_cast<locale_t>(0) &&
           iswalpha_l(static_cast<wint_t>(point), locale) != 0;
}

bool isUpper(char32_t point) {
    const locale_t locale = unicodeLocale();
    return locale != static_cast<locale_t>(0) &&
           iswupper_l(static_cast<wint_t>(point), locale) != 0;
}

bool isLower(char32_t point) {
    const locale_t locale = unicodeLocale();
    return locale != static_cast<locale_t>(0) &&
           iswlower_l(static_cast<wint_t>(point), locale) != 0;
}

enum class Script : uint8_t { Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, EastAsian, Other };

Script scriptOf(char32_t point) {
    if (point < 0x0250 || (point >= 0x1E00 && point <= 0x1EFF)) {
        return Script::Latin;
    }
    if ((point >= 0x0370 && point <= 0x03FF) || (point >= 0x1F00 && point <= 0x1FFF)) {
        return Script::Greek;
    }
    if (point >= 0x0400 && point <= 0x052F) {
        return Script::Cyrillic;
    }
    if (point >= 0x0590 && point <= 0x05FF) {
        return Script::Hebrew;
    }
    if (point >= 0x0600 && point <= 0x06FF) {
        return Script::Arabic;
    }
    if (point >= 0x0E00 && point <= 0x0E7F) {
        return Script::Thai;
    }
    if (point >= 0x2E80) {
        return Script::EastAsian; // kana, ideographs and Hangul mix in one text
    }
    return Script::Other;
}

// Code page 437's signs, which lists and formulas use: bullets, the square
// root (a check mark), the comparisons, the infinity, the black square.
bool isCodePageSign(char32_t point) {
    return point == 0x2219 || point == 0x221A || point == 0x207F || point == 0x2248 ||
           point == 0x2264 || point == 0x2265 || point == 0x2261 || point == 0x221E ||
           point == 0x2229 || point == 0x2320 || point == 0x2321 || point == 0x2310 ||
           point == 0x25A0;
}

// Punctuation, signs and spaces that texts use.
bool isTypographic(char32_t point) {
    return isCodePageSign(point) || (point >= 0x00A0 && point <= 0x00BF) || point == 0x00D7 ||
           point == 0x00F7 || (point >= 0x2000 && point <= 0x203A) || point == 0x20AC ||
           point == 0x2122 || (point >= 0x3000 && point <= 0x303F) ||
           (point >= 0xFF01 && point <= 0xFF65);
}

// What may stand between two letters: apostrophes, hyphens, the middle dot
// of Catalan.
bool joinsLetters(char32_t point) {
    return point == 0x2019 || point == 0x2018 || point == 0x2010 || point == 0x2011 ||
           point == 0x00B7 || point == 0x00AD || point == 0x30FB;
}

bool isBoxLine(char32_t point) {
    return point >= 0x2500 && point <= 0x259F;
}

// The straight lines of a frame, which its corners and joints stand beside.
bool isStraightLine(char32_t point) {
    return point == 0x2500 || point == 0x2550 || point == 0x2502 || point == 0x2551;
}

bool readsWell(const std::u32string& points, std::size_t at) {
    const char32_t point = points[at];
    const char32_t before = at > 0 ? points[at - 1] : U' ';
    const char32_t after = at + 1 < points.size() ? points[at + 1] : U' ';
    if (isLetter(point)) {
        const Script script = scriptOf(point);
        for (const char32_t neighbour : {before, after}) {
            if (isLetter(neighbour) && scriptOf(neighbour) != script) {
                return false;
            }
        }
        return !(isLetter(before) && isLower(before) && isUpper(point));
    }
    if (point == 0x00A0 || (point >= 0x2000 && point <= 0x200B) || point == 0x202F ||
        point == 0x3000) {
        return true; // a space, whatever stands beside it
    }
    if (isTypographic(point)) {
        return !(isLetter(before) && isLetter(after)) || joinsLetters(point);
    }
    if (isBoxLine(point)) {
        const bool apart =
            !isLetter(before) && !isLetter(after) && !isBoxLine(before) && !isBoxLine(after);
        return before == point || after == point || isStraightLine(before) ||
               isStraightLine(after) || apart;
    }
    return false;
}

// Languages written in Latin letters use their letters beyond ASCII for a
// few sounds: a word is hardly ever made mostly of them (Czech's úřadů is
// three in five). A reading in which most words with such letters are made
// of them is another script read in a Latin code page (KOI8-R as CP1252),
// and its Latin letters count against it.
constexpr std::size_t mostOfAWord = 75;    // per cent of its letters
constexpr std::size_t mostOfTheWords = 50; // per cent of the words with any
constexpr std::size_t shortestJudgedWord = 3;
constexpr std::size_t fewestJudgedWords = 5; // a list of letters ([áéíóú]) is no text

void judge(Reading& reading) {
    std::size_t good = 0;
    std::size_t goodLatin = 0;
    std::size_t wordLetters = 0;
    std::size_t wordLatinBeyondAscii = 0;
    std::size_t wordsBeyondAscii = 0;
    std::size_t wordsMostlyBeyondAscii = 0;
    const auto endWord = [&] {
        if (wordLatinBeyondAscii > 0) {
            ++wordsBeyondAscii;
            const bool mostly = wordLetters >= shortestJudgedWord &&
                                wordLatinBeyondAscii * 100 >= wordLetters * mostOfAWord;
            wordsMostlyBeyondAscii += mostly ? 1u : 0u;
        }
        wordLetters = 0;
        wordLatinBeyondAscii = 0;
    };
    for (std::size_t at = 0; at < reading.points.size(); ++at) {
        const char32_t point = reading.points[at];
        const bool letter = isLetter(point);
        if (!letter) {
            endWord();
        }
        wordLetters += letter ? 1u : 0u;
        if (point < 0x80) {
            continue;
        }
        const bool latinLetter = letter && scriptOf(point) == Script::Latin;
        wordLatinBeyondAscii += latinLetter ? 1u : 0u;
        ++reading.judged;
        const bool well = readsWell(reading.points, at);
        good += well ? 1u : 0u;
        goodLatin += well && latinLetter ? 1u : 0u;
    }
    endWord();
    if (wordsBeyondAscii >= fewestJudgedWords &&
        wordsMostlyBeyondAscii * 100 > wordsBeyondAscii * mostOfTheWords) {
        good -= goodLatin;
    }
    reading.score = reading.judged == 0 ? 100u : static_cast<unsigned>(good * 100 / reading.judged);
}

// The text's code points in `from`; empty when it has bytes that are no
// character of it. A character cut by the end of the sample is left out.
std::optional<std::u32string> decode(std::span<const uint8_t> text, const std::string& from) {
    std::u32string points;
    if (from == "cp437") {
        points.reserve(text.size());
        for (const uint8_t byte : text) {
            points.push_back(byte < 0x80 ? char32_t{byte} : pc::cp437ToUnicode(byte));
        }
        return points;
    }
    IconvConverter converter("UTF-32LE", from);
    if (!converter.valid()) {
        return std::nullopt;
    }
    std::vector<char> input(text.begin(), text.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::array<char, 16384> buffer{};
    while (inLeft > 0) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t done = iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        for (const char* at = buffer.data(); at + 4 <= out; at += 4) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(at);
            points.push_back(static_cast<char32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                   static_cast<uint32_t>(bytes[3]) << 24));
        }
        if (done == static_cast<std::size_t>(-1) && error != E2BIG) {
            if (error == EINVAL) {
                break;
            }
            return std::nullopt;
        }
    }
    return points;
}

std::optional<Reading> readingIn(std::span<const uint8_t> sample, const std::string& from) {
    std::optional<std::u32string> points = decode(sample, from);
    if (!points) {
        return std::nullopt;
    }
    Reading reading;
    reading.points = std::move(*points);
    judge(reading);
    return reading;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The detector's name as the tool's messages give it.
void nameEncoding(EncodingVerdict& verdict, const std::string& from) {
    verdict.from = from;
    if (from == "cp437") {
        verdict.name = "code page 437";
    } else if (from == "cp1252" || from == "windows-1252") {
        verdict.from = "cp1252";
        verdict.name = "CP1252 (Windows Latin-1)";
    } else if (from == "latin1" || from == "iso-8859-1") {
        verdict.from = "latin1";
        verdict.name = "Latin-1";
    } else {
        std::string name = from;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        verdict.name = name;
    }
}

// uchardet's candidate for the text, as a --from value; empty when it has
// none, or names what is no help here (ASCII, UTF-8).
std::string detectorCandidate(std::span<const uint8_t> sample) {
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return "";
    }
    std::string found;
    if (uchardet_handle_data(detector, reinterpret_cast<const char*>(sample.data()),
                             sample.size()) == 0) {
        uchardet_data_end(detector);
        found = lowerCase(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return found == "ascii" || found == "utf-8" ? "" : found;
}

// An encoding the text's own bytes name beyond doubt.
EncodingVerdict sureVerdict(EncodingVerdict::Basis basis, std::string name, std::string from) {
    EncodingVerdict verdict;
    verdict.basis = basis;
    verdict.name = std::move(name);
    verdict.from = std::move(from);
    verdict.confidence = 100;
    verdict.sure = true;
    return verdict;
}

bool convertsWhole(std::span<const uint8_t> text, const std::string& from) {
    return decode(text.first(std::min(text.size(), patternBytes)), from).has_value();
}

// Whether every byte of the text is of a character of `from`, converted a
// piece at a time and let go.
bool convertible(std::span<const uint8_t> text, const std::string& from) {
    if (from == "cp437") {
        return true;
    }
    constexpr std::size_t piece = 1u << 16;
    std::size_t at = 0;
    IconvConverter converter("UTF-32LE", from);
    if (!converter.valid()) {
        return false;
    }
    std::array<char, 4 * piece + 64> buffer{};
    std::vector<char> input;
    while (at < text.size()) {
        const std::size_t size = std::min(piece, text.size() - at);
        input.insert(input.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                     text.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        char* in = input.data();
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t done = iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
            const int error = errno;
            if (done != static_cast<std::size_t>(-1) || error == E2BIG) {
                continue;
            }
            if (error == EINVAL && at < text.size()) {
                break; // the rest of the character comes with the next piece
            }
            return false;
        }
        input.erase(input.begin(), input.end() - static_cast<std::ptrdiff_t>(inLeft));
    }
    return true;
}

} // namespace

std::string EncodingVerdict::described() const {
    switch (basis) {
    case Basis::ByteOrderMark:
        return name + " (by its byte order mark)";
    case Basis::NullBytes:
        return name + " (by its 00h bytes)";
    case Basis::EscapeSequences:
        return name + " (by its escape sequences)";
    case Basis::None:
    case Basis::Detector:
        break;
    }
    return name + " (confidence " + std::to_string(confidence) + "%)";
}

EncodingVerdict wideEncoding(std::span<const uint8_t> text) {
    EncodingVerdict verdict;
    const auto starts = [&](std::initializer_list<uint8_t> mark) {
        return text.size() >= mark.size() && std::equal(mark.begin(), mark.end(), text.begin());
    };
    const struct {
        std::initializer_list<uint8_t> mark;
        const char* name;
        const char* from;
    } marks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, "UTF-32 (little-endian)", "utf-32"},
        {{0x00, 0x00, 0xFE, 0xFF}, "UTF-32 (big-endian)", "utf-32"},
        {{0xFF, 0xFE}, "UTF-16 (little-endian)", "utf-16"},
        {{0xFE, 0xFF}, "UTF-16 (big-endian)", "utf-16"},
    };
    for (const auto& mark : marks) {
        if (starts(mark.mark) && convertsWhole(text, mark.from)) {
            return sureVerdict(EncodingVerdict::Basis::ByteOrderMark, mark.name, mark.from);
        }
    }
    // ASCII in UTF-16 has a 00h in every other byte, in UTF-32 three in four;
    // a text in one byte a character has hardly any.
    const std::size_t judged = std::min(text.size(), patternBytes) / 4 * 4;
    if (judged < 8) {
        return verdict;
    }
    std::array<std::size_t, 4> zeros{};
    for (std::size_t at = 0; at < judged; ++at) {
        zeros[at % 4] += text[at] == 0 ? 1u : 0u;
    }
    const std::size_t slots = judged / 4;
    const auto most = [&](std::size_t count) { return count * 10 >= slots * 9; };
    const auto few = [&](std::size_t count) { return count * 20 <= slots; };
    const auto many = [&](std::size_t count) { return count * 10 >= slots * 4; };
    const struct {
        bool matches;
        const char* name;
        const char* from;
    } patterns[] = {
        {most(zeros[2]) && most(zeros[3]) && few(zeros[0]), "UTF-32 (little-endian)", "utf-32le"},
        {most(zeros[0]) && most(zeros[1]) && few(zeros[3]), "UTF-32 (big-endian)", "utf-32be"},
        {many(zeros[1]) && many(zeros[3]) && few(zeros[0]) && few(zeros[2]),
         "UTF-16 (little-endian)", "utf-16le"},
        {many(zeros[0]) && many(zeros[2]) && few(zeros[1]) && few(zeros[3]), "UTF-16 (big-endian)",
         "utf-16be"},
    };
    for (const auto& pattern : patterns) {
        if (pattern.matches && convertsWhole(text.first(judged), pattern.from)) {
            return sureVerdict(EncodingVerdict::Basis::NullBytes, pattern.name, pattern.from);
        }
    }
    return verdict;
}

EncodingVerdict shiftedEncoding(std::span<const uint8_t> text) {
    EncodingVerdict verdict;
    const auto holds = [&](std::string_view sequence) {
        return std::search(text.begin(), text.end(), sequence.begin(), sequence.end()) !=
               text.end();
    };
    const struct {
        bool found;
        const char* name;
    } encodings[] = {
        {holds("\x1B$B") || holds("\x1B$@"), "ISO-2022-JP"},
        {holds("\x1B$)C"), "ISO-2022-KR"},
        {holds("\x1B$)A") || holds("\x1B$)G"), "ISO-2022-CN"},
    };
    for (const auto& encoding : encodings) {
        if (encoding.found && convertible(text, encoding.name)) {
            return sureVerdict(EncodingVerdict::Basis::EscapeSequences, encoding.name,
                               lowerCase(encoding.name));
        }
    }
    return verdict;
}

EncodingVerdict detectEncoding(std::span<const uint8_t> text) {
    EncodingVerdict wide = wideEncoding(text);
    if (wide.basis != EncodingVerdict::Basis::None) {
        return wide;
    }
    EncodingVerdict shifted = shiftedEncoding(text);
    if (shifted.basis != EncodingVerdict::Basis::None) {
        return shifted;
    }
    auto sample = text.first(std::min(text.size(), judgedBytes));
    // Code page 437, the reader's own, comes first and wins a tie: a short
    // text may read as well in the DOS code pages the detector knows.
    std::vector<std::string> candidates{"cp437"};
    const auto highBytes = static_cast<std::size_t>(
        std::count_if(sample.begin(), sample.end(), [](uint8_t byte) { return byte >= 0x80; }));
    const std::string detected = highBytes >= fewestForDetector ? detectorCandidate(sample) : "";
    if (!detected.empty() && detected != "cp437") {
        candidates.push_back(detected);
    }
    if (detected != "windows-1252") {
        candidates.emplace_back("cp1252");
    }
    // The best reading (the first on a tie), and the others. When none reads
    // well (the detector misled by a short text), the code pages of Europe
    // and the Middle East are weighed too.
    std::optional<Reading> best;
    std::string bestFrom;
    std::vector<Reading> others;
    const auto weigh = [&](const std::string& from) {
        std::optional<Reading> reading = readingIn(sample, from);
        if (!reading) {
            return;
        }
        if (!best || reading->score > best->score) {
            if (best) {
                others.push_back(std::move(*best));
            }
            best = std::move(reading);
            bestFrom = from;
        } else {
            others.push_back(std::move(*reading));
        }
    };
    for (const std::string& from : candidates) {
        weigh(from);
    }
    // Code pages that add a few letters to the one that reads best: KOI8-U
    // Ukrainian's to KOI8-R, ISO-8859-15 the euro sign and oe to Latin-1.
    // They win only by reading better.
    const struct {
        const char* base;
        const char* extended;
    } extensions[] = {
        {"koi8-r", "koi8-u"}, {"latin1", "iso-8859-15"}, {"iso-8859-1", "iso-8859-15"}};
    for (const auto& extension : extensions) {
        const bool windows = bestFrom == "cp1252" || bestFrom == "windows-1252";
        if (best &&
            (bestFrom == extension.base || (std::string(extension.base) == "latin1" && windows))) {
            weigh(extension.extended);
            break;
        }
    }
    if (!best || best->score < sureScore) {
        for (const char* from : {"iso-8859-2", "cp1250", "cp1251", "koi8-r", "cp866", "iso-8859-7",
                                 "cp1253", "cp1254", "cp1255", "cp1256", "cp1257"}) {
            if (std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
                weigh(from);
            }
        }
    }
    EncodingVerdict verdict;
    if (!best) {
        return verdict;
    }
    unsigned runnerUp = 0;
    for (const Reading& other : others) {
        if (other.points != best->points) {
            runnerUp = std::max(runnerUp, other.score);
        }
    }
    // CP1252 without its own bytes 80h-9Fh reads as Latin-1 does.
    const bool windowsBytes =
        std::any_of(sample.begin(), sample.end(), [](uint8_t b) { return b >= 0x80 && b < 0xA0; });
    if ((bestFrom == "cp1252" || bestFrom == "windows-1252") && !windowsBytes) {
        bestFrom = "latin1";
    }
    verdict.basis = EncodingVerdict::Basis::Detector;
    nameEncoding(verdict, bestFrom);
    verdict.confidence = best->score;
    // The detector weighs the text by a model of its language, which tells
    // apart code pages that read equally well (Turkish in ISO-8859-9 or
    // CP1252); another candidate has to read far better than the rest.
    const bool detectors =
        bestFrom == detected || (detected == "windows-1252" && bestFrom == "latin1");
    const unsigned margin = detectors ? 0u : sureMargin;
    verdict.sure = best->judged >= fewestForSure && best->score >= sureScore &&
                   best->score >= runnerUp + margin && convertible(text, verdict.from);
    return verdict;
}

unsigned readingScore(std::span<const uint8_t> text, const std::string& from) {
    const std::optional<Reading> reading =
        readingIn(text.first(std::min(text.size(), judgedBytes)), lowerCase(from));
    return reading ? reading->score : 0u;
}

} // namespace config_tool
