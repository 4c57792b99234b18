// The encoding of a text that is not UTF-8, one line of a language in each
// encoding it is written in: named so that converting from the name gives
// the line back, and sure where a byte order mark, 00h bytes or escape
// sequences say it; and a prepared text, whatever its language, is never
// taken for one in another encoding.
#include "config_tool/encoding_detection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

#include "config_tool/text_encoding.h"
#include "config_tool/text_facts.h"
#include "config_tool/text_preparation.h"

namespace config_tool {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// `text` (UTF-8) in encoding `name`, by the system's iconv.
Bytes encoded(const std::string& text, const std::string& name) {
    // iconv_open takes the target encoding first and the source second. The checks here are
    // EXPECT, as ASSERT can't be used in a function that returns a value.
    const iconv_t converter = iconv_open(name.c_str(), "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << name;
    std::string input = text;
    // Four bytes for each input byte covers the worst case, ASCII to UTF-32, and the 16 more leave
    // room for a byte order mark or escape sequences. A short buffer would make iconv fail with
    // E2BIG.
    std::string output(text.size() * 4 + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1))
        << name << " " << errno;
    iconv_close(converter);
    // iconv moves `out` past the last byte it wrote, so this leaves out the unused rest of the
    // buffer. No closing call is made to reset a stateful encoding, so a text for one must end in
    // ASCII, as the iso-2022-jp line does with its newline.
    return Bytes(output.data(), out);
}

// Every character is below U+0100 and outside 80h-9Fh, so the line has the same bytes in Latin-1,
// ISO 8859-15 and code page 1252, and every second byte is 00h in UTF-16.
const std::string german = "Gr\u00F6\u00DFere \u00C4nderungen f\u00FCr \u00DCbersetzer: "
                           "Stra\u00DFe, Fu\u00DFg\u00E4nger, \u00D6ffnungszeiten, "
                           "B\u00E4ckerei, m\u00FCssen sch\u00F6n \u00FCben.\n";

// The text is both the input to iconv and the result expected back, so it may hold only characters
// that the encoding has.
struct EncodingCase {
    std::string text;
    std::string encoding;
};

const EncodingCase encodingCases[] = {
    {german, "latin1"},
    {german, "iso-8859-15"},
    {"D\u00E9j\u00E0 vu\u00A0: l\u2019\u00E9t\u00E9 o\u00F9 Fran\u00E7oise a re\u00E7u tr\u00E8s "
     "peu de lettres, \u00E0 c\u00F4t\u00E9 du th\u00E9\u00E2tre \u2014 "
     "\u00AB\u00A0voil\u00E0\u00A0"
     "\u00BB.\n",
     "cp1252"},
    {"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144, \u017Ad\u017Ab\u0142o, "
     "\u0142\u00F3d\u017A, pi\u0119\u015B\u0107, \u0107ma, \u015Bnieg i \u017C\u00F3\u0142w "
     "s\u0105 w\u0142a\u015Bnie tu.\n",
     "cp1250"},
    {"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144, \u017Ad\u017Ab\u0142o, "
     "\u0142\u00F3d\u017A, pi\u0119\u015B\u0107, \u0107ma, \u015Bnieg i \u017C\u00F3\u0142w "
     "s\u0105 w\u0142a\u015Bnie tu.\n",
     "iso-8859-2"},
    {"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
     "\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A"
     "\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 "
     "\u0447\u0430\u044E.\n",
     "koi8-r"},
    {"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
     "\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A"
     "\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 "
     "\u0447\u0430\u044E.\n",
     "cp1251"},
    {"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
     "\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A"
     "\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 "
     "\u0447\u0430\u044E.\n",
     "cp866"},
    {"\u039E\u03B5\u03C3\u03BA\u03B5\u03C0\u03AC\u03B6\u03C9 \u03C4\u03B7\u03BD "
     "\u03C8\u03C5\u03C7\u03BF\u03C6\u03B8\u03CC\u03C1\u03B1 \u03B2\u03B4\u03B5\u03BB\u03C5"
     "\u03B3\u03BC\u03AF\u03B1 \u03C4\u03C9\u03BD \u03B4\u03B9\u03B1\u03C6\u03B7\u03BC\u03AF"
     "\u03C3\u03B5\u03C9\u03BD.\n",
     "cp1253"},
    {"\u05D3\u05D2 \u05E1\u05E7\u05E8\u05DF \u05E9\u05D8 \u05D1\u05D9\u05DD \u05DE\u05D0\u05D5"
     "\u05DB\u05D6\u05D1 \u05D5\u05DC\u05E4\u05EA\u05E2 \u05DE\u05E6\u05D0 \u05DC\u05D5 "
     "\u05D7\u05D1\u05E8\u05D4.\n",
     "cp1255"},
    {"Pijamal\u0131 hasta ya\u011F\u0131z \u015Fof\u00F6re \u00E7abucak g\u00FCvendi; "
     "\u00F6\u011Frenciler \u0131\u015F\u0131\u011F\u0131 g\u00F6rd\u00FC, \u015Fu "
     "\u00E7i\u00E7ekler a\u00E7\u0131k.\n",
     "cp1254"},
    {"\u3044\u308D\u306F\u306B\u307B\u3078\u3068\u3001\u3061\u308A\u306C\u308B\u3092\u3002"
     "\u65E5\u672C\u8A9E\u306E\u8AAC\u660E\u66F8\u3067\u3059\u3002\n",
     "shift_jis"},
    {"\u3044\u308D\u306F\u306B\u307B\u3078\u3068\u3001\u3061\u308A\u306C\u308B\u3092\u3002"
     "\u65E5\u672C\u8A9E\u306E\u8AAC\u660E\u66F8\u3067\u3059\u3002\n",
     "euc-jp"},
    {"\u3044\u308D\u306F\u306B\u307B\u3078\u3068\u3001\u3061\u308A\u306C\u308B\u3092\u3002"
     "\u65E5\u672C\u8A9E\u306E\u8AAC\u660E\u66F8\u3067\u3059\u3002\n",
     "iso-2022-jp"},
    {"\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002\u8FD9\u662F"
     "\u4E00\u4E2A\u4E2D\u6587\u7684\u8BF4\u660E\u6587\u4EF6\u3002\n",
     "gb18030"},
    {"\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u50B7\u8EAB\u9AD4\u3002\u9019\u662F"
     "\u4E00\u500B\u4E2D\u6587\u7684\u8AAA\u660E\u6587\u4EF6\u3002\n",
     "big5"},
    {"\uB2E4\uB78C\uC950 \uD5CC \uCCC7\uBC14\uD034\uC5D0 \uD0C0\uACE0\uD30C. \uC774\uAC83\uC740 "
     "\uD55C\uAD6D\uC5B4 \uC124\uBA85\uC11C\uC785\uB2C8\uB2E4.\n",
     "euc-kr"},
    {german, "utf-16"}, // with its byte order mark, as Notepad saves "Unicode"
    {german, "utf-16le"},
    {german, "utf-16be"},
    {german, "utf-32"},
    {german, "utf-32le"},
    {german, "utf-32be"},
};

// The text converted back is compared, not the name, since different names can fit the same bytes:
// the first two cases are byte for byte equal, so no detector could give each its own name.
TEST(EncodingDetection, EachLegacyEncodingIsNamedSoThatItConvertsBack) {
    for (const EncodingCase& test : encodingCases) {
        const Bytes bytes = encoded(test.text, test.encoding);
        const EncodingVerdict verdict = detectEncoding(bytes);
        // Without a name there is nothing to convert from, so the test stops at this case and the
        // later ones are not run.
        ASSERT_FALSE(verdict.from.empty()) << test.encoding;
        const Bytes back = convertToUtf8(bytes, verdict.from, "test");
        EXPECT_EQ(std::string(back.begin(), back.end()), test.text)
            << test.encoding << " named " << verdict.described();
        // The other cases may be sure or not. Of the UTF names, iconv writes a byte order mark
        // only for plain "utf-16" and "utf-32"; those ending in le or be have just their 00h bytes
        // to go by.
        const bool marked = test.encoding.starts_with("utf") || test.encoding == "iso-2022-jp";
        if (marked) {
            EXPECT_TRUE(verdict.sure) << test.encoding;
            EXPECT_EQ(verdict.confidence, 100u) << test.encoding;
        }
    }
}

// As Notepad saves a text: CR LF, and UTF-16 with its mark or the ANSI code
// page without one; and a code page 437 text with its frames.
TEST(EncodingDetection, NotepadAndDosTexts) {
    // Line ends are changed before encoding, so in little-endian UTF-16 they come out as 0D 00 0A
    // 00 and not as lone bytes that would shift the pairs.
    std::string crLf;
    for (const char c : german + german) {
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(detectEncoding(encoded(crLf, "utf-16")).name, "UTF-16 (little-endian)");
    // The name has no byte order in it: iconv then reads the order from the mark and drops it,
    // while "utf-16le" would keep the mark as a U+FEFF at the start of the text.
    EXPECT_EQ(detectEncoding(encoded(crLf, "utf-16")).from, "utf-16");
    // Latin-1 is right for a code page 1252 text here, as the two differ only at 80h-9Fh and this
    // text has no byte there.
    EXPECT_EQ(detectEncoding(encoded(crLf, "cp1252")).from, "latin1");
    EXPECT_TRUE(detectEncoding(encoded(crLf, "cp1252")).sure);
    const Bytes dos = encoded("\u2554\u2550\u2550\u2550\u2550\u2557\r\n\u2551 Men\u00FC "
                              "\u2551 f\u00FCr Gr\u00F6\u00DFe und \u00DCbersicht\r\n"
                              "\u255A\u2550\u2550\u2550\u2550\u255D\r\n",
                              "cp437");
    EXPECT_TRUE(detectEncoding(dos).codePage437()) << detectEncoding(dos).described();
    // Bytes that pair up into valid characters are not enough: "pl" (70h 6Ch) read as
    // little-endian UTF-16 is U+6C70, a Chinese character.
    EXPECT_EQ(wideEncoding(bytesOf("plain ASCII, one byte a character\n")).basis,
              EncodingVerdict::Basis::None);
}

// What prepare writes, in any fixture language, is a prepared text to the
// facts check reports: not UTF-8, and no other encoding.
TEST(EncodingDetection, APreparedTextIsNeverTakenForAnotherEncoding) {
    std::vector<std::string> texts{german};
    for (const EncodingCase& test : encodingCases) {
        texts.push_back(test.text);
    }
    // Every character of this line is in code page 437, so it adds accents, signs and frames that
    // have a byte of their own there, where Cyrillic or Japanese letters have none.
    texts.push_back("Caf\u00E9 na\u00EFve \u00E0 Z\u00FCrich, a\u00F1o, \u00C5ngstr\u00F6m, "
                    "\u00C6sop, \u00E6 \u00A3 \u00A5 \u00BD \u00B0C \u2554\u2550\u2557\n");
    for (const std::string& text : texts) {
        PrepareOptions options;
        // Needed for the lines in scripts that code page 437 lacks, whose characters have no byte
        // to become.
        options.replacement = Bytes{'?'};
        const PreparedText prepared = prepareText(bytesOf(text + text + text), options);
        const TextFacts facts = inspectText(prepared.bytes, prepared.bytes, 0);
        EXPECT_FALSE(facts.looksLikeUtf8()) << text;
        EXPECT_FALSE(facts.looksLikeOtherEncoding())
            << text << " taken for " << facts.likelyEncoding.described() << " over "
            << facts.codePage437Score;
    }
}

} // namespace
} // namespace config_tool
