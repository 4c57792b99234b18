// Which names the web host fetches from the page's folder, and which it
// refuses: anything that could reach above the folder, another origin, or a
// different file once the server decodes it.
#include "hosts/web/page_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Accepted {
    const char* name;
    const char* path;
};

TEST(PagePath, NamesInsideTheFolderBecomeRelativePaths) {
    for (const Accepted& test : {
             Accepted{"README.DAT", "README.DAT"},
             Accepted{"DOCS\\MANUAL.TXT", "DOCS/MANUAL.TXT"}, // a DOS name's folders
             Accepted{"docs/manual.txt", "docs/manual.txt"},
             Accepted{"read me.txt", "read me.txt"},
             Accepted{"a.b-c_d~e(1)", "a.b-c_d~e(1)"},
             Accepted{"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
             Accepted{"..hidden", "..hidden"}, // a name, not the parent folder
             // "." is the folder itself
             Accepted{"./in.txt", "in.txt"},
             Accepted{".\\IN.TXT", "IN.TXT"},
             Accepted{"docs/./x", "docs/x"},
             Accepted{"././docs/.x", "docs/.x"},
         }) {
        EXPECT_EQ(web::pagePathOf(test.name), std::optional<std::string>(test.path)) << test.name;
    }
}

TEST(PagePath, NamesThatCouldLeaveTheFolderAreRefused) {
    for (const std::string& name : std::vector<std::string>{
             "",
             ".",
             "..",
             "../SECRET.TXT",
             "..\\SECRET.TXT",
             "docs/../../SECRET.TXT",
             "/etc/passwd",
             "\\\\server\\share\\x",
             "C:\\README.DAT",
             "http://other.example/README.DAT",
             "//other.example/README.DAT",
             "docs//x",
             "docs/",
             "%2e%2e/SECRET.TXT",
             "..%2fSECRET.TXT",
             "README.DAT?x=1",
             "README.DAT#top",
             "READ\nME.DAT",
             "READ\x7f.DAT",
             std::string(201, 'a'),
         }) {
        EXPECT_EQ(web::pagePathOf(name), std::nullopt) << name;
    }
    EXPECT_TRUE(web::pagePathOf(std::string(200, 'a')).has_value());
}

// The browser drops spaces at the ends of an address, so these would fetch
// the page's folder or one below it (a server's folder listing); servers on
// DOS-like file systems drop trailing dots and spaces from any part.
TEST(PagePath, NamesThatWouldFetchAFolderOrAnotherNameAreRefused) {
    for (const std::string& name : std::vector<std::string>{
             " ",
             "  ",
             "deeper/ ",
             "deeper\\ ",
             "deeper/. ",
             "./",
             ".\\",
             "./.",
             "deeper/.",
             "deeper/./",
             "README.DAT ",
             "README.DAT.",
             "README.",
             " README.DAT",
             "deeper /x",
             "deeper. /x",
             "deeper./x",
             "...",
         }) {
        EXPECT_EQ(web::pagePathOf(name), std::nullopt) << '"' << name << '"';
    }
}

} // namespace
