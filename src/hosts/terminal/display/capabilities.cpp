// Every string has its "$<..>" padding acted on (padding.h), so the strings
// kept here are what the terminal must receive.
#include "hosts/terminal/display/capabilities.h"

#include "hosts/terminal/display/padding.h"
#include "hosts/terminal/display/parameters.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// term.h defines a macro for every capability's long name (bell, lines,
// columns, tab, ...): included last, and those names are not used below.
#include <term.h>

namespace terminal {
namespace {

const char* lookUp(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

// PC colour order (1 blue, 2 green, 4 red) to the terminal's (1 red, 4 blue):
// bits 0 and 2 change places.
int ansiColour(int pc) {
    return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

bool contains(const char* text, std::size_t length, const char* part) {
    const std::size_t partLength = std::strlen(part);
    for (std::size_t at = 0; partLength > 0 && at + partLength <= length; ++at) {
        if (std::memcmp(text + at, part, partLength) == 0) {
            return true;
        }
    }
    return false;
}

bool resetsEverything(const char* text, std::size_t length) {
    return contains(text, length, "\033[m") || contains(text, length, "\033[0m") ||
           contains(text, length, "\033[0;");
}

// TERM as the messages show it: a terminal type is printable ASCII, and any
// other byte (ESC, BEL, a C1 control; TERM may come from a remote client)
// is shown as '?', so nothing in it can act on the terminal.
void addTerminalType(Message& problem, const char* type) {
    problem.add('\'');
    for (const char* at = type; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        problem.add(byte >= 0x20 && byte < 0x7F ? *at : '?');
    }
    problem.add('\'');
}

// Whether `folder` holds a file for `type` under its first letter or that
// letter's hex code, as the terminal database is laid out.
bool folderHoldsType(std::string_view folder, const char* type) {
    char path[PATH_MAX];
    for (const char* form : {"%.*s/%c/%s", "%.*s/%02x/%s"}) {
        const int length = std::snprintf(path, sizeof path, form, static_cast<int>(folder.size()),
                                         folder.data(), static_cast<unsigned char>(type[0]), type);
        struct stat info {};
        if (length > 0 && static_cast<std::size_t>(length) < sizeof path &&
            stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            return true;
        }
    }
    return false;
}

// Whether one of the folders the library searches (TERMINFO, ~/.terminfo,
// TERMINFO_DIRS, the system's) holds a file for `type`: the library reports
// one it can't read just as a type it lacks.
bool databaseHoldsFile(const char* type) {
    if (std::strchr(type, '/') != nullptr) {
        return false;
    }
    const char* home = std::getenv("HOME");
    char homeFolder[PATH_MAX] = {};
    if (home != nullptr && *home != '\0') {
        std::snprintf(homeFolder, sizeof homeFolder, "%s/.terminfo", home);
    }
    const char* lists[] = {std::getenv("TERMINFO"), homeFolder, std::getenv("TERMINFO_DIRS"),
                           "/etc/terminfo:/lib/terminfo:/usr/share/terminfo"};
    for (const char* list : lists) {
        std::string_view left = list != nullptr ? list : "";
        while (!left.empty()) {
            const std::size_t end = std::min(left.find(':'), left.size());
            if (end != 0 && folderHoldsType(left.substr(0, end), type)) {
                return true;
            }
            left.remove_prefix(end < left.size() ? end + 1 : end);
        }
    }
    return false;
}

// `raw` with its parameters put in: by our own expansion where it covers the
// string (every entry of the usual terminals), else by the library's.
const char* withParameters(const char* raw, int first, int second, char (&text)[256]) {
    const int parameters[] = {first, second};
    if (expandParameters(raw, parameters, 2, text, sizeof text)) {
        return text;
    }
    return tiparm(raw, first, second);
}

} // namespace

bool checkTerminal(Message& problem) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        problem.add("reader: standard input and output must be a terminal");
        return false;
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        problem.add(type == nullptr ? "reader: TERM is not set" : "reader: TERM is empty");
        problem.add(", so the terminal type is unknown");
        return false;
    }
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
        problem.add("reader: the terminal type ");
        addTerminalType(problem, type);
        problem.add(databaseHoldsFile(type)
                        ? " has an entry in the terminal database that can't be read"
                        : " is not in the terminal database");
        return false;
    }
    if (lookUp("cup") == nullptr) {
        problem.add("reader: the terminal type ");
        addTerminalType(problem, type);
        problem.add(" cannot place the cursor, which a full-screen reader needs");
        return false;
    }
    return true;
}

bool loadTerminalType(const char* type) {
    // Each setupterm() loads an entry of its own; the one loaded before is let
    // go first, so loading one type after another keeps only the last.
    if (cur_term != nullptr) {
        del_curterm(cur_term);
    }
    int error = 0;
    return setupterm(type, STDOUT_FILENO, &error) == 0;
}

CapString Capabilities::prepare(const char* raw, int affectedLines) {
    const std::size_t room = sizeof arena_ - used_;
    const std::size_t length =
        applyPadding(raw, affectedLines, padding_, arena_ + used_, room < 255 ? room : 255);
    if (length == 0) {
        return {};
    }
    const CapString string{static_cast<uint16_t>(used_), static_cast<uint8_t>(length)};
    used_ += length;
    return string;
}

CapString Capabilities::fixed(const char* name) {
    return prepare(lookUp(name));
}

void Capabilities::counted(CapString* table, std::size_t size, const char* name, int firstValue) {
    const char* raw = lookUp(name);
    char text[256];
    for (std::size_t index = static_cast<std::size_t>(firstValue); raw != nullptr && index < size;
         ++index) {
        table[index] = prepare(withParameters(raw, static_cast<int>(index), 0, text));
    }
}

void Capabilities::colourTables() {
    const char* setForeground = lookUp("setaf");
    const char* setBackground = lookUp("setab");
    const int foregrounds = colours >= 16 ? 16 : 8;
    char text[256];
    for (int pc = 0; setForeground != nullptr && pc < foregrounds; ++pc) {
        foreground[pc] = prepare(withParameters(setForeground, ansiColour(pc), 0, text));
    }
    for (int pc = 0; setBackground != nullptr && pc < 8; ++pc) {
        background[pc] = prepare(withParameters(setBackground, ansiColour(pc), 0, text));
    }
}

void Capabilities::repeatTails() {
    for (CapString& tail : repeatTail) {
        tail = CapString{};
    }
    const char* raw = lookUp("rep");
    char text[256];
    for (int count = 2; raw != nullptr && count <= maxColumns; ++count) {
        const char* formatted = withParameters(raw, 'x', count, text);
        if (formatted == nullptr || formatted[0] != 'x' || std::strchr(formatted + 1, 'x')) {
            for (CapString& tail : repeatTail) {
                tail = CapString{};
            }
            return;
        }
        repeatTail[count] = prepare(formatted + 1);
    }
}

void Capabilities::loadFlagsAndNumbers() {
    static constexpr struct {
        bool Capabilities::*flag;
        const char* name;
    } flags[] = {
        {&Capabilities::autoMargins, "am"},      {&Capabilities::newlineGlitch, "xenl"},
        {&Capabilities::backColourErase, "bce"}, {&Capabilities::moveInStandout, "msgr"},
        {&Capabilities::moveInInsert, "mir"},
    };
    for (const auto& entry : flags) {
        this->*entry.flag = tigetflag(entry.name) > 0;
    }
    // A number the entry lacks (-1) or cancels (-2) counts as 0.
    static constexpr struct {
        int Capabilities::*number;
        const char* name;
    } numbers[] = {{&Capabilities::colours, "colors"}, {&Capabilities::pairs, "pairs"}};
    for (const auto& entry : numbers) {
        const int value = tigetnum(entry.name);
        this->*entry.number = value > 0 ? value : 0;
    }
    eightColumnTabs = tigetnum("it") == 8;
    const int paddingBaudRate = tigetnum("pb");
    padding_.paddingBaudRate = paddingBaudRate > 0 ? paddingBaudRate : 0;
    padding_.flowControl = tigetflag("xon") > 0;
    padding_.noPadCharacter = tigetflag("npc") > 0;
    padding_.lineBaudRate = lineBaudRate(STDOUT_FILENO);
    const char* pad = lookUp("pad");
    padding_.padCharacter = pad != nullptr ? pad[0] : '\0';
}

void Capabilities::load() {
    loadFlagsAndNumbers();
    used_ = 1;
    loadStrings();
    colourTables();
    repeatTails();
    cup_ = lookUp("cup");
    region_ = lookUp("csr");
    if (cup_ == nullptr || !cupForm_.read(cup_)) {
        cupForm_ = DecimalForm{};
    }
    if (region_ == nullptr || !regionForm_.read(region_)) {
        regionForm_ = DecimalForm{};
    }
    loadLineSet();

    const char* reset = text(exitAttributes);
    sgr0ResetsColours = resetsEverything(reset, exitAttributes.length);
    sgr0EndsLineSet =
        exitLineSet.present() && contains(reset, exitAttributes.length, text(exitLineSet));
    rmulIsReset = resetsEverything(text(exitUnderline), exitUnderline.length);
}

void Capabilities::loadStrings() {
    // The strings sent as they are, and those kept for every count the
    // screen can need, by their terminfo names.
    static constexpr struct {
        CapString Capabilities::*string;
        const char* name;
    } fixedStrings[] = {
        {&Capabilities::carriageReturn, "cr"},    {&Capabilities::cursorUp, "cuu1"},
        {&Capabilities::cursorDown, "cud1"},      {&Capabilities::cursorRight, "cuf1"},
        {&Capabilities::cursorLeft, "cub1"},      {&Capabilities::home, "home"},
        {&Capabilities::clear, "clear"},          {&Capabilities::clearToEnd, "el"},
        {&Capabilities::exitAttributes, "sgr0"},  {&Capabilities::bold, "bold"},
        {&Capabilities::blink, "blink"},          {&Capabilities::reverse, "rev"},
        {&Capabilities::underline, "smul"},       {&Capabilities::exitUnderline, "rmul"},
        {&Capabilities::enterLineSet, "smacs"},   {&Capabilities::exitLineSet, "rmacs"},
        {&Capabilities::enableLineSet, "enacs"},  {&Capabilities::hideCursor, "civis"},
        {&Capabilities::showCursor, "cnorm"},     {&Capabilities::enterScreen, "smcup"},
        {&Capabilities::exitScreen, "rmcup"},     {&Capabilities::scrollForward, "ind"},
        {&Capabilities::scrollReverse, "ri"},     {&Capabilities::beep, "bel"},
        {&Capabilities::originalColours, "op"},   {&Capabilities::deleteCharacter, "dch1"},
        {&Capabilities::insertCharacter, "ich1"}, {&Capabilities::insertLine, "il1"},
        {&Capabilities::deleteLine, "dl1"},       {&Capabilities::keypadTransmit, "smkx"},
        {&Capabilities::keypadLocal, "rmkx"},     {&Capabilities::tabForward, "ht"},
        {&Capabilities::backTab, "cbt"},
    };
    for (const auto& entry : fixedStrings) {
        this->*entry.string = fixed(entry.name);
    }
    const struct {
        CapString* table;
        std::size_t size;
        const char* name;
        int firstValue;
    } countedStrings[] = {
        {columnAddress, std::size(columnAddress), "hpa", 0},
        {rowAddress, std::size(rowAddress), "vpa", 0},
        {right, std::size(right), "cuf", 1},
        {left, std::size(left), "cub", 1},
        {up, std::size(up), "cuu", 1},
        {down, std::size(down), "cud", 1},
        {eraseCharacters, std::size(eraseCharacters), "ech", 1},
        {insertLines, std::size(insertLines), "il", 1},
        {deleteLines, std::size(deleteLines), "dl", 1},
        {scrollUp, std::size(scrollUp), "indn", 1},
        {scrollDown, std::size(scrollDown), "rin", 1},
        {deleteCharacters, std::size(deleteCharacters), "dch", 1},
        {insertCharacters, std::size(insertCharacters), "ich", 1},
    };
    for (const auto& entry : countedStrings) {
        counted(entry.table, entry.size, entry.name, entry.firstValue);
    }
    // Insert mode only where a character written in it needs nothing after
    // it (no insert padding) and can be left again.
    if (lookUp("ip") == nullptr && lookUp("smir") != nullptr && lookUp("rmir") != nullptr) {
        enterInsert = fixed("smir");
        exitInsert = fixed("rmir");
    } else {
        enterInsert = exitInsert = CapString{};
    }
}

// acsc: pairs of a VT100 line-drawing character and the terminal's own.
void Capabilities::loadLineSet() {
    std::memset(lineSet_, 0, sizeof lineSet_);
    if (const char* pairsText = lookUp("acsc")) {
        for (; pairsText[0] != '\0' && pairsText[1] != '\0'; pairsText += 2) {
            const auto vt100 = static_cast<unsigned char>(pairsText[0]);
            if (vt100 < sizeof lineSet_) {
                lineSet_[vt100] = pairsText[1];
            }
        }
    }
}

std::size_t Capabilities::formatCup(int row, int column, char* out, std::size_t room) const {
    if (!cupForm_.empty()) {
        return cupForm_.format(row, column, out, room);
    }
    char text[256];
    return cup_ != nullptr
               ? applyPadding(withParameters(cup_, row, column, text), 1, padding_, out, room)
               : 0;
}

std::size_t Capabilities::formatRegion(int top, int bottom, char* out, std::size_t room) const {
    if (!regionForm_.empty()) {
        return regionForm_.format(top, bottom, out, room);
    }
    char text[256];
    return region_ != nullptr
               ? applyPadding(withParameters(region_, top, bottom, text), 1, padding_, out, room)
               : 0;
}

std::size_t Capabilities::cupLength(int row, int column, std::size_t room) const {
    if (!cupForm_.empty()) {
        return cupForm_.length(row, column, room);
    }
    char text[256];
    return formatCup(row, column, text, room < sizeof text ? room : sizeof text);
}

std::size_t Capabilities::regionLength(int top, int bottom, std::size_t room) const {
    if (!regionForm_.empty()) {
        return regionForm_.length(top, bottom, room);
    }
    char text[256];
    return formatRegion(top, bottom, text, room < sizeof text ? room : sizeof text);
}

char Capabilities::lineSetCharacter(char vt100) const {
    const auto index = static_cast<unsigned char>(vt100);
    return index < sizeof lineSet_ ? lineSet_[index] : '\0';
}

} // namespace terminal
