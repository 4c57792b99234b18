// The ncursesw side of the terminal backend. The PC's colour order differs from
// the terminal's (PC 1 is blue, 4 red); bit 3 is intensity, bit 7 blink.
#include "frame/terminal/terminal_screen.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

#include "frame/emulated/cp437.h"

namespace frame::terminal {
namespace {

using emulated::Cell;
using emulated::PcVideo;

constexpr int pcRows = 25;
constexpr int pcColumns = 80;
constexpr int minRows = 24;
// On a 24-row terminal this row, a blank margin until the shutdown, is left out.
constexpr int droppedRow = 22;

// Indexed by the low three bits of a PC colour: PC 4 (red) gives COLOR_RED, which curses numbers
// 1.
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What the signal handler needs, set up before curses starts.
termios savedModes{};
// Stays false when the modes could not be read, so emergencyRestore does not apply an all-zero
// termios.
bool haveSavedModes = false;
// Built ahead of time in a fixed array, because looking up capabilities and growing a string are
// not allowed in a signal handler.
char resetSequence[128] = {};
std::size_t resetLength = 0;

// The mode fixes how an attribute maps to a pair number. setUpColours and lookOf must use the same
// formula for each mode.
enum class ColourMode { Monochrome, Eight, Sixteen };

struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    // Set when the character must not be seen; the drawing code then puts a space in its place.
    bool hidden = false;
};

// Follows the monochrome adapter's reading of an attribute: 70h is reversed, 01h underlined, 00h
// invisible, and other combinations plain. Intensity and blink are added on top, so 09h is
// underlined and bold.
Look monochromeLook(uint8_t attribute) {
    Look look;
    const int foreground = attribute & 0x07;
    const int background = (attribute >> 4) & 0x07;
    if (background != 0 && foreground == 0) {
        look.attributes |= A_REVERSE;
    } else if (background == 0 && foreground == 0) {
        look.hidden = true;
    } else if (background == 0 && foreground == 1) {
        look.attributes |= A_UNDERLINE;
    }
    // Bold is withheld from hidden cells, so 08h comes out as a plain blank.
    if ((attribute & 0x08) != 0 && !look.hidden) {
        look.attributes |= A_BOLD;
    }
    if ((attribute & 0x80) != 0) {
        look.attributes |= A_BLINK;
    }
    return look;
}

// With 64 pairs, pair 0 (the terminal's own white on black) stands for 07h and
// the pair that would be 07h's takes black on black.
short eightColourPair(int foreground, int background) {
    // The plain index is background * 8 + foreground, and only 0 and 7 trade places: 07h gives
    // pair 0, 00h gives pair 7, and white on blue gives 1 * 8 + 7 = 15.
    const int index = background * 8 + foreground;
    if (index == 7) {
        return 0;
    }
    return static_cast<short>(index == 0 ? 7 : index);
}

// Takes rows first, although the message names columns first.
std::string sizeNotice(int rowCount, int columnCount) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The reader needs a terminal of at least 80 columns and 24 rows; "
                  "this one is %d by %d. Please make it larger.",
                  columnCount, rowCount);
    return text;
}

void appendCapability(std::string& out, const char* name) {
    const char* value = tigetstr(name);
    // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
    // string capability. In both cases nothing is added, so callers need not test first.
    if (value != nullptr && value != reinterpret_cast<char*>(-1)) {
        out += value;
    }
}

} // namespace

// Returns the message to print, or nothing when the terminal will do. It sets up and releases its
// own terminal entry, leaving newterm to load one again later.
std::optional<std::string> checkTerminal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return "reader: standard input and output must be a terminal";
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        return "reader: TERM is not set, so the terminal type is unknown";
    }
    int error = 0;
    // With an error pointer setupterm returns on failure; with null it would print its own message
    // and end the program.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        return std::string("reader: the terminal type '") + type +
               "' is not in the terminal database";
    }
    const char* cursorAddress = tigetstr("cup");
    // Decided before del_curterm, since the string belongs to the terminal entry freed there.
    const bool addressable =
        cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        return std::string("reader: the terminal type '") + type +
               "' cannot place the cursor, which a full-screen reader needs";
    }
    return std::nullopt;
}

struct TerminalScreen::Impl {
    SCREEN* screen = nullptr;
    bool utf8 = false;
    ColourMode colours = ColourMode::Monochrome;
    // The cells last handed to curses, indexed by PC row and not by terminal row. They count only
    // while valid is true.
    Cell shown[pcRows][pcColumns]{};
    bool valid = false;
    // Keeps show() from repainting the size notice on each call; resized() clears it so that the
    // new size is reported.
    bool noticeShown = false;
    // The row count of the last drawing, 24 or 25. When it changes, the rows below the dropped one
    // sit elsewhere, so everything is drawn again.
    int mappedRows = 0;
    uint32_t beepsShown = 0;
    uint32_t generationShown = 0;

    void setUpColours(bool monochromeRequested);
    Look lookOf(uint8_t attribute) const;
    void drawCell(int y, int x, const Cell& cell);
    void showNotice();
    void paintFinal(const PcVideo& video);
};

void TerminalScreen::Impl::setUpColours(bool monochromeRequested) {
    colours = ColourMode::Monochrome;
    // The order of the tests matters: COLORS and COLOR_PAIRS have meaning only after start_color
    // has succeeded.
    if (monochromeRequested || !has_colors() || start_color() != OK || COLORS < 8) {
        return;
    }
    // The highest pair is 1 + 7 * 16 + 15 = 128, and with pair 0 that takes 129 pairs.
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                const auto pair = static_cast<short>(1 + background * 16 + foreground);
                // The bright half lies 8 above the terminal's own order: PC 12, bright red,
                // becomes 1 + 8 = 9.
                const auto fore =
                    static_cast<short>(cursesColour[foreground & 7] + (foreground & 8));
                init_pair(pair, fore, cursesColour[background]);
            }
        }
        colours = ColourMode::Sixteen;
        return;
    }
    // With eight colours but fewer than 64 pairs the mode stays monochrome.
    if (COLOR_PAIRS >= 64) {
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 8; ++foreground) {
                const short pair = eightColourPair(foreground, background);
                // Pair 0 is the terminal's default and cannot be set by an ordinary init_pair.
                if (pair != 0) {
                    init_pair(pair, cursesColour[foreground], cursesColour[background]);
                }
            }
        }
        colours = ColourMode::Eight;
    }
}

Look TerminalScreen::Impl::lookOf(uint8_t attribute) const {
    if (colours == ColourMode::Monochrome) {
        return monochromeLook(attribute);
    }
    Look look;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    if (colours == ColourMode::Sixteen) {
        // The same formula as in setUpColours: 1Eh gives 1 + 16 + 14 = 31. The background has
        // three bits only, as bit 7 is blink.
        look.pair = static_cast<short>(1 + background * 16 + foreground);
    } else {
        look.pair = eightColourPair(foreground & 7, background);
        // Eight colours have no bright half, so intensity is shown as bold.
        if ((foreground & 8) != 0) {
            look.attributes |= A_BOLD;
        }
    }
    if ((attribute & 0x80) != 0) {
        look.attributes |= A_BLINK;
    }
    return look;
}

void TerminalScreen::Impl::drawCell(int y, int x, const Cell& cell) {
    const Look look = lookOf(cell.attribute);
    const uint8_t code = look.hidden ? uint8_t{' '} : cell.character;
    if (utf8) {
        const wchar_t glyph[2] = {static_cast<wchar_t>(emulated::cp437ToUnicode(code)), L'\0'};
        cchar_t wide{};
        setcchar(&wide, glyph, look.attributes, look.pair, nullptr);
        mvadd_wch(y, x, &wide);
        return;
    }
    const char line = emulated::cp437LineDrawing(code);
    const chtype glyph =
        line != 0 ? NCURSES_ACS(line)
                  : static_cast<chtype>(static_cast<uint8_t>(emulated::cp437ToAscii(code)));
    // The pair is packed into the chtype, whose colour field holds up to 255; the highest pair
    // used is 128.
    mvaddch(y, x, glyph | look.attributes | static_cast<chtype>(COLOR_PAIR(look.pair)));
}

void TerminalScreen::Impl::showNotice() {
    erase();
    const std::string notice = sizeNotice(LINES, COLS);
    // A width of at least 1 keeps the loop below moving forward.
    const int width = COLS > 0 ? COLS : 1;
    int y = 0;
    // The notice is cut by width, not at words: 108 characters on 40 columns take three rows. Rows
    // that do not fit are dropped.
    for (std::size_t start = 0; start < notice.size() && y < LINES;
         start += static_cast<std::size_t>(width)) {
        mvaddnstr(y++, 0, notice.c_str() + start, width);
    }
    curs_set(0);
    refresh();
    noticeShown = true;
    // The notice has overwritten the page, so the stored cells no longer describe the screen.
    valid = false;
}

TerminalScreen::TerminalScreen(bool monochromeRequested) : impl_(new Impl) {
    // Must come before newterm and cbreak change the modes, or the handler would restore the
    // changed ones.
    if (tcgetattr(STDIN_FILENO, &savedModes) == 0) {
        haveSavedModes = true;
    }
    // Reads the locale in force, so setlocale has to run before this object is made for UTF-8 to
    // be seen.
    impl_->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    impl_->screen = newterm(nullptr, stdout, stdin);
    set_term(impl_->screen);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Curses leaves the escape sequences of special keys undecoded.
    keypad(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    // start_color needs the screen that newterm made.
    impl_->setUpColours(monochromeRequested);
    monochrome_ = impl_->colours == ColourMode::Monochrome;

    // The order on the wire is attributes off, cursor visible, then back from the alternate
    // screen.
    std::string reset;
    appendCapability(reset, "sgr0");
    appendCapability(reset, "cnorm");
    appendCapability(reset, "rmcup");
    // All or nothing: a sequence that does not fit is left out entirely, since one cut in the
    // middle could garble what is printed next.
    resetLength = reset.size() < sizeof resetSequence ? reset.size() : 0;
    std::memcpy(resetSequence, reset.data(), resetLength);
}

TerminalScreen::~TerminalScreen() {
    // Does nothing after finish(), which has already released the screen and cleared the pointer.
    abandon();
    delete impl_;
}

// Brings the terminal in line with the PC screen, drawing just the cells that differ from the
// stored copy. When nothing has changed since the last call it returns without touching curses.
void TerminalScreen::show(const PcVideo& video) {
    Impl& s = *impl_;
    if (s.screen == nullptr) {
        return;
    }
    if (LINES < minRows || COLS < pcColumns) {
        if (!s.noticeShown) {
            s.showNotice();
        }
        return;
    }
    const int rows = LINES >= pcRows ? pcRows : minRows;
    if (!s.valid || s.mappedRows != rows) {
        if (s.noticeShown) {
            erase();
            s.noticeShown = false;
        }
        // Reached also on a bare change of row count, where the stored cells must be distrusted as
        // well.
        s.valid = false;
        s.mappedRows = rows;
    } else if (s.generationShown == video.generation() && s.beepsShown == video.beeps()) {
        return;
    }
    for (int row = 0; row < pcRows; ++row) {
        if (rows == minRows && row == droppedRow) {
            continue;
        }
        // On 24 rows, PC rows 23 and 24 move up to terminal rows 22 and 23.
        const int y = (rows == minRows && row > droppedRow) ? row - 1 : row;
        for (int column = 0; column < pcColumns; ++column) {
            const Cell& cell = video.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            // The dropped row is never stored, which does no harm: going to 25 rows clears valid
            // and draws it.
            if (!s.valid || !(s.shown[row][column] == cell)) {
                s.drawCell(y, column, cell);
                s.shown[row][column] = cell;
            }
        }
    }
    s.valid = true;
    const int cursorRow = video.cursorRow();
    const int cursorColumn = video.cursorColumn();
    // A cursor outside the grid or on the dropped row has no place on the terminal, so it is
    // hidden.
    const bool cursorShown = cursorRow < pcRows && cursorColumn < pcColumns &&
                             !(rows == minRows && cursorRow == droppedRow);
    if (cursorShown) {
        move((rows == minRows && cursorRow > droppedRow) ? cursorRow - 1 : cursorRow, cursorColumn);
    }
    curs_set(cursorShown ? 1 : 0);
    // Beeps are compared as a count, so several since the last call sound once.
    if (video.beeps() != s.beepsShown) {
        beep();
        s.beepsShown = video.beeps();
    }
    s.generationShown = video.generation();
    refresh();
}

// Takes over the new size but draws nothing; the next show() paints the page or the notice in
// full.
void TerminalScreen::resized() {
    if (impl_->screen == nullptr) {
        return;
    }
    winsize size{};
    // A terminal may report 0 by 0 when it does not know its size; the old size is then kept.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    impl_->valid = false;
    impl_->noticeShown = false;
    // Makes the next refresh clear and repaint everything, as the terminal may have rearranged its
    // contents.
    clearok(curscr, TRUE);
}

// Writes the last screen as raw capabilities, because curses has already ended. Rows are not
// shifted here: a 24-row terminal gets PC rows 0 to 23, with row 22 included.
void TerminalScreen::Impl::paintFinal(const PcVideo& video) {
    std::string out;
    appendCapability(out, "sgr0");
    appendCapability(out, "clear");
    const int rows = LINES < pcRows ? LINES : pcRows;
    const int shownColumns = COLS < pcColumns ? COLS : pcColumns;
    const char* address = tigetstr("cup");
    const bool canAddress = address != nullptr && address != reinterpret_cast<char*>(-1);
    // No attribute byte equals -1, so the first cell written sends its attributes.
    int lastLook = -1;
    for (int row = 0; row < rows && canAddress; ++row) {
        int used = shownColumns;
        // Trailing blanks are cut only in the plain 07h attribute; blanks in another attribute may
        // show a coloured background and are kept.
        while (used > 0 && video.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(used - 1)) ==
                               Cell{' ', 0x07}) {
            --used;
        }
        if (row == LINES - 1 && used == COLS) {
            --used; // writing the terminal's last cell could scroll it
        }
        out += tiparm(address, row, 0);
        for (int column = 0; column < used; ++column) {
            const Cell& cell = video.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            if (cell.attribute != lastLook) {
                const Look look = lookOf(cell.attribute);
                // Resets colours and attributes together, so everything the new attribute needs is
                // sent again after it.
                appendCapability(out, "sgr0");
                if ((look.attributes & A_BOLD) != 0)
                    appendCapability(out, "bold");
                if ((look.attributes & A_BLINK) != 0)
                    appendCapability(out, "blink");
                if ((look.attributes & A_REVERSE) != 0)
                    appendCapability(out, "rev");
                if ((look.attributes & A_UNDERLINE) != 0)
                    appendCapability(out, "smul");
                if (colours != ColourMode::Monochrome) {
                    const char* fore = tigetstr("setaf");
                    const char* back = tigetstr("setab");
                    const int foreground = cell.attribute & 0x0F;
                    const int colour = cursesColour[foreground & 7] +
                                       (colours == ColourMode::Sixteen ? (foreground & 8) : 0);
                    if (fore != nullptr && fore != reinterpret_cast<char*>(-1))
                        out += tiparm(fore, colour);
                    if (back != nullptr && back != reinterpret_cast<char*>(-1))
                        out += tiparm(back, cursesColour[(cell.attribute >> 4) & 7]);
                }
                lastLook = cell.attribute;
            }
            const Look look = lookOf(cell.attribute);
            const uint8_t code = look.hidden ? uint8_t{' '} : cell.character;
            out +=
                utf8 ? emulated::cp437ToUtf8(code) : std::string(1, emulated::cp437ToAscii(code));
        }
        appendCapability(out, "sgr0");
        // The reset at the row's end cancelled the attributes, so the next row must send them even
        // if its first cell matches.
        lastLook = -1;
    }
    // A cursor below the last row shown is placed on that row.
    const int cursorRow = video.cursorRow() < rows ? video.cursorRow() : rows - 1;
    if (canAddress && cursorRow >= 0) {
        out += tiparm(address, cursorRow,
                      video.cursorColumn() < shownColumns ? video.cursorColumn() : 0);
    }
    appendCapability(out, "cnorm");
    // A beep rung since the last wait (the text file error's BEL, with no wait
    // between it and the shutdown) would otherwise never reach the terminal.
    if (video.beeps() != beepsShown) {
        appendCapability(out, "bel");
        beepsShown = video.beeps();
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void TerminalScreen::finish(const PcVideo& video) {
    if (impl_->screen == nullptr) {
        return;
    }
    // Ends curses first, so that the final picture is written after curses has left its own screen
    // and remains visible. delscreen waits until after paintFinal, which still looks up
    // capabilities.
    endwin();
    impl_->paintFinal(video);
    delscreen(impl_->screen);
    impl_->screen = nullptr;
}

// Leaves curses without painting a final screen. Clearing the pointer makes a second call, or a
// later show(), do nothing.
void TerminalScreen::abandon() {
    if (impl_->screen == nullptr) {
        return;
    }
    endwin();
    delscreen(impl_->screen);
    impl_->screen = nullptr;
}

// For use in a signal handler: it calls only tcsetattr and write, which POSIX permits there, and
// works from data prepared by the constructor.
void emergencyRestore() {
    if (haveSavedModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    if (resetLength > 0) {
        ssize_t ignored = write(STDOUT_FILENO, resetSequence, resetLength);
        static_cast<void>(ignored);
    }
}

} // namespace frame::terminal
