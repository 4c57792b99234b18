// Writes the fold table of text preparation (src/preparation/generated/fold_table.cpp):
// for each character of the Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic,
// Georgian, Indian and Thai scripts and of the punctuation and symbol blocks
// that code page 437 has no glyph for, the code page 437 bytes it is shown as.
// (Ideographs, kana and Hangul are left out: a character alone has no Latin
// reading close enough; so are the scripts ICU reads no Latin for, Sinhala
// and Lao.) Every fold comes from ICU's data, tried in this order:
//   1. for a letter or sign of an Indian script or Thai, ICU's reading of it
//      alone, a consonant read with its vowel killed (see indian()), and
//      nothing else;
//   2. marks taken off one at a time, from the last, while what is left
//      composes to a letter code page 437 has (U+01D8 to 81h, u-diaeresis);
//   3. a look-alike among the glyphs from 80h, the two having the same
//      confusable skeleton (Greek beta to E1h, Greek mu to E6h), for
//      characters that are not letters of a script written in other ways;
//   4. Cyrillic through the BGN romanisation, Ukrainian letters it lacks
//      through ISO 9, then to ASCII;
//   5. ICU's "Any-Latin; Latin-ASCII" transliteration;
//   6. the compatibility decomposition (NFKC);
//   7. for a sign, the ASCII character it is confusable with.
// Before them, a box-drawing character is read from its Unicode name as the
// light or double line of code page 437 with the same arms (a rounded or a
// heavy corner is a corner), and an arrow by its name's direction as an
// ASCII arrow. The marks a reading carries (BGN's, ICU's Arabic) are taken
// off, and its modifier-letter apostrophes (Arabic's ain and hamza) become
// ASCII ones. A result is kept only when each of its characters has a glyph
// from 20h; a character nothing folds is left out and stays unshowable. A
// few folds no ICU data gives are the explicit table below; the characters
// that only change how the one before looks (variation selectors, skin
// tones, the tags of a flag) are left out.
//
// A second table reads each Greek letter as it is read inside a Greek word,
// by ICU's UNGEGN Greek-Latin without its marks: a word is written in Latin
// letters throughout rather than a mix of the code page's mathematical Greek
// and Latin look-alikes.
//
//     generate_fold_table OUT.cpp
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>
#include <unicode/uversion.h>

#include "pc/cp437.h"

namespace {

// The blocks whose characters are folded; the rest (CJK, emoji, scripts with
// no Latin reading close enough to help) stay unshowable.
struct Range {
    UChar32 first;
    UChar32 last;
};
constexpr Range foldedRanges[] = {
    {0x00A0, 0x06FF},   // Latin-1 to Arabic, with IPA, modifiers, marks, Greek, Cyrillic,
                        // Armenian, Hebrew
    {0x0750, 0x077F},   // Arabic supplement
    {0x08A0, 0x08FF},   // Arabic extended A
    {0x0900, 0x0D7F},   // Devanagari, Bengali, Gurmukhi, Gujarati, Oriya, Tamil, Telugu,
                        // Kannada, Malayalam (ICU reads no Sinhala)
    {0x0E00, 0x0E7F},   // Thai
    {0x10A0, 0x10FF},   // Georgian
    {0x1D00, 0x1DBF},   // phonetic extensions
    {0x1E00, 0x1FFF},   // Latin extended additional, Greek extended
    {0x2000, 0x2BFF},   // punctuation, super- and subscripts, currency, letterlike, number
                        // forms, arrows, mathematical operators, technical, enclosed,
                        // box drawing, blocks, shapes, symbols, dingbats
    {0x2C60, 0x2C7F},   // Latin extended C
    {0x2E00, 0x2E7F},   // supplemental punctuation
    {0x3000, 0x303F},   // CJK symbols and punctuation: the ideographic comma and full stop
    {0xA640, 0xA69F},   // Cyrillic extended B
    {0xA720, 0xA7FF},   // Latin extended D
    {0xFB00, 0xFB06},   // Latin ligatures
    {0xFB50, 0xFDFF},   // Arabic presentation forms A
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFE10, 0xFE1F},   // vertical forms
    {0xFE30, 0xFE6F},   // CJK compatibility forms, small forms
    {0xFE70, 0xFEFC},   // Arabic presentation forms B
    {0xFEFF, 0xFEFF},   // a byte order mark inside the text: zero-width no-break space
    {0xFF01, 0xFFEE},   // full-width ASCII, half-width forms
    {0xFFFD, 0xFFFD},   // the replacement character, which stands for one lost
    {0x1D400, 0x1D7FF}, // mathematical alphanumeric symbols
    {0x1F100, 0x1F1FF}, // enclosed alphanumeric supplement, the flags' regional letters
    {0x1F3FB, 0x1F3FF}, // skin tone modifiers
    {0x1F800, 0x1F8FF}, // supplemental arrows C
    {0xE0020, 0xE007F}, // tags, which spell a region's flag
    {0xE0100, 0xE01EF}, // variation selectors supplement
};

// Characters that only change how the character before them looks: an emoji
// or a text form, a skin tone, the letters of a flag's region. With the
// character they decorate folded or replaced, they say nothing.
bool decorates(UChar32 point) {
    return (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0xE0100 && point <= 0xE01EF) ||
           (point >= 0x1F3FB && point <= 0x1F3FF) || (point >= 0xE0020 && point <= 0xE007F) ||
           point == 0x20E3; // the keycap around a digit
}

// Letters that ICU reads no Latin for, by a standard romanisation: Kazakh's
// by its Latin alphabet of 2021 (in code page 437 letters where it has
// them), Uzbek's by its Latin alphabet, Urdu's by ALA-LC without the marks,
// with the Kurdish (Sorani) letters that share their shapes.
const std::map<UChar32, std::string> romanised = {
    {0x04D8, "\x8E"}, {0x04D9, "\x84"}, // schwa: A-diaeresis
    {0x0492, "G"},    {0x0493, "g"},    // ghe with stroke
    {0x049A, "Q"},    {0x049B, "q"},    // ka with descender
    {0x04A2, "\xA5"}, {0x04A3, "\xA4"}, // en with descender: n-tilde
    {0x04E8, "\x99"}, {0x04E9, "\x94"}, // barred o: o-diaeresis
    {0x04B0, "U"},    {0x04B1, "u"},    // straight u with stroke
    {0x04AE, "\x9A"}, {0x04AF, "\x81"}, // straight u: u-diaeresis
    {0x04BA, "H"},    {0x04BB, "h"},    // shha
    {0x0406, "I"},    {0x0456, "i"},    // Byelorussian-Ukrainian i
    {0x04B2, "H"},    {0x04B3, "h"},    // ha with descender (Uzbek)
    {0x0679, "t"},                      // tteh
    {0x0688, "d"},                      // ddal
    {0x0691, "r"},                      // rreh
    {0x06BA, "n"},                      // noon ghunna
    {0x06BE, "h"},                      // heh doachashmee
    {0x06C1, "h"},                      // heh goal
    {0x06C3, "t"},                      // teh marbuta goal
    {0x06D2, "e"},                      // yeh barree
    {0x06D3, "e"},                      // yeh barree with hamza
    {0x06D5, "e"},                      // ae
    {0x06C6, "o"},                      // oe
    {0x06C7, "u"},                      // u
    {0x06B5, "l"},                      // lam with small v
    {0x0695, "r"},                      // reh with small v below
    {0x06CE, "e"},                      // yeh with small v
    {0x06A9, "k"},                      // keheh
    {0x06CC, "y"},                      // Farsi yeh
};

// Folds that no ICU data gives: the dash of two hyphens that typewritten
// English uses, the trade mark and euro signs written out, the double arrows
// of logic. Signs with no plain ASCII form stay unfolded rather than read as
// something else: the currency sign (in real texts a section sign lost to an
// encoding), there exists (an E would read as the letter).
const std::map<UChar32, std::string> explicitFolds = {
    {0x2014, "--"},   // em dash (Latin-ASCII gives one hyphen, like the en dash)
    {0x2015, "--"},   // horizontal bar
    {0x2122, "(TM)"}, // trade mark sign, as (C) and (R)
    {0x20AC, "EUR"},  // euro sign
    {0x2260, "!="},   // not equal to, as programmers write it
    {0x21D2, "=>"},   // rightwards double arrow, implies, as ASCII text writes it
    {0x21D4, "<=>"},  // left right double arrow, if and only if
    {0x0259, "e"},    // schwa, which Latin-ASCII leaves (Azerbaijani names)
    {0x018F, "E"},    // capital schwa
    {0xFFFD, "?"},    // replacement character: a character lost before
    {0x25CF, "\xF9"}, // black circle, a bullet as a program prints it: the bullet operator
    {0x00D7, "x"},    // multiplication sign, as in 80x25
    {0x3001, ","},    // ideographic comma
    {0x3002, "."},    // ideographic full stop
    {0xFF61, "."},    // half-width ideographic full stop
    {0xFF64, ","},    // half-width ideographic comma
    {0x300C, "\""},   // corner brackets, the quotation marks of Japanese
    {0x300D, "\""},   {0x300E, "\""},   // white corner brackets, the quotation inside a quotation
    {0x300F, "\""},   {0x3010, "["},    // black lenticular brackets, as headings use them
    {0x3011, "]"},    {0x30FB, "\xFA"}, // katakana middle dot: the middle dot
    {0x0964, "."},                      // danda, the full stop of Indian scripts
    {0x0965, "."},                      // double danda
    {0x2713, "\xFB"},                   // check marks: the square root, their look-alike
    {0x2714, "\xFB"}, {0x2705, "\xFB"}, // white heavy check mark
    {0x2717, "x"},                      // ballot x
    {0x2718, "x"},                      // heavy ballot x
    {0x274C, "x"},                      // cross mark
    {0x2605, "*"},                      // black star
    {0x2606, "*"},                      // white star
};

// The code page 437 bytes of `text`, or false when a character of it has no
// glyph from 20h.
bool toCp437(const icu::UnicodeString& text, std::string& bytes) {
    bytes.clear();
    for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
        const int code = pc::unicodeToCp437(static_cast<char32_t>(text.char32At(at)));
        if (code < 0x20) {
            return false;
        }
        bytes.push_back(static_cast<char>(code));
    }
    return true;
}

bool hasGlyph(UChar32 point) {
    return pc::unicodeToCp437(static_cast<char32_t>(point)) >= 0;
}

class Folder {
  public:
    Folder() {
        UErrorCode status = U_ZERO_ERROR;
        nfd_ = icu::Normalizer2::getNFDInstance(status);
        nfc_ = icu::Normalizer2::getNFCInstance(status);
        nfkc_ = icu::Normalizer2::getNFKCInstance(status);
        latin_.reset(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        russian_.reset(icu::Transliterator::createInstance("Russian-Latin/BGN; Latin-ASCII",
                                                           UTRANS_FORWARD, status));
        cyrillic_.reset(icu::Transliterator::createInstance("Cyrillic-Latin; Latin-ASCII",
                                                            UTRANS_FORWARD, status));
        greek_.reset(
            icu::Transliterator::createInstance("Greek-Latin/UNGEGN", UTRANS_FORWARD, status));
        spoof_ = uspoof_open(&status);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("ICU: ") + u_errorName(status));
        }
        // A glyph that looks like an ASCII character is no look-alike: what
        // looks like both is better read as the ASCII one (a full-width a is
        // a, not alpha), which the transliteration gives.
        std::set<icu::UnicodeString> ascii;
        for (UChar32 point = 0x20; point < 0x7F; ++point) {
            ascii.insert(skeleton(point));
            asciiLookAlikes_.emplace(skeleton(point), static_cast<char>(point));
        }
        for (UChar32 point = 0x80; point < 0x10000; ++point) {
            const int code = pc::unicodeToCp437(static_cast<char32_t>(point));
            if (code >= 0x80 && ascii.count(skeleton(point)) == 0) {
                lookAlikes_.emplace(skeleton(point), static_cast<char>(code));
            }
        }
    }
    ~Folder() { uspoof_close(spoof_); }

    bool fold(UChar32 point, std::string& bytes) {
        if (const auto found = explicitFolds.find(point); found != explicitFolds.end()) {
            bytes = found->second;
            return true;
        }
        if (const auto found = romanised.find(point); found != romanised.end()) {
            bytes = found->second;
            return true;
        }
        if (decorates(point)) {
            bytes.clear();
            return true;
        }
        const auto type = static_cast<UCharCategory>(u_charType(point));
        if ((type == U_NON_SPACING_MARK && point < 0x0370) || type == U_FORMAT_CHAR) {
            // A combining mark that does not compose with the letter before it
            // is left out, as the marks of folded letters are; so is a format
            // character (a soft hyphen, a zero-width space, a direction mark),
            // which shows nothing itself.
            bytes.clear();
            return true;
        }
        UErrorCode status = U_ZERO_ERROR;
        if (indianScripts_.contains(uscript_getScript(point, &status))) {
            return indian(point, bytes) || leftOut(point, bytes);
        }
        return boxLine(point, bytes) || arrow(point, bytes) || regionalLetter(point, bytes) ||
               withoutMarks(point, bytes) || lookAlike(point, bytes) || cyrillic(point, bytes) ||
               transliterated(point, bytes) || compatible(point, bytes) ||
               asciiLookAlike(point, bytes) || leftOut(point, bytes);
    }

    // A Greek letter inside a Greek word: UNGEGN's reading of it alone,
    // without its marks (eta is i, chi ch, final sigma s). False for what is
    // no Greek letter.
    bool greekInWord(UChar32 point, std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        const bool greekBlock =
            (point >= 0x0370 && point <= 0x03FF) || (point >= 0x1F00 && point <= 0x1FFF);
        if (!greekBlock || uscript_getScript(point, &status) != USCRIPT_GREEK ||
            !u_isalpha(point) || u_charType(point) == U_MODIFIER_LETTER) {
            return false;
        }
        icu::UnicodeString text(point);
        greek_->transliterate(text);
        return toCp437(plainLatin(text), bytes) && !bytes.empty() && spelt(bytes);
    }

  private:
    icu::UnicodeString skeleton(UChar32 point) const {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString result;
        uspoof_getSkeletonUnicodeString(spoof_, 0, icu::UnicodeString(point), result, &status);
        return U_SUCCESS(status) ? result : icu::UnicodeString();
    }

    // A consonant of an Indian script carries the vowel a unless a vowel sign
    // or a virama follows, as one does in most syllables; each character is
    // folded alone, so a consonant is read with its vowel killed (ka to k) and
    // a vowel sign as its vowel (the sign of i to i, not ka to kai), and the
    // virama comes to nothing. Only an unwritten a is lost, as the vowels of
    // Arabic are. A chillu, a consonant that is dead as it stands, is read as
    // the consonant its name gives with the virama. A Thai consonant reads
    // with no vowel of its own, and Thai's tone marks come to nothing. ICU's
    // marks on the reading (Thai's tones) and the apostrophes that part two
    // letters read as one (k'h) are taken off; what ICU leaves in its script
    // stays unfolded.
    bool indian(UChar32 point, std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(point, &status);
        icu::UnicodeString text(killed(namesake(point)));
        latin_->transliterate(text);
        icu::UnicodeString reading;
        const icu::UnicodeString parts = nfd_->normalize(text, status);
        for (int32_t at = 0; at < parts.length(); at = parts.moveIndex32(at, 1)) {
            const UChar32 part = parts.char32At(at);
            if (uscript_getScript(part, &status) == script) {
                return false;
            }
            if (u_charType(part) != U_NON_SPACING_MARK && part != u'\'') {
                reading.append(part);
            }
        }
        return toCp437(nfc_->normalize(reading, status), bytes) && (bytes.empty() || spelt(bytes));
    }

    // Whether a reading holds a letter or a digit: ICU reads a few signs as
    // punctuation that says something else (Thai's mark of a repeated word as
    // <<), which is no reading of them.
    static bool spelt(const std::string& bytes) {
        return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
            return std::isalnum(static_cast<unsigned char>(byte));
        });
    }

    // What the character is read as: a chillu as the consonant its name gives
    // with the virama, a vowel sign as the vowel letter of its name (ICU reads
    // some two-part signs alone as their parts: Malayalam's o as ea).
    static icu::UnicodeString namesake(UChar32 point) {
        char name[128];
        UErrorCode status = U_ZERO_ERROR;
        u_charName(point, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
        std::string text = U_SUCCESS(status) ? name : "";
        const bool chillu = replaced(text, "LETTER CHILLU ", "LETTER ");
        if (chillu) {
            text += "A";
        } else if (!replaced(text, "VOWEL SIGN ", "LETTER ")) {
            return icu::UnicodeString(point);
        }
        const UChar32 found = u_charFromName(U_UNICODE_CHAR_NAME, text.c_str(), &status);
        if (U_FAILURE(status)) {
            return icu::UnicodeString(point);
        }
        icu::UnicodeString reading(found);
        return chillu ? reading.append(viramaOf(found)) : reading;
    }

    static bool replaced(std::string& text, const std::string& part, const std::string& with) {
        const std::size_t at = text.find(part);
        if (at == std::string::npos) {
            return false;
        }
        text.replace(at, part.size(), with);
        return true;
    }

    // A consonant with the virama of its block after it, where the block has
    // one (Thai has none: its consonants carry no vowel).
    static icu::UnicodeString killed(const icu::UnicodeString& text) {
        const UChar32 point = text.char32At(0);
        const bool consonant =
            text.countChar32() == 1 &&
            u_getIntPropertyValue(point, UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_CONSONANT;
        return consonant ? icu::UnicodeString(text).append(viramaOf(point)) : text;
    }

    static icu::UnicodeString viramaOf(UChar32 point) {
        const UChar32 block = point & ~0x7F;
        for (UChar32 sign = block; sign < block + 0x80; ++sign) {
            if (u_getIntPropertyValue(sign, UCHAR_INDIC_SYLLABIC_CATEGORY) == U_INSC_VIRAMA) {
                return icu::UnicodeString(sign);
            }
        }
        return icu::UnicodeString();
    }

    // Letters only: a mark on a symbol may be what it means (U+2260, not
    // equal, is the equals sign with a stroke over it).
    bool withoutMarks(UChar32 point, std::string& bytes) const {
        if (!u_isalpha(point)) {
            return false;
        }
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString parts = nfd_->normalize(icu::UnicodeString(point), status);
        while (parts.countChar32() > 1) {
            parts.truncate(parts.moveIndex32(parts.length(), -1));
            const icu::UnicodeString composed = nfc_->normalize(parts, status);
            if (U_SUCCESS(status) && composed.countChar32() == 1 && toCp437(composed, bytes)) {
                return true;
            }
        }
        return false;
    }

    bool lookAlike(UChar32 point, std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(point, &status);
        const bool sameWriting = script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
                                 script == USCRIPT_LATIN || script == USCRIPT_GREEK;
        if (!sameWriting) {
            return false;
        }
        const auto found = lookAlikes_.find(skeleton(point));
        if (found == lookAlikes_.end()) {
            return false;
        }
        bytes = std::string(1, found->second);
        return true;
    }

    // The last resort for a sign: the ASCII character it is confusable with
    // (the spacing acute accent is the apostrophe).
    bool asciiLookAlike(UChar32 point, std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        if (uscript_getScript(point, &status) != USCRIPT_COMMON) {
            return false;
        }
        const auto found = asciiLookAlikes_.find(skeleton(point));
        if (found == asciiLookAlikes_.end()) {
            return false;
        }
        bytes = std::string(1, found->second);
        return true;
    }

    // A combining mark nothing else folds (an Arabic vowel sign, say) is left
    // out, as the marks of letters are.
    static bool leftOut(UChar32 point, std::string& bytes) {
        if (u_charType(point) != U_NON_SPACING_MARK) {
            return false;
        }
        bytes.clear();
        return true;
    }

    // BGN reads a letter by its neighbours (e is ye at the start of a word),
    // so each is romanised inside a word: between two te, taken off again.
    bool cyrillic(UChar32 point, std::string& bytes) const {
        UErrorCode status = U_ZERO_ERROR;
        if (uscript_getScript(point, &status) != USCRIPT_CYRILLIC) {
            return false;
        }
        icu::UnicodeString word = icu::UnicodeString(u"\u0442") + icu::UnicodeString(point) +
                                  icu::UnicodeString(u"\u0442");
        russian_->transliterate(word);
        if (word.length() >= 2 && word.startsWith(u"t") && word.endsWith(u"t")) {
            icu::UnicodeString inner(word, 1, word.length() - 2);
            // BGN's middle dot tells letters apart from a pair that reads
            // alike (t·s, not ts), which a letter alone never needs.
            inner.findAndReplace(icu::UnicodeString(u"\u00B7"), icu::UnicodeString());
            if (!inner.isEmpty() && inner.indexOf(icu::UnicodeString(point)) < 0 &&
                toCp437(inner, bytes)) {
                return true;
            }
        }
        icu::UnicodeString alone(point);
        cyrillic_->transliterate(alone);
        return !alone.isEmpty() && (toCp437(alone, bytes) || toCp437(plainLatin(alone), bytes));
    }

    bool transliterated(UChar32 point, std::string& bytes) const {
        icu::UnicodeString text(point);
        latin_->transliterate(text);
        return text != icu::UnicodeString(point) &&
               (toCp437(text, bytes) || toCp437(plainLatin(text), bytes));
    }

    // The compatibility decomposition, each of its characters folded in turn
    // where it has no glyph (a mathematical double-struck X is X; an Arabic
    // presentation form is its letter, then read in Latin).
    bool compatible(UChar32 point, std::string& bytes) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString text = nfkc_->normalize(icu::UnicodeString(point), status);
        if (U_FAILURE(status) || text == icu::UnicodeString(point) || text.isEmpty()) {
            return false;
        }
        bytes.clear();
        for (int32_t at = 0; at < text.length(); at = text.moveIndex32(at, 1)) {
            const UChar32 part = text.char32At(at);
            const int code = pc::unicodeToCp437(static_cast<char32_t>(part));
            std::string folded;
            if (code >= 0x20) {
                folded = std::string(1, static_cast<char>(code));
            } else if (code >= 0 || !fold(part, folded) || folded.empty()) {
                return false; // a spacing accent is no space: the sign it is confusable with
            }
            bytes += folded;
        }
        return !bytes.empty();
    }

    // A reading without its marks, its modifier-letter apostrophes as ASCII
    // ones: BGN's k with a mark below is k, ICU's Arabic ain and hamza are '.
    icu::UnicodeString plainLatin(const icu::UnicodeString& text) const {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString parts = nfd_->normalize(text, status);
        icu::UnicodeString result;
        for (int32_t at = 0; at < parts.length(); at = parts.moveIndex32(at, 1)) {
            const UChar32 part = parts.char32At(at);
            if (part >= 0x02B9 && part <= 0x02BF) {
                result.append(UChar32{'\''});
            } else if (u_charType(part) != U_NON_SPACING_MARK &&
                       u_charType(part) != U_MODIFIER_SYMBOL) {
                result.append(part);
            }
        }
        return nfc_->normalize(result, status);
    }

    // A box-drawing character as the line of code page 437 with the same
    // arms, read from its name: rounded (arc) and heavy lines and dashed
    // ones are the light line, the half lines the whole one. Double lines
    // code page 437 has already.
    static bool boxLine(UChar32 point, std::string& bytes) {
        if (point < 0x2500 || point > 0x257F) {
            return false;
        }
        const std::string name = nameOf(point);
        const auto has = [&](const char* word) {
            return (" " + name + " ").find(std::string(" ") + word + " ") != std::string::npos;
        };
        if (has("DOUBLE") || has("DIAGONAL")) {
            return false;
        }
        const bool up = has("UP") || has("VERTICAL");
        const bool down = has("DOWN") || has("VERTICAL");
        const bool left = has("LEFT") || has("HORIZONTAL");
        const bool right = has("RIGHT") || has("HORIZONTAL");
        // Code page 437's light lines by their arms: up, down, left, right.
        static const std::map<int, uint8_t> lines = {
            {0b1100, 0xB3}, {0b1000, 0xB3}, {0b0100, 0xB3}, {0b0011, 0xC4}, {0b0010, 0xC4},
            {0b0001, 0xC4}, {0b0101, 0xDA}, {0b0110, 0xBF}, {0b1001, 0xC0}, {0b1010, 0xD9},
            {0b1101, 0xC3}, {0b1110, 0xB4}, {0b0111, 0xC2}, {0b1011, 0xC1}, {0b1111, 0xC5},
        };
        const auto found = lines.find(up << 3 | down << 2 | left << 1 | static_cast<int>(right));
        if (found == lines.end()) {
            return false;
        }
        bytes = std::string(1, static_cast<char>(found->second));
        return true;
    }

    // An arrow that points straight, by its name, as the ASCII arrow: any
    // rightwards arrow (heavy, round-tipped, with a hook) is ->, a double
    // one =>.
    static bool arrow(UChar32 point, std::string& bytes) {
        const std::string name = " " + nameOf(point) + " ";
        const auto type = static_cast<UCharCategory>(u_charType(point));
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
            name.find(" ARROW") == std::string::npos || name.find("HARPOON") != std::string::npos) {
            return false;
        }
        const bool both = name.find(" LEFT RIGHT ") != std::string::npos;
        const bool right = name.find(" RIGHTWARDS ") != std::string::npos;
        const bool left = name.find(" LEFTWARDS ") != std::string::npos;
        const bool up = name.find(" UPWARDS ") != std::string::npos;
        const bool down = name.find(" DOWNWARDS ") != std::string::npos;
        const std::string shaft = name.find(" DOUBLE ARROW") != std::string::npos ? "=" : "-";
        if (both && !up && !down) {
            bytes = "<" + shaft + ">";
        } else if (right + left + up + down != 1) {
            return false;
        } else if (right) {
            bytes = shaft + ">";
        } else if (left) {
            bytes = "<" + shaft;
        } else {
            bytes = up ? "^" : "v";
        }
        return true;
    }

    // A regional indicator, one of the two letters that make a flag, as its
    // letter: the flag of Germany reads DE.
    static bool regionalLetter(UChar32 point, std::string& bytes) {
        if (point < 0x1F1E6 || point > 0x1F1FF) {
            return false;
        }
        bytes = std::string(1, static_cast<char>('A' + (point - 0x1F1E6)));
        return true;
    }

    static std::string nameOf(UChar32 point) {
        char name[128];
        UErrorCode status = U_ZERO_ERROR;
        u_charName(point, U_UNICODE_CHAR_NAME, name, sizeof name, &status);
        return U_SUCCESS(status) ? name : "";
    }

    const icu::Normalizer2* nfd_ = nullptr;
    const icu::Normalizer2* nfc_ = nullptr;
    const icu::Normalizer2* nfkc_ = nullptr;
    std::unique_ptr<icu::Transliterator> latin_;
    std::unique_ptr<icu::Transliterator> russian_;
    std::unique_ptr<icu::Transliterator> cyrillic_;
    std::unique_ptr<icu::Transliterator> greek_;
    USpoofChecker* spoof_ = nullptr;
    const std::set<UScriptCode> indianScripts_ = {
        USCRIPT_DEVANAGARI, USCRIPT_BENGALI, USCRIPT_GURMUKHI, USCRIPT_GUJARATI,  USCRIPT_ORIYA,
        USCRIPT_TAMIL,      USCRIPT_TELUGU,  USCRIPT_KANNADA,  USCRIPT_MALAYALAM, USCRIPT_THAI,
    };
    std::map<icu::UnicodeString, char> lookAlikes_;
    std::map<icu::UnicodeString, char> asciiLookAlikes_;
};

// A combining mark after a letter: the glyph of the two composed, where code
// page 437 has it (text in decomposed form, as some systems write it).
struct Composition {
    UChar32 base;
    UChar32 mark;
    int code;
};

std::vector<Composition> compositions() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    std::vector<Composition> found;
    for (int code = 0x80; code < 0x100; ++code) {
        const UChar32 point = static_cast<UChar32>(pc::cp437ToUnicode(static_cast<uint8_t>(code)));
        const icu::UnicodeString parts = nfd->normalize(icu::UnicodeString(point), status);
        if (parts.countChar32() == 2 && parts.char32At(0) < 0x80) {
            found.push_back({parts.char32At(0), parts.char32At(parts.moveIndex32(0, 1)), code});
        }
    }
    std::sort(found.begin(), found.end(), [](const Composition& a, const Composition& b) {
        return a.base != b.base ? a.base < b.base : a.mark < b.mark;
    });
    return found;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string bytesLiteral(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        text += (text.empty() ? "" : " ") + hex(static_cast<uint8_t>(byte), 2) + ",";
    }
    return text;
}

// A comment that shows the fold in ASCII: a space, a backslash and bytes from
// 80h as their hex, nothing as "(left out)".
std::string shown(const std::string& bytes) {
    std::string text = bytes.empty() ? "(left out)" : "";
    for (const char byte : bytes) {
        const auto code = static_cast<uint8_t>(byte);
        const bool plain = code > 0x20 && code < 0x80 && code != '\\';
        text += plain ? std::string(1, byte) : "<" + hex(code, 2) + ">";
    }
    return text;
}

// One table of folds: its points, where each one's bytes start, the bytes.
void writeFolds(std::ostream& out, const std::string& prefix,
                const std::vector<std::pair<UChar32, std::string>>& folds) {
    out << "const char32_t " << prefix << "Points[] = {\n";
    for (const auto& [point, bytes] : folds) {
        out << "    " << hex(static_cast<unsigned>(point), 4) << ", // " << shown(bytes) << "\n";
    }
    out << "};\n\n// Where each fold's bytes start in " << prefix << "Bytes; the last is the end.\n"
        << "const uint16_t " << prefix << "Starts[] = {\n";
    std::size_t start = 0;
    for (const auto& fold : folds) {
        out << "    " << start << ",\n";
        start += fold.second.size();
    }
    out << "    " << start << ",\n};\n\nconst uint8_t " << prefix << "Bytes[] = {\n";
    for (const auto& fold : folds) {
        if (!fold.second.empty()) {
            out << "    " << bytesLiteral(fold.second) << "\n";
        }
    }
    out << "};\n\nconst std::size_t " << prefix << "Count = sizeof " << prefix << "Points / sizeof "
        << prefix << "Points[0];\n"
        << "static_assert(sizeof " << prefix << "Starts / sizeof " << prefix << "Starts[0] == "
        << "sizeof " << prefix << "Points / sizeof " << prefix << "Points[0] + 1);\n\n";
}

void write(std::ostream& out) {
    Folder folder;
    std::vector<std::pair<UChar32, std::string>> folds;
    std::vector<std::pair<UChar32, std::string>> greek;
    for (const Range& range : foldedRanges) {
        for (UChar32 point = range.first; point <= range.last; ++point) {
            std::string bytes;
            if (!hasGlyph(point) && u_isdefined(point) && folder.fold(point, bytes)) {
                folds.emplace_back(point, bytes);
            }
            if (u_isdefined(point) && folder.greekInWord(point, bytes)) {
                greek.emplace_back(point, bytes);
            }
        }
    }
    std::sort(folds.begin(), folds.end()); // for the binary search
    std::sort(greek.begin(), greek.end());
    out << "// Generated by tools/fold_table/generate_fold_table.cpp from the data of ICU "
        << U_ICU_VERSION << "; do not edit.\n"
        << "// Regenerate: cmake --build build --target fold_table\n"
        << "// clang-format off\n"
        << "#include \"preparation/fold_table.h\"\n\n"
        << "namespace preparation {\n\n";
    writeFolds(out, "fold", folds);
    out << "// Greek letters as they are read inside a Greek word.\n";
    writeFolds(out, "greek", greek);
    const std::vector<Composition> pairs = compositions();
    out << "const Composition compositions[] = {\n";
    for (const Composition& pair : pairs) {
        out << "    {" << hex(static_cast<unsigned>(pair.base), 4) << ", "
            << hex(static_cast<unsigned>(pair.mark), 4) << ", "
            << hex(static_cast<unsigned>(pair.code), 2) << "},\n";
    }
    out << "};\n\nconst std::size_t compositionCount = sizeof compositions / sizeof "
           "compositions[0];\n"
        << "\n} // namespace preparation\n";
    std::cerr << folds.size() << " folds, " << greek.size() << " Greek letters, " << pairs.size()
              << " compositions\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: generate_fold_table OUT.cpp\n";
        return 2;
    }
    try {
        std::ofstream out(argv[1], std::ios::binary);
        write(out);
        out.close();
        if (!out) {
            std::cerr << "generate_fold_table: can't write " << argv[1] << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "generate_fold_table: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
