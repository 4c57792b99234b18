// Long seeded random key sequences on random texts. After every key: the view
// invariants hold, the view is where a line-count model of the commands puts
// it, the window shows exactly what a fresh page redraw from top shows, and
// nothing outside the window has changed since the layout was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/screen/layout.h"
#include "core/screen/text_window.h"
#include "core/text/line_navigation.h"
#include "core/text/text_loader.h"
#include "core/viewer/commands.h"
#include "support/fake_pc.h"

namespace viewer {
namespace {

using Rng = std::mt19937;

int uniform(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// One byte of a line: mostly printable ASCII, some code page 437 glyphs from
// 80h up, tabs, stray carriage returns and other control codes (never a line feed).
char randomByte(Rng& rng) {
    const int kind = uniform(rng, 0, 99);
    if (kind < 70) {
        return static_cast<char>(uniform(rng, 0x20, 0x7F));
    }
    if (kind < 82) {
        return static_cast<char>(uniform(rng, 0x80, 0xFF));
    }
    if (kind < 88) {
        return '\t';
    }
    if (kind < 92) {
        return '\r';
    }
    const int control = uniform(rng, 0x00, 0x1E);
    return static_cast<char>(control == 0x0A ? 0x1F : control);
}

// Lengths: some empty, most within the window's 72 columns, some far longer.
std::string randomLine(Rng& rng, int longestShort) {
    const int kind = uniform(rng, 0, 99);
    int length = 0;
    if (kind < 12) {
        length = 0;
    } else if (kind < 80) {
        length = uniform(rng, 1, longestShort);
    } else if (kind < 95) {
        length = uniform(rng, 73, 200);
    } else {
        length = uniform(rng, 200, 400);
    }
    std::string line;
    for (int i = 0; i < length; ++i) {
        line += randomByte(rng);
    }
    return line;
}

std::string lineEnding(Rng& rng) {
    return uniform(rng, 0, 1) == 0 ? "\r\n" : "\n";
}

std::string randomLines(Rng& rng, int count, int longestShort = 78) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += randomLine(rng, longestShort) + lineEnding(rng);
    }
    return text;
}

std::string mostlyEmptyLines(Rng& rng) {
    std::string text = "\n";
    for (int i = 0; i < 60; ++i) {
        text += uniform(rng, 0, 2) == 0 ? randomLine(rng, 20) + "\n" : lineEnding(rng);
    }
    return text;
}

// Bytes after the last line feed belong to no line and are never shown.
std::string withTrailingBytes(Rng& rng) {
    std::string text = randomLines(rng, 45);
    for (int i = 0; i < 30; ++i) {
        text += randomByte(rng);
    }
    return text;
}

// The largest text a read can bring in: 65,535 bytes, the last a line feed.
std::string fullBuffer(Rng& rng) {
    std::string text;
    while (text.size() < 65535 - 500) {
        text += randomLine(rng, 78) + lineEnding(rng);
    }
    while (text.size() < 65534) {
        const size_t room = 65534 - text.size();
        const size_t length = std::min<size_t>(room - 1, static_cast<size_t>(uniform(rng, 0, 60)));
        text += std::string(length, 'z');
        text += '\n';
    }
    text += '\n';
    return text;
}

struct PropertyCase {
    const char* name;
    uint32_t seed;
    std::function<std::string(Rng&)> makeText;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const PropertyCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<PropertyCase> propertyCases() {
    std::vector<PropertyCase> cases;
    const std::vector<std::pair<const char*, std::function<std::string(Rng&)>>> kinds = {
        {"Short", [](Rng& rng) { return randomLines(rng, uniform(rng, 1, 18)); }},
        {"Exactly19", [](Rng& rng) { return randomLines(rng, 19); }},
        {"Exactly20", [](Rng& rng) { return randomLines(rng, 20); }},
        {"Long", [](Rng& rng) { return randomLines(rng, uniform(rng, 100, 400)); }},
        {"LongLines", [](Rng& rng) { return randomLines(rng, uniform(rng, 40, 80), 400); }},
        {"MostlyEmptyLines", mostlyEmptyLines},
        {"TrailingBytes", withTrailingBytes},
        {"FullBuffer", fullBuffer},
    };
    for (const auto& [name, make] : kinds) {
        for (const uint32_t seed : {11u, 4242u}) {
            cases.push_back({name, seed, make});
        }
    }
    return cases;
}

// The keys pressed: the table's keys, and some that no entry holds.
const std::vector<platform::Key> pressable = {
    fake::keyPgDn,  fake::keyPgUp, fake::keyDown, fake::keyUp,  fake::keyLeft,
    fake::keyRight, fake::keyHome, fake::keyEnd,  fake::keyEsc, fake::keyA,
    fake::keyEnter, {0x00, 0x00},  {0x52, 0x00},  {0x4C, 0x35}, // Insert, keypad 5
};

// Where the commands should leave the view, counted in lines: `top` is the
// index of the first line shown, and the last full page starts at lines - 19.
struct Model {
    int lines = 0;
    int top = 0;
    int startColumn = 4;
    int skipCount = 1;

    int lastTop() const { return std::max(0, lines - 19); }
    bool onLastPage() const { return top + 19 >= lines; }

    void press(uint8_t scan) {
        switch (scan) {
        case 0x51: // PgDn
            top = onLastPage() ? top : std::min(top + 19, lastTop());
            break;
        case 0x49: // PgUp
            top = std::max(0, top - 19);
            break;
        case 0x50: // Down
            top = onLastPage() ? top : top + 1;
            break;
        case 0x48: // Up
            top = std::max(0, top - 1);
            break;
        case 0x47: // Home
            top = 0;
            break;
        case 0x4F: // End
            top = onLastPage() ? top : lastTop();
            break;
        case 0x4B: // Left: hidden characters come back first
            if (startColumn < 76) {
                if (skipCount > 1) {
                    --skipCount;
                } else {
                    ++startColumn;
                }
            }
            break;
        case 0x4D: // Right: back to column 4 first, then hide one more
            if (startColumn != 4) {
                --startColumn;
            } else if (skipCount < 77) {
                ++skipCount;
            }
            break;
        default:
            break;
        }
    }
};

bool inRegion(uint8_t row, uint8_t column) {
    return row >= screen::regionTop && row <= screen::regionBottom &&
           column >= screen::regionLeft && column <= screen::regionRight;
}

class PropertyTest : public ::testing::TestWithParam<PropertyCase> {
  protected:
    void load(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->put(static_cast<uint16_t>(i), static_cast<uint8_t>(bytes[i]));
        }
        buffer->setTextEnd(text::findTextEnd(*buffer, static_cast<uint16_t>(bytes.size())));
        starts = {0};
        for (size_t i = 0; i < buffer->textEnd(); ++i) {
            if (bytes[i] == '\n') {
                starts.push_back(static_cast<uint16_t>(i + 1));
            }
        }
        model.lines = static_cast<int>(starts.size()) - 1;
    }

    int lineAt(uint16_t offset) const {
        const auto found = std::lower_bound(starts.begin(), starts.end(), offset);
        return found != starts.end() && *found == offset ? static_cast<int>(found - starts.begin())
                                                         : -1;
    }

    testing::AssertionResult invariantsHold() const {
        const screen::ViewState& view = context.view;
        if (view.bottom != text::advancePage(*buffer, view.top)) {
            return testing::AssertionFailure() << "bottom is not advancePage(top)";
        }
        if (view.startColumn < 4 || view.startColumn > 76) {
            return testing::AssertionFailure() << "startColumn " << int(view.startColumn);
        }
        if (view.skipCount < 1 || view.skipCount > 77) {
            return testing::AssertionFailure() << "skipCount " << int(view.skipCount);
        }
        if (view.startColumn > 4 && view.skipCount != 1) {
            return testing::AssertionFailure() << "startColumn above 4 while characters are hidden";
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult viewMatchesModel() const {
        const screen::ViewState& view = context.view;
        const int top = lineAt(view.top);
        const int bottom = lineAt(view.bottom);
        if (top != model.top || bottom != std::min(model.top + 19, model.lines)) {
            return testing::AssertionFailure()
                   << "lines " << top << "-" << bottom << " shown, expected from " << model.top
                   << " of " << model.lines;
        }
        if (view.startColumn != model.startColumn || view.skipCount != model.skipCount) {
            return testing::AssertionFailure()
                   << "shift " << int(view.startColumn) << "/" << int(view.skipCount)
                   << ", expected " << model.startColumn << "/" << model.skipCount;
        }
        return testing::AssertionSuccess();
    }

    // The window against a fresh redraw with the same view on the second
    // screen, and every other cell against the screen as the layout left it.
    testing::AssertionResult screenMatches() {
        reference.view = context.view;
        screen::redrawPage(reference);
        for (uint8_t row = 0; row < 25; ++row) {
            for (uint8_t column = 0; column < 80; ++column) {
                const auto& cell = pc.video.cell(row, column);
                const auto& expected = inRegion(row, column) ? referencePc.video.cell(row, column)
                                                             : afterLayout.cell(row, column);
                if (!(cell == expected)) {
                    return testing::AssertionFailure()
                           << "cell " << int(row) << "," << int(column) << " holds "
                           << int(cell.character) << "/" << int(cell.attribute) << ", expected "
                           << int(expected.character) << "/" << int(expected.attribute);
                }
            }
        }
        if (pc.video.outOfGridAccesses() != 0 || pc.video.cursorRow() != 22 ||
            pc.video.cursorColumn() != 3) {
            return testing::AssertionFailure() << "cell outside the grid or cursor moved";
        }
        return testing::AssertionSuccess();
    }

    void checkAll(const std::string& after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(invariantsHold());
        ASSERT_TRUE(viewMatchesModel());
        ASSERT_TRUE(screenMatches());
    }

    // Runs the key's command as the key loop would, and checks the result.
    void press(platform::Key key, const std::string& where) {
        const Command command = findCommand(key.scan);
        const screen::ViewState before = context.view;
        if (command != nullptr) {
            const CommandResult result = command(context);
            ASSERT_EQ(result, key.scan == 0x01 ? CommandResult::Exit : CommandResult::Continue)
                << where;
        }
        if (command == nullptr || key.scan == 0x01 || key.scan == 0x43 || key.scan == 0x44) {
            ASSERT_EQ(context.view, before) << where;
        }
        if (key.scan == 0x43 || key.scan == 0x44) {
            ASSERT_FALSE(pc.printed.empty()) << where;
        }
        pc.printed.clear();
        model.press(key.scan);
        checkAll(where);
    }

    fake::FakePc pc;
    fake::FakePc referencePc;
    config::ReaderConfig config = config::defaultConfig;
    std::unique_ptr<text::TextBuffer> buffer = std::make_unique<text::TextBuffer>();
    screen::ViewContext context{pc, config, *buffer};
    screen::ViewContext reference{referencePc, config, *buffer};
    pc::PcVideo afterLayout;
    std::vector<uint16_t> starts; // every line start, then textEnd
    Model model;
};

TEST_P(PropertyTest, RandomKeysKeepViewAndWindowConsistent) {
    const PropertyCase& c = GetParam();
    Rng rng(c.seed);
    load(c.makeText(rng));
    ASSERT_GT(model.lines, 0);
    screen::drawLayout(pc, config);
    screen::drawLayout(referencePc, config);
    pc.setCursor(22, 3);
    afterLayout = pc.video;
    ASSERT_EQ(PageDown(context), CommandResult::Continue);
    checkAll("first page");

    int pressed = 0;
    while (pressed < 3000 && !HasFatalFailure()) {
        platform::Key key =
            pressable[static_cast<size_t>(uniform(rng, 0, int(pressable.size()) - 1))];
        int times = uniform(rng, 0, 3) == 0 ? uniform(rng, 2, 90) : 1;
        // Printing, with a printer always ready: now and then, once at a time.
        if (uniform(rng, 0, 99) < 2) {
            key = uniform(rng, 0, 3) == 0 ? fake::keyF10 : fake::keyF9;
            times = 1;
        }
        for (int i = 0; i < times && !HasFatalFailure(); ++i, ++pressed) {
            std::ostringstream where;
            where << c.name << " seed " << c.seed << ", key " << pressed << " scan "
                  << int(key.scan);
            press(key, where.str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, PropertyTest, ::testing::ValuesIn(propertyCases()),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param.name) + "_" +
                                    std::to_string(caseInfo.param.seed);
                         });

} // namespace
} // namespace viewer
