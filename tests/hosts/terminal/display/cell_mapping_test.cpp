// A row of the video mapped at once shows every cell as the cell's own
// mapping does, for every character in every attribute, in each colour mode
// and character set.
#include <gtest/gtest.h>

#include <vector>

#include "display_fixture.h"

namespace {

using display_test::capabilitiesOf;
using terminal::CellMapping;
using terminal::Charset;
using terminal::ColourMode;
using terminal::TerminalCell;

struct MappingCase {
    const char* name;
    const char* term;
    ColourMode colours;
    Charset charset;
};

const MappingCase mappingCases[] = {
    {"sixteen_colours_utf8", "xterm-256color", ColourMode::Sixteen, Charset::Utf8},
    {"eight_colours_line_set", "linux", ColourMode::Eight, Charset::LineSet},
    {"monochrome_utf8", "xterm-256color", ColourMode::Monochrome, Charset::Utf8},
    {"monochrome_ascii", "vt100", ColourMode::Monochrome, Charset::Ascii},
};

class RowMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(RowMapping, ShowsEachCellAsItsOwnMapping) {
    const MappingCase& c = GetParam();
    auto capabilities = capabilitiesOf(c.term);
    if (!capabilities) {
        GTEST_SKIP() << c.term << " is not in the terminal database";
    }
    const CellMapping mapping(c.colours, c.charset, *capabilities);
    std::vector<pc::Cell> row(256);
    std::vector<TerminalCell> mapped(256);
    for (int attribute = 0; attribute < 256; ++attribute) {
        for (int code = 0; code < 256; ++code) {
            row[static_cast<size_t>(code)] =
                pc::Cell{static_cast<uint8_t>(code), static_cast<uint8_t>(attribute)};
        }
        mapping.mapRow(row.data(), mapped.data(), 256);
        for (int code = 0; code < 256; ++code) {
            const TerminalCell wanted = mapping.cellOf(row[static_cast<size_t>(code)]);
            const TerminalCell got = mapped[static_cast<size_t>(code)];
            ASSERT_TRUE(got == wanted)
                << "attribute " << attribute << ", code " << code << ": glyph " << int{got.glyph}
                << " look " << int{got.look.foreground} << "/" << int{got.look.background} << "/"
                << int{got.look.flags} << ", wanted glyph " << int{wanted.glyph} << " look "
                << int{wanted.look.foreground} << "/" << int{wanted.look.background} << "/"
                << int{wanted.look.flags};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RowMapping, testing::ValuesIn(mappingCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
