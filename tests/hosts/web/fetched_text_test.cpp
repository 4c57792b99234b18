// The text a page fetched, as the web host hands it to the reader: a modern
// text that the query string names prepared as in a terminal, anything else
// as it stands, the cut past what the reader reads told, and the banner's
// name for the query string's text.
#include "hosts/web/fetched_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/web/text_preparation.h"

namespace {

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

struct Case {
    const char* what;
    std::string source;
    bool modern;
    std::string prepared;
};

TEST(TextPreparation, ModernTextsArePreparedAsInATerminal) {
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 end";
    for (const Case& test : {
             Case{"UTF-8 beyond ASCII: folded, CR LF and a last line end", utf8 + "\nnext", true,
                  "Caf\x82 \"quoted\" -- end\r\nnext\r\n"},
             Case{"a tab alone makes a text modern", "a\tb\n", true, "a       b\r\n"},
             Case{"a character nothing folds is a question mark", "\xE2\x98\x83 x\n", true,
                  "? x\r\n"},
             Case{"plain ASCII stays as it is", "plain\nno end", false, ""},
             Case{"code page 437 bytes (not UTF-8) stay", "Caf\x82\r\n", false, ""},
             Case{"UTF-8 with one bad byte stays", utf8 + "\xFF\n", false, ""},
         }) {
        EXPECT_EQ(web::isModernText(bytesOf(test.source), test.source.size(), false), test.modern)
            << test.what;
        if (!test.modern) {
            continue;
        }
        std::vector<uint8_t> out(64);
        const web::PreparedText prepared = web::prepareText(
            bytesOf(test.source), test.source.size(), false, out.data(), out.size());
        EXPECT_EQ(
            std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(prepared.size)),
            test.prepared)
            << test.what;
        EXPECT_FALSE(prepared.cut) << test.what;
    }
}

TEST(TextPreparation, ACharacterCutByTheEndOfAShortSourceIsNoFault) {
    const std::string cut = "caf\xC3\xA9 and \xE2\x80"; // the start of a dash
    EXPECT_TRUE(web::isModernText(bytesOf(cut), cut.size(), true));
    EXPECT_FALSE(web::isModernText(bytesOf(cut), cut.size(), false));
    std::vector<uint8_t> out(64);
    const web::PreparedText prepared =
        web::prepareText(bytesOf(cut), cut.size(), true, out.data(), out.size());
    EXPECT_TRUE(prepared.cut);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(prepared.size)),
              "caf\x82 and ");
}

TEST(TextPreparation, APreparedTextThatOutgrowsItsRoomIsCut) {
    // Each tab becomes eight spaces, nine to a line (72 columns, so that the
    // text fits the window and is not laid out): each line is 74 bytes with
    // its CR LF, and 890 of them need more than 65,536 bytes.
    std::vector<uint8_t> out(web::FetchedText::keptBytes);
    for (const auto& [lines, cut] : {std::pair{890, true}, std::pair{880, false}}) {
        std::string source;
        for (int line = 0; line < lines; ++line) {
            source += std::string(9, '\t') + "\n";
        }
        const web::PreparedText prepared =
            web::prepareText(bytesOf(source), source.size(), false, out.data(), out.size());
        EXPECT_EQ(prepared.cut, cut) << lines;
        EXPECT_LE(prepared.size, out.size()) << lines;
    }
}

TEST(FetchedText, WhatGoesOnPastWhatTheReaderReadsIsCut) {
    struct Length {
        const char* what;
        std::size_t size;
        bool cutShort;
        bool cut;
    };
    for (const Length& test : {
             Length{"65,535 bytes", 65535, false, false},
             Length{"65,536 bytes", 65536, false, true},
             Length{"a mebibyte, of which 65,536 bytes are kept", 1 << 20, false, true},
             Length{"the start of a longer answer", 100, true, true},
         }) {
        web::FetchedText text;
        text.take(std::vector<uint8_t>(test.size, 'x'), test.cutShort);
        EXPECT_EQ(text.cut(), test.cut) << test.what;
        EXPECT_EQ(text.size(), std::min(test.size, web::FetchedText::keptBytes)) << test.what;
    }
}

TEST(FetchedText, ReadsGoOnFromWhereTheLastEnded) {
    web::FetchedText text;
    text.take({'a', 'b', 'c', 'd', 'e', 'f'}, false);
    uint8_t part[4] = {};
    EXPECT_EQ(text.copy(0, 4, part), 4u);
    EXPECT_EQ(text.copy(4, 4, part), 2u);
    EXPECT_EQ(std::string(part, part + 2), "ef");
    EXPECT_EQ(text.copy(6, 4, part), 0u);
    text.clear();
    EXPECT_EQ(text.size(), 0u);
}

TEST(BannerName, TheLastPartOfTheQueryNameInCodePage437) {
    struct Named {
        const char* name;
        const char* banner;
    };
    for (const Named& test : {
             Named{"sub/other.txt", "other.txt"},
             Named{"DOCS\\MANUAL.TXT", "MANUAL.TXT"},
             Named{"caf\xC3\xA9.txt", "caf\x82.txt"},
             Named{"a-rather-long-name.txt", "a-rather-long-"}, // 14 characters
             Named{"\xE2\x82\xAC\x01\xFF.txt", "???.txt"},      // no euro; a control; not UTF-8
             Named{"folder/", "README.DAT"},                    // nothing after the slash
             Named{"", "README.DAT"},
         }) {
        config::ReaderConfig config = config::defaultConfig;
        web::setBannerName(config, test.name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(config.fileName)), test.banner)
            << test.name;
        EXPECT_EQ(config.fileName[config::fileNameCapacity - 1], 0) << test.name;
    }
}

} // namespace
