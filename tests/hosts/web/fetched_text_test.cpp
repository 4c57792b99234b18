// The text a page fetched, as the web host hands it to the reader: a modern
// text that the query string names prepared as in a terminal, anything else
// as it stands, the cut past what the reader reads told, and the banner's
// name for the query string's text.
#include "hosts/web/fetched_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string served(const web::FetchedText& text) {
    std::string bytes(text.size(), '\0');
    EXPECT_EQ(text.copy(0, bytes.size(), reinterpret_cast<uint8_t*>(bytes.data())), bytes.size());
    return bytes;
}

struct Case {
    const char* what;
    std::string source;
    bool prepare;
    std::string shown;
    bool prepared;
};

TEST(FetchedText, ModernTextsTheQueryNamesArePreparedOthersStayAsTheyAre) {
    const std::string utf8 = "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 end";
    for (const Case& test : {
             Case{"UTF-8 beyond ASCII, folded, CR LF and a last line end",
                  utf8 + "\nnext", true, "Caf\x82 \"quoted\" -- end\r\nnext\r\n", true},
             Case{"a tab alone makes a text modern", "a\tb\n", true, "a       b\r\n", true},
             Case{"plain ASCII stays as it is", "plain\nno end", true, "plain\nno end", false},
             Case{"code page 437 bytes (not UTF-8) stay", "Caf\x82\r\n", true, "Caf\x82\r\n",
                  false},
             Case{"the configured text or a scrambled copy's stays", utf8 + "\n", false,
                  utf8 + "\n", false},
         }) {
        web::FetchedText text;
        text.take(bytesOf(test.source), false, test.prepare);
        EXPECT_EQ(served(text), test.shown) << test.what;
        EXPECT_EQ(text.prepared(), test.prepared) << test.what;
        EXPECT_FALSE(text.cut()) << test.what;
    }
}

TEST(FetchedText, WhatGoesOnPastWhatTheReaderReadsIsCut) {
    struct Length {
        const char* what;
        std::string source;
        bool sourceCut;
        bool cut;
    };
    const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz\n"; // 37 bytes
    const std::string fits = std::string(65535 - 1, 'x') + "\n";
    for (const Length& test : {
             Length{"65,535 bytes as they stand", fits, false, false},
             Length{"65,536 bytes as they stand", fits + "y", false, true},
             Length{"a source the page kept only the start of", line, true, true},
             // Each tab becomes eight spaces: 8,200 of them fill more than 65,535.
             Length{"a prepared text that grows past the limit", std::string(8200, '\t') + "\n",
                    false, true},
             Length{"a prepared text that fits", std::string(8000, '\t') + "\n", false, false},
         }) {
        web::FetchedText text;
        text.take(bytesOf(test.source), test.sourceCut, true);
        EXPECT_EQ(text.cut(), test.cut) << test.what;
        EXPECT_LE(text.size(), web::FetchedText::keptBytes) << test.what;
    }
}

TEST(FetchedText, ReadsGoOnFromWhereTheLastEnded) {
    web::FetchedText text;
    text.take(bytesOf("abcdef"), false, false);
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
             Named{"\xE2\x82\xAC\x01\xFF.txt", "???.txt"},     // no euro; a control; not UTF-8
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
