// Preparing texts: one table of conversions (each glyph family of code page
// 437, every line-end kind, tabs at several columns and sizes, controls, the
// byte order mark and the end-of-file mark), one of what can't be shown (bytes
// that are not UTF-8, characters without a glyph the window shows) with the
// line and column named, and the way back to UTF-8.
#include "config_tool/text_preparation.h"

#include <gtest/gtest.h>

#include <string>

#include "config_tool/reader_load.h"

namespace config_tool {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

struct Conversion {
    const char* what;
    std::string source;
    std::string prepared;
    PrepareOptions options = {};
};

PrepareOptions fromCp437() {
    PrepareOptions options;
    options.from = SourceCoding::Cp437;
    return options;
}

PrepareOptions strictCp437() {
    PrepareOptions options = fromCp437();
    options.strict = true;
    return options;
}

PrepareOptions tabsOf(unsigned size) {
    PrepareOptions options;
    options.tabSize = size;
    return options;
}

TEST(PrepareText, Conversions) {
    const Conversion cases[] = {
        // Glyph families, as UTF-8 sources.
        {"ASCII", "Plain text ~!\n", "Plain text ~!\r\n"},
        {"accented letters", "Café Ça Über ñ ÿ\n",
         "Caf\x82 \x80"
         "a \x9A"
         "ber \xA4 \x98\r\n"},
        {"currency", "¢ £ ¥ ₧ ƒ\n", "\x9B \x9C \x9D \x9E \x9F\r\n"},
        {"single box lines", "┌─┬┐│├┼┤└┴┘\n", "\xDA\xC4\xC2\xBF\xB3\xC3\xC5\xB4\xC0\xC1\xD9\r\n"},
        {"double box lines", "╔═╦╗║╠╬╣╚╩╝\n", "\xC9\xCD\xCB\xBB\xBA\xCC\xCE\xB9\xC8\xCA\xBC\r\n"},
        {"mixed box lines", "╒╕╘╛╓╖╙╜╞╡╟╢╤╧╥╨╪╫\n",
         "\xD5\xB8\xD4\xBE\xD6\xB7\xD3\xBD\xC6\xB5\xC7\xB6\xD1\xCF\xD2\xD0\xD8\xD7\r\n"},
        {"shades and blocks", "░▒▓█▄▌▐▀■\n", "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF\xFE\r\n"},
        // Each alone: side by side, Greek letters are a word (see below).
        {"Greek letters", "α ß Γ π Σ σ µ τ Φ Θ Ω δ φ ε\n",
         "\xE0 \xE1 \xE2 \xE3 \xE4 \xE5 \xE6 \xE7 \xE8 \xE9 \xEA \xEB \xED \xEE\r\n"},
        {"mathematical signs", "∞∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²\n",
         "\xEC\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\r\n"},
        {"punctuation and fractions", "¿⌐¬½¼¡«» ª º\n",
         "\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF \xA6 \xA7\r\n"},
        {"house and no-break space", "⌂\u00A0\n", "\x7F\xFF\r\n"},
        // Line ends.
        {"LF", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"CR alone", "a\rb\r", "a\r\nb\r\n"},
        {"mixed ends", "a\r\nb\nc\rd\n", "a\r\nb\r\nc\r\nd\r\n"},
        {"CR CR LF is two ends", "a\r\r\nb\n", "a\r\n\r\nb\r\n"},
        {"LF CR is two ends", "a\n\rb\n", "a\r\n\r\nb\r\n"},
        {"empty lines", "\n\n", "\r\n\r\n"},
        {"no final line end: one added", "a\nb", "a\r\nb\r\n"},
        {"a control byte alone on the last line", "a\n\x0C", "a\r\n\x0C\r\n"},
        {"empty text", "", ""},
        // Tabs: to the next multiple of the tab size, in the columns shown.
        {"tab at column 0", "\tx\n", "        x\r\n"},
        {"tab after three", "abc\tx\n", "abc     x\r\n"},
        {"tab after seven", "abcdefg\tx\n", "abcdefg x\r\n"},
        {"tab after eight", "abcdefgh\tx\n", "abcdefgh        x\r\n"},
        {"two tabs", "\t\tx\n", "                x\r\n"},
        {"tab after a two-byte character", "é\tx\n", "\x82       x\r\n"},
        {"tab after a control byte", "\x0C\tx\n", "\x0C        x\r\n"},
        {"tab stops start again each line", "abc\n\tx\n", "abc\r\n        x\r\n"},
        {"tab size 4", "ab\tx\tyz\n", "ab  x   yz\r\n", tabsOf(4)},
        {"tab size 1", "a\tb\n", "a b\r\n", tabsOf(1)},
        {"tab size 3", "\ta\tbc\td\n", "   a  bc d\r\n", tabsOf(3)},
        // Marks and controls.
        {"byte order mark dropped", "\xEF\xBB\xBFtext\n", "text\r\n"},
        {"end-of-file mark dropped", "text\n\x1A", "text\r\n"},
        {"1Ah inside the text kept",
         "a\x1A"
         "b\n",
         "a\x1A"
         "b\r\n"},
        {"controls kept",
         std::string("a\x0C"
                     "b\x1B[0m\x00\n",
                     9),
         std::string("a\x0C"
                     "b\x1B[0m\x00\r\n",
                     10)},
        // Code page 437 sources: every byte stands for itself.
        {"code page 437", "Caf\x82 \xCD\xCD \xB3\n", "Caf\x82 \xCD\xCD \xB3\r\n", fromCp437()},
        {"code page 437 keeps a byte order mark", "\xEF\xBB\xBFx\n", "\xEF\xBB\xBFx\r\n",
         fromCp437()},
        {"code page 437 line ends and tabs", "\x82\tx\ry", "\x82       x\r\ny\r\n", fromCp437()},
        {"code page 437 end-of-file mark", "x\r\n\x1A", "x\r\n", fromCp437()},
    };
    for (const Conversion& test : cases) {
        const PreparedText result = prepareText(bytesOf(test.source), test.options);
        EXPECT_EQ(textOf(result.bytes), test.prepared) << test.what;
        EXPECT_EQ(result.unshowableCount, 0u) << test.what;
    }
}

// Bytes that are not UTF-8 count once for each piece that could not belong to
// a character (the lead byte with the continuation bytes it could take), as
// decoders that put U+FFFD in their place count them.
// A character that has a fold is refused only under --strict.
struct Refusal {
    const char* what;
    std::string source;
    std::size_t count;
    std::size_t line;
    std::size_t column;
    std::string message;
    bool folds = false;
};

TEST(PrepareText, WhatCantBeShownIsNamedWithItsLineAndColumn) {
    const Refusal cases[] = {
        {"no glyph",
         "first\nab\xE4\xB8\xAD"
         "c\n",
         1, 2, 3, "U+4E2D has no code page 437 glyph"},
        {"euro sign", "\xE2\x82\xAC\n", 1, 1, 1, "U+20AC has no code page 437 glyph", true},
        {"curly quote", "it\xE2\x80\x99s\n", 1, 1, 3, "U+2019 has no code page 437 glyph", true},
        {"byte order mark inside", "a\xEF\xBB\xBF\n", 1, 1, 2, "U+FEFF has no code page 437 glyph",
         true},
        {"delete", "a\x7F\n", 1, 1, 2, "U+007F has no code page 437 glyph"},
        {"outside the BMP", "\xF0\x9F\x98\x80\n", 1, 1, 1, "U+1F600 has no code page 437 glyph"},
        {"glyph only below 20h", "\xE2\x98\xBA\n", 1, 1, 1,
         "U+263A is code page 437 byte 01h, a control code the reader's window does not show",
         true},
        {"arrow below 20h", "x\xE2\x86\x91\n", 1, 1, 2,
         "U+2191 is code page 437 byte 18h, a control code the reader's window does not show",
         true},
        {"a code page 437 byte", "caf\x82\n", 1, 1, 4, "byte 82h is not UTF-8"},
        {"a Latin-1 byte", "\n\ncaf\xE9!\n", 1, 3, 4, "byte E9h is not UTF-8"},
        {"lone continuation", "\x80\n", 1, 1, 1, "byte 80h is not UTF-8"},
        {"overlong form", "\xC0\xAF\n", 2, 1, 1, "byte C0h is not UTF-8"},
        {"overlong three bytes", "\xE0\x80\xAF\n", 3, 1, 1, "byte E0h is not UTF-8"},
        {"surrogate", "\xED\xA0\x80\n", 3, 1, 1, "byte EDh is not UTF-8"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\n", 4, 1, 1, "byte F4h is not UTF-8"},
        {"F5h", "\xF5\n", 1, 1, 1, "byte F5h is not UTF-8"},
        {"cut by a space", "\xE2\x95 x\n", 1, 1, 1,
         "bytes E2h 95h are a UTF-8 character cut short"},
        {"cut by the end", "ok\n\xE2\x95", 1, 2, 1,
         "the text ends inside a UTF-8 character (E2h 95h)"},
        {"column after a tab", "\tx\xE2\x82\xAC\n", 1, 1, 3, "U+20AC has no code page 437 glyph",
         true},
        {"line after CR", "a\rb\r\n\xE2\x82\xAC\n", 1, 3, 1, "U+20AC has no code page 437 glyph",
         true},
        {"column counts characters", "\xC3\xA9\xC3\xA9\xE2\x82\xAC\n", 1, 1, 3,
         "U+20AC has no code page 437 glyph", true},
    };
    PrepareOptions strict;
    strict.strict = true;
    for (const Refusal& test : cases) {
        if (test.folds) {
            EXPECT_EQ(prepareText(bytesOf(test.source), {}).unshowableCount, 0u) << test.what;
        }
        const PreparedText result = prepareText(bytesOf(test.source), strict);
        ASSERT_EQ(result.unshowableCount, test.count) << test.what;
        const Unshowable& found = result.unshowable.front();
        EXPECT_EQ(found.at.line, test.line) << test.what;
        EXPECT_EQ(found.at.column, test.column) << test.what;
        EXPECT_EQ(found.what, test.message) << test.what;
    }
}

// The scan goes on past the first, so every one is counted; the first ten are
// kept with their places. A replacement takes its columns, for tab stops.
TEST(PrepareText, CountsAllAndReplacesEachOnce) {
    std::string source;
    for (int i = 0; i < 12; ++i) {
        source += "\xE4\xB8\xAD\n";
    }
    source += "\xE9\xE9\tx\n";
    const PreparedText refused = prepareText(bytesOf(source), {});
    EXPECT_EQ(refused.unshowableCount, 14u);
    ASSERT_EQ(refused.unshowable.size(), keptUnshowable);
    EXPECT_EQ(refused.unshowable[9].at.line, 10u);

    PrepareOptions replacing;
    replacing.replacement = Bytes{'?'};
    const PreparedText replaced = prepareText(bytesOf("a\xE4\xB8\xAD"
                                                      "b\xE9\tx\n"),
                                              replacing);
    EXPECT_EQ(textOf(replaced.bytes), "a?b?    x\r\n");
    EXPECT_EQ(replaced.unshowableCount, 2u);

    // A replacement of any length, and of none, counted in the columns shown.
    replacing.replacement = bytesOf("[?]");
    EXPECT_EQ(textOf(prepareText(bytesOf("\xE4\xB8\xAD\tx\n"), replacing).bytes), "[?]     x\r\n");
    replacing.replacement = Bytes{};
    EXPECT_EQ(textOf(prepareText(bytesOf("a\xE4\xB8\xAD\tx\n"), replacing).bytes), "a       x\r\n");
}

// Folds: each kind of character code page 437 lacks becomes its plain form,
// and each folded character is told once, with its first place and count.
struct FoldCase {
    const char* what;
    std::string source;
    std::string prepared;
    std::vector<std::string> warnings; // foldText after "LINE:COLUMN: "
    PrepareOptions options = {};
};

TEST(PrepareText, FoldsWhatCodePage437Lacks) {
    const FoldCase cases[] = {
        {"quotes",
         "\u2018a\u2019 \u201Cb\u201D it\u2019s\n",
         "'a' \"b\" it's\r\n",
         {"1:1: \u2018 (U+2018) folded to ' once", "1:3: \u2019 (U+2019) folded to ' 2 times",
          "1:5: \u201C (U+201C) folded to \" once", "1:7: \u201D (U+201D) folded to \" once"}},
        {"dashes and dots",
         "a\u2013b\u2014c\u2026\n",
         "a-b--c...\r\n",
         {"1:2: \u2013 (U+2013) folded to - once", "1:4: \u2014 (U+2014) folded to -- once",
          "1:6: \u2026 (U+2026) folded to ... once"}},
        {"signs written out",
         "\u00A9\u00AE\u2122\u20AC\n",
         "(C)(R)(TM)EUR\r\n",
         {"1:1: \u00A9 (U+00A9) folded to (C) once", "1:2: \u00AE (U+00AE) folded to (R) once",
          "1:3: \u2122 (U+2122) folded to (TM) once", "1:4: \u20AC (U+20AC) folded to EUR once"}},
        {"double arrows as ASCII writes them",
         "a \u21D2 b \u21D4 c\n",
         "a => b <=> c\r\n",
         {"1:3: \u21D2 (U+21D2) folded to => once", "1:7: \u21D4 (U+21D4) folded to <=> once"}},
        {"glyphs the window drops",
         "\u2192 \u2022\n",
         "-> \xF9\r\n",
         {"1:1: \u2192 (U+2192) folded to -> once", "1:3: \u2022 (U+2022) folded to \u2219 once"}},
        {"letters with marks to their base",
         "\u0159\u0142\u00F8\u0151\n",
         "rloo\r\n",
         {"1:1: \u0159 (U+0159) folded to r once", "1:2: \u0142 (U+0142) folded to l once",
          "1:3: \u00F8 (U+00F8) folded to o once", "1:4: \u0151 (U+0151) folded to o once"}},
        {"a mark taken off where the rest has a glyph",
         "\u01D8\n",
         "\x81\r\n",
         {"1:1: \u01D8 (U+01D8) folded to \u00FC once"}},
        {"decomposed letters composed, untold",
         "e\u0301a\u0308 x\u0301\n",
         "\x82\x84 x\r\n",
         {"1:7: (U+0301) left out once"}},
        {"Cyrillic transliterated",
         "\u0429\u0443\u043A\u0430 \u0436\n",
         "Shchuka zh\r\n",
         {"1:1: \u0429 (U+0429) folded to Shch once", "1:2: \u0443 (U+0443) folded to u once",
          "1:3: \u043A (U+043A) folded to k once", "1:4: \u0430 (U+0430) folded to a once",
          "1:6: \u0436 (U+0436) folded to zh once"}},
        {"Indian scripts read a character at a time",
         "\u0915\u093F\u0915\u094D \u0D23\u0D4A\u0D7A\n",
         "kik non\r\n",
         {"1:1: \u0915 (U+0915) folded to k 2 times", "1:2: \u093F (U+093F) folded to i once",
          "1:4: (U+094D) left out once", "1:6: \u0D23 (U+0D23) folded to n once",
          "1:7: \u0D4A (U+0D4A) folded to o once", "1:8: \u0D7A (U+0D7A) folded to n once"}},
        {"Thai transliterated, its tone marks left out",
         "\u0E01\u0E34\u0E19 \u0E44\u0E21\u0E48\n",
         "kin im\r\n",
         {"1:1: \u0E01 (U+0E01) folded to k once", "1:2: \u0E34 (U+0E34) folded to i once",
          "1:3: \u0E19 (U+0E19) folded to n once", "1:5: \u0E44 (U+0E44) folded to i once",
          "1:6: \u0E21 (U+0E21) folded to m once", "1:7: (U+0E48) left out once"}},
        {"look-alikes take the code page's glyph",
         "\u03B2 \u03BC \u2126\n",
         "\xE1 \xE6 \xEA\r\n",
         {"1:1: \u03B2 (U+03B2) folded to \u00DF once",
          "1:3: \u03BC (U+03BC) folded to \u00B5 once",
          "1:5: \u2126 (U+2126) folded to \u03A9 once"}},
        {"invisible characters left out, not shown",
         "a\u00ADb\u200Bc\u2003d\n",
         "abc d\r\n",
         {"1:2: (U+00AD) left out once", "1:4: (U+200B) left out once",
          "1:6: (U+2003) folded to   once"}},
        {"full-width forms",
         "\uFF21\uFF42\n",
         "Ab\r\n",
         {"1:1: \uFF21 (U+FF21) folded to A once", "1:2: \uFF42 (U+FF42) folded to b once"}},
        {"a fold counts its columns for tab stops",
         "\u2014\tx\n",
         "--      x\r\n",
         {"1:1: \u2014 (U+2014) folded to -- once"}},
        {"code page 437 glyphs below 20h",
         "\x10 a\x1A"
         "b \x07\x18\x0C\n",
         "> a->b \xF9^\x0C\r\n",
         {"1:1: \u25BA (10h) folded to > once", "1:4: \u2192 (1Ah) folded to -> once",
          "1:7: \u2022 (07h) folded to \u2219 once", "1:8: \u2191 (18h) folded to ^ once"},
         fromCp437()},
        {"code page 437 glyphs kept as they are under --strict",
         "\x10 a\x1A"
         "b\n",
         "\x10 a\x1A"
         "b\r\n",
         {},
         strictCp437()},
        {"end-of-file mark with its padding", "x\r\n\x1A\x1A\x00\x00", "x\r\n", {}, fromCp437()},
    };
    for (const FoldCase& test : cases) {
        const PreparedText result = prepareText(bytesOf(test.source), test.options);
        EXPECT_EQ(textOf(result.bytes), test.prepared) << test.what;
        EXPECT_EQ(result.unshowableCount, 0u) << test.what;
        std::vector<std::string> warnings;
        for (const FoldedCharacter& folded : result.folded) {
            warnings.push_back(std::to_string(folded.first.line) + ":" +
                               std::to_string(folded.first.column) + ": " + foldText(folded));
        }
        EXPECT_EQ(warnings, test.warnings) << test.what;
    }
}

// The folds of characters that read-mes and legacy texts hold: one line for
// each kind, the source and what the reader gets.
TEST(PrepareText, FoldsOfCommonSymbolsAndLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"╭─╮ ╰─╯ ┏━┓ ┗━┛ ┣╋┫ ┃ ┄",
         "\xDA\xC4\xBF \xC0\xC4\xD9 \xDA\xC4\xBF \xC0\xC4\xD9 \xC3\xC5\xB4 \xB3 \xC4"},
        {"a → b ← c ⇐ d ➜ e ⟶ f ↔ g", "a -> b <- c <= d -> e -> f <-> g"},
        {"𝕏 𝐁𝐨𝐥𝐝 ℝ ① ｆｕｌｌ", "X Bold R 1 full"},
        {"80×25、はい。「引用」【見出し】", "80x25,??.\"??\"[???]"},
        {"қазақ ұлт үй әң ғөһі", "qazaq ult \x81y \x84\xA4 g\x94hi"},
        {"ٹ ڈ ں ے ع ء", "t d n e ' '"},
        {"नमस्ते। ✅ ❌ ✔", "nmste. \xFB x \xFB"},
        {"©️ 🇩🇪 👍🏽 🚀‍🔥", "(C) DE ? ??"},
    };
    for (const auto& [source, prepared] : cases) {
        const PreparedText result =
            prepareText(bytesOf(std::string(source) + "\n"), {.replacement = Bytes{'?'}});
        EXPECT_EQ(textOf(result.bytes), std::string(prepared) + "\r\n") << source;
    }
}

// Greek words are read in Latin letters throughout, with UNGEGN's
// diphthongs and gamma before a velar; a lone Greek letter among other
// letters (a formula's pi, a sum, a micro sign) stays as the code page shows
// it. --strict reads nothing.
TEST(PrepareText, GreekWordsInLatinLettersAndLoneLettersAsTheyStand) {
    const std::pair<const char*, const char*> cases[] = {
        {"αντιπερισπασμοί", "antiperispasmoi"},
        {"ευχαριστώ, ουρανός, αύριο", "efcharisto, ouranos, avrio"},
        {"Άγγελος Χάρης ΘΕΣΣΑΛΟΝΙΚΗ", "Angelos Charis THESSALONIKI"},
        {"2πr, Σx, 5µm, β-test", "2\xE3r, \xE4x, 5\xE6m, \xE1-test"},
        {"Η μνήμη ή ο δίσκος", "I mnimi i o diskos"},
    };
    for (const auto& [source, prepared] : cases) {
        const PreparedText result = prepareText(bytesOf(std::string(source) + "\n"), {});
        EXPECT_EQ(textOf(result.bytes), std::string(prepared) + "\r\n") << source;
        EXPECT_EQ(result.unshowableCount, 0u) << source;
    }
    PrepareOptions strict;
    strict.strict = true;
    EXPECT_EQ(textOf(prepareText(bytesOf("\u03C0\u03C3\n"), strict).bytes), "\xE3\xE5\r\n");
}

// What nothing folds stays unshowable: ideographs, Hangul, emoji, symbols
// with no plain form, the letters of a script ICU reads no Latin for
// (Sinhala), Thai's mark of a repeated word, which ICU reads as punctuation.
TEST(PrepareText, WhatNothingFoldsIsStillUnshowable) {
    for (const char* source : {"\u4E2D\n", "\uD55C\n", "\U0001F600\n", "\u2603\n", "\u00A4\n",
                               "\u2203\n", "\u0D9A\n", "\u0E46\n"}) {
        const PreparedText result = prepareText(bytesOf(source), {});
        EXPECT_EQ(result.unshowableCount, 1u) << source;
        EXPECT_TRUE(result.folded.empty()) << source;
    }
}

// Every byte a prepared text may hold comes back from UTF-8 as it was. (Two
// of code page 437's Greek letters side by side read as a Greek word, so
// each stands alone here.)
TEST(PrepareText, BackToUtf8AndPreparedAgain) {
    Bytes prepared;
    for (unsigned code = 0; code < 256; ++code) {
        if (code != 0x0A && code != 0x0D && code != 0x09) {
            prepared.push_back(static_cast<uint8_t>(code));
        }
        if (code >= 0xE0 && code <= 0xEF) {
            prepared.push_back(' ');
        }
        if (code % 16 == 15) {
            prepared.push_back(0x0D);
            prepared.push_back(0x0A);
        }
    }
    const Bytes utf8 = preparedToUtf8(prepared);
    EXPECT_EQ(textOf(Bytes(utf8.begin(), utf8.begin() + 10)),
              std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x0B", 10));
    EXPECT_EQ(textOf(preparedToUtf8(bytesOf("Caf\x82 \xCD\xB3\r\n"))), "Café ═│\n");
    const PreparedText again = prepareText(utf8, {});
    EXPECT_EQ(again.unshowableCount, 0u);
    EXPECT_EQ(again.bytes, prepared);
}

// What preparing makes is what the reader's own loader holds.
TEST(PrepareText, TheReaderLoadsThePreparedText) {
    const PreparedText prepared =
        prepareText(bytesOf("\xEF\xBB\xBFTitle\n\tCafé\r\n╔══╗\rlast\n"), {});
    const LoadedText loaded = loadAsReader(prepared.bytes, 0);
    ASSERT_TRUE(loaded.shown);
    EXPECT_EQ(loaded.text, prepared.bytes);
    EXPECT_EQ(loaded.lineCount, 4);
}

} // namespace
} // namespace config_tool
