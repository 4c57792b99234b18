// The ncursesw side of the terminal backend. The PC's colour order differs from
// the terminal's (PC 1 is blue, 4 red); bit 3 is intensity, bit 7 blink. Rows
// the PC moved as a block (a window scroll) are moved on the terminal too.
#include "hosts/terminal/terminal_screen.h"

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

#include "pc/cp437.h"

namespace terminal {
namespace {

using pc::Cell;
using pc::PcVideo;

constexpr int pcRows = 25;
constexpr int pcColumns = 80;
constexpr int minRows = 24;
// On a 24-row terminal this row, a blank margin until the shutdown, is left out.
constexpr int droppedRow = 22;
// The viewer's frame and status row: bright white on blue.
constexpr uint8_t frameAttribute = 0x1F;
// A block move is made when it spares at least this many rows from being drawn.
constexpr int minimumMoveGain = 3;

constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// What the signal handler needs, set up before curses starts.
termios savedModes{};
bool haveSavedModes = false;
char resetSequence[128] = {};
std::size_t resetLength = 0;

enum class ColourMode { Monochrome, Eight, Sixteen };

struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    bool hidden = false;
};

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
    const int index = background * 8 + foreground;
    if (index == 7) {
        return 0;
    }
    return static_cast<short>(index == 0 ? 7 : index);
}

std::string sizeNotice(int rowCount, int columnCount) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The reader needs a terminal of at least 80 columns and 24 rows; "
                  "this one is %d by %d. Please make it larger.",
                  columnCount, rowCount);
    return text;
}

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : nullptr;
}

void appendCapability(std::string& out, const char* name) {
    if (const char* value = capability(name)) {
        out += value;
    }
}

// The terminal row that shows a PC row: on 24 rows the rows below the dropped
// one move up.
int terminalRow(int row, int rows) {
    return (rows == minRows && row > droppedRow) ? row - 1 : row;
}

// A line edit (delete or insert) from the terminal description: the one-line
// form, the counted form, or neither.
struct LineEdit {
    const char* one = nullptr;
    const char* counted = nullptr;

    LineEdit() = default;
    LineEdit(const char* oneName, const char* countedName)
        : one(capability(oneName)), counted(capability(countedName)) {}
    bool available() const { return one != nullptr || counted != nullptr; }
    // Puts out the edit for `count` lines, the one-line form repeated when
    // there is no counted one.
    void put(int count) const {
        if (counted != nullptr && (count > 1 || one == nullptr)) {
            putp(tiparm(counted, count));
            return;
        }
        for (int i = 0; i < count; ++i) {
            putp(one);
        }
    }
};

// Moves rows [top, bottom] of a curses window `count` rows up (down when
// negative), blanks in the rows left behind, and marks the rows unchanged:
// curses' hash of each row then still matches between its picture of the
// terminal and of the next screen, so it does not take the move for one of
// its own to make. Nothing reaches the terminal.
void shiftWindow(WINDOW* window, int top, int bottom, int count) {
    wsetscrreg(window, top, bottom);
    scrollok(window, TRUE);
    wscrl(window, count);
    scrollok(window, FALSE);
    wsetscrreg(window, 0, getmaxy(window) - 1);
    wtouchln(window, top, bottom - top + 1, 0);
}

// A row's 160 bytes taken eight at a time.
uint64_t rowHash(const Cell* cells) {
    static_assert(sizeof(Cell) * pcColumns % sizeof(uint64_t) == 0);
    uint64_t hash = 14695981039346656037u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(cells);
    for (std::size_t offset = 0; offset < sizeof(Cell) * pcColumns; offset += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + offset, sizeof word);
        hash = (hash ^ word) * 1099511628211u;
        hash ^= hash >> 29;
    }
    return hash;
}

bool sameRow(const Cell* a, const Cell* b) {
    return std::memcmp(a, b, sizeof(Cell) * pcColumns) == 0;
}

// Rows [top, bottom] of the PC screen whose contents move `count` rows up
// (down when negative); the rows they leave are drawn afresh.
struct RowMove {
    int top = 0;
    int bottom = 0;
    int count = 0;
};

} // namespace

std::optional<std::string> checkTerminal() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return "reader: standard input and output must be a terminal";
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        return "reader: TERM is not set, so the terminal type is unknown";
    }
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        return std::string("reader: the terminal type '") + type +
               "' is not in the terminal database";
    }
    const char* cursorAddress = tigetstr("cup");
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
    bool frameInPairZero = false; // 1Fh cells are drawn in pair 0
    bool defaultColours = false;  // pair 0 is the terminal's own colours
    bool movesRows = false;       // rows are moved here with delete and insert line
    LineEdit deleteLines;
    LineEdit insertLines;
    Cell shown[pcRows][pcColumns]{};
    bool rowStale[pcRows]{}; // rows whose terminal contents shown[] does not hold
    bool valid = false;
    bool noticeShown = false;
    bool resumedOnce = false;
    int mappedRows = 0;
    uint32_t beepsShown = 0;
    uint32_t generationShown = 0;

    void setUpColours(bool monochromeRequested);
    void chooseRowMoves();
    std::optional<RowMove> findRowMove(const PcVideo& video, int rows) const;
    void moveRows(const RowMove& move, int rows);
    Look lookOf(uint8_t attribute) const;
    void drawRun(int y, int x, const Cell* cells, int count);
    void showNotice();
    void paintFinal(const PcVideo& video);
};

void TerminalScreen::Impl::setUpColours(bool monochromeRequested) {
    colours = ColourMode::Monochrome;
    if (monochromeRequested || !has_colors() || start_color() != OK || COLORS < 8) {
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
        // Curses ends every update by going back to pair 0. On a terminal that
        // erases in the current colours pair 0 takes 1Fh, the viewer's frame
        // and status row: a scrolled text row starts and ends in the frame, so
        // the return costs nothing and the next row needs no colours set.
        // Elsewhere rows curses clears or scrolls in show the terminal's own
        // colours, which pair 0 must then be; no cell is drawn in it.
        if (back_color_erase && assume_default_colors(COLOR_WHITE + 8, COLOR_BLUE) == OK) {
            frameInPairZero = true;
        } else {
            defaultColours = use_default_colors() == OK;
        }
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                const auto pair = static_cast<short>(1 + background * 16 + foreground);
                const auto fore =
                    static_cast<short>(cursesColour[foreground & 7] + (foreground & 8));
                init_pair(pair, fore, cursesColour[background]);
            }
        }
        colours = ColourMode::Sixteen;
        return;
    }
    if (COLOR_PAIRS >= 64) {
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 8; ++foreground) {
                const short pair = eightColourPair(foreground, background);
                if (pair != 0) {
                    init_pair(pair, cursesColour[foreground], cursesColour[background]);
                }
            }
        }
        colours = ColourMode::Eight;
    }
}

// Rows are moved with the terminal's delete-line and insert-line, which leave
// the rows they open in the current background: after an update that is
// curses' normal look, the blank curses takes those rows for, on a terminal
// that erases in the current colours or when the normal look is the
// terminal's own. Curses would move them itself (idlok, its fallback here)
// with a scroll region set and reset around each move: a one-line scroll of
// the text window then takes about 36 bytes instead of 16.
void TerminalScreen::Impl::chooseRowMoves() {
    deleteLines = LineEdit("dl1", "dl");
    insertLines = LineEdit("il1", "il");
    const bool lineEdits = deleteLines.available() && insertLines.available();
    const bool blankKnown = back_color_erase || colours == ColourMode::Monochrome || defaultColours;
    movesRows = lineEdits && blankKnown;
    // Each update runs to its end, so curses knows where the cursor is when a
    // move starts from it.
    typeahead(-1);
}

// The block move that spares the most rows from being drawn again: rows of
// the video that the terminal shows a fixed number of rows higher or lower.
std::optional<RowMove> TerminalScreen::Impl::findRowMove(const PcVideo& video, int rows) const {
    uint64_t wanted[pcRows];
    uint64_t onScreen[pcRows];
    bool changed[pcRows];
    int changedRows = 0;
    for (int row = 0; row < pcRows; ++row) {
        const Cell* cells = &video.cell(static_cast<uint8_t>(row), 0);
        wanted[row] = rowHash(cells);
        onScreen[row] = rowHash(shown[row]);
        changed[row] = rowStale[row] || wanted[row] != onScreen[row] || !sameRow(cells, shown[row]);
        changedRows += changed[row] ? 1 : 0;
    }
    if (changedRows < minimumMoveGain) {
        return std::nullopt;
    }
    const auto matches = [&](int row, int from) {
        return !rowStale[from] && wanted[row] == onScreen[from] &&
               sameRow(&video.cell(static_cast<uint8_t>(row), 0), shown[from]);
    };
    std::optional<RowMove> best;
    int bestGain = minimumMoveGain - 1;
    for (int count = 1 - pcRows; count < pcRows; ++count) {
        const int last = count > 0 ? pcRows - 1 - count : pcRows - 1;
        for (int row = count < 0 ? -count : 0; row <= last;) {
            if (count == 0 || !matches(row, row + count)) {
                ++row;
                continue;
            }
            const int first = row;
            int gain = 0;
            for (; row <= last && matches(row, row + count); ++row) {
                gain += changed[row] ? 1 : 0;
            }
            // The rows left behind are drawn again, changed or not.
            const int behindFirst = count > 0 ? row : first + count;
            const int behindLast = count > 0 ? row - 1 + count : first - 1;
            for (int behind = behindFirst; behind <= behindLast; ++behind) {
                gain -= changed[behind] ? 0 : 1;
            }
            const RowMove move = count > 0 ? RowMove{first, behindLast, count}
                                           : RowMove{behindFirst, row - 1, count};
            const bool acrossDroppedRow =
                rows == minRows && move.top <= droppedRow && move.bottom >= droppedRow;
            const bool smaller = best && move.bottom - move.top < best->bottom - best->top;
            if (!acrossDroppedRow && (gain > bestGain || (gain == bestGain && smaller))) {
                best = move;
                bestGain = gain;
            }
        }
    }
    return best;
}

// Deletes lines at one end of the block and inserts as many at the other, so
// the rows outside it stay put, then moves curses' pictures of the terminal
// (curscr) and of the next screen (newscr, stdscr) alike.
void TerminalScreen::Impl::moveRows(const RowMove& move, int rows) {
    const int top = terminalRow(move.top, rows);
    const int bottom = terminalRow(move.bottom, rows);
    const int count = move.count > 0 ? move.count : -move.count;
    const int deleteAt = move.count > 0 ? top : bottom - count + 1;
    const int insertAt = move.count > 0 ? bottom - count + 1 : top;
    int cursorY = 0;
    int cursorX = 0;
    getyx(curscr, cursorY, cursorX);
    // mvcur() also tells curses where the cursor went. It and putp() write
    // through stdout, curses' updates past it: the flush keeps the order.
    mvcur(cursorY, cursorX, deleteAt, 0);
    deleteLines.put(count);
    mvcur(deleteAt, 0, insertAt, 0);
    insertLines.put(count);
    std::fflush(stdout);
    for (WINDOW* window : {curscr, newscr, stdscr}) {
        shiftWindow(window, top, bottom, move.count);
    }
    if (move.count > 0) {
        for (int row = move.top; row <= move.bottom - count; ++row) {
            std::memcpy(shown[row], shown[row + count], sizeof shown[row]);
            rowStale[row] = rowStale[row + count];
        }
        for (int row = move.bottom - count + 1; row <= move.bottom; ++row) {
            rowStale[row] = true;
        }
    } else {
        for (int row = move.bottom; row >= move.top + count; --row) {
            std::memcpy(shown[row], shown[row - count], sizeof shown[row]);
            rowStale[row] = rowStale[row - count];
        }
        for (int row = move.top; row < move.top + count; ++row) {
            rowStale[row] = true;
        }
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
        const bool frame = frameInPairZero && (attribute & 0x7F) == frameAttribute;
        look.pair = frame ? short{0} : static_cast<short>(1 + background * 16 + foreground);
    } else {
        look.pair = eightColourPair(foreground & 7, background);
        if ((foreground & 8) != 0) {
            look.attributes |= A_BOLD;
        }
    }
    if ((attribute & 0x80) != 0) {
        look.attributes |= A_BLINK;
    }
    return look;
}

// Cells go into the window a run at a time, without the per-character
// handling of the add routines (the cursor is not moved, nothing wraps).
void TerminalScreen::Impl::drawRun(int y, int x, const Cell* cells, int count) {
    if (utf8) {
        cchar_t run[pcColumns];
        for (int i = 0; i < count; ++i) {
            const Look look = lookOf(cells[i].attribute);
            const uint8_t code = look.hidden ? uint8_t{' '} : cells[i].character;
            const wchar_t glyph[2] = {static_cast<wchar_t>(pc::cp437ToUnicode(code)), L'\0'};
            setcchar(&run[i], glyph, look.attributes, look.pair, nullptr);
        }
        mvadd_wchnstr(y, x, run, count);
        return;
    }
    chtype run[pcColumns];
    for (int i = 0; i < count; ++i) {
        const Look look = lookOf(cells[i].attribute);
        const uint8_t code = look.hidden ? uint8_t{' '} : cells[i].character;
        const char line = pc::cp437LineDrawing(code);
        const char ascii = pc::cp437ToAscii(code);
        const chtype glyph =
            line != 0 ? NCURSES_ACS(line)
                      : static_cast<chtype>(static_cast<uint8_t>(ascii != '\0' ? ascii : ' '));
        run[i] = glyph | look.attributes | static_cast<chtype>(COLOR_PAIR(look.pair));
    }
    mvaddchnstr(y, x, run, count);
}

void TerminalScreen::Impl::showNotice() {
    erase();
    const std::string notice = sizeNotice(LINES, COLS);
    const int width = COLS > 0 ? COLS : 1;
    int y = 0;
    for (std::size_t start = 0; start < notice.size() && y < LINES;
         start += static_cast<std::size_t>(width)) {
        mvaddnstr(y++, 0, notice.c_str() + start, width);
    }
    curs_set(0);
    refresh();
    noticeShown = true;
    valid = false;
}

TerminalScreen::TerminalScreen(bool monochromeRequested) : impl_(new Impl) {
    if (tcgetattr(STDIN_FILENO, &savedModes) == 0) {
        haveSavedModes = true;
    }
    impl_->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    impl_->screen = newterm(nullptr, stdout, stdin);
    set_term(impl_->screen);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    idlok(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    impl_->setUpColours(monochromeRequested);
    impl_->chooseRowMoves();
    monochrome_ = impl_->colours == ColourMode::Monochrome;

    std::string reset;
    appendCapability(reset, "sgr0");
    appendCapability(reset, "cnorm");
    appendCapability(reset, "rmcup");
    resetLength = reset.size() < sizeof resetSequence ? reset.size() : 0;
    std::memcpy(resetSequence, reset.data(), resetLength);
}

TerminalScreen::~TerminalScreen() {
    abandon();
    delete impl_;
}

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
        s.valid = false;
        s.mappedRows = rows;
    } else if (s.generationShown == video.generation() && s.beepsShown == video.beeps()) {
        return;
    }
    if (s.valid && s.movesRows) {
        if (const std::optional<RowMove> move = s.findRowMove(video, rows)) {
            s.moveRows(*move, rows);
        }
    }
    for (int row = 0; row < pcRows; ++row) {
        if (rows == minRows && row == droppedRow) {
            continue;
        }
        // The changed cells of the row and any unchanged between them.
        const Cell* cells = &video.cell(static_cast<uint8_t>(row), 0);
        int first = 0;
        int last = pcColumns - 1;
        if (s.valid && !s.rowStale[row]) {
            while (first < pcColumns && cells[first] == s.shown[row][first]) {
                ++first;
            }
            while (last > first && cells[last] == s.shown[row][last]) {
                --last;
            }
        }
        s.rowStale[row] = false;
        if (first < pcColumns) {
            s.drawRun(terminalRow(row, rows), first, cells + first, last - first + 1);
            std::memcpy(&s.shown[row][first], cells + first,
                        sizeof(Cell) * static_cast<std::size_t>(last - first + 1));
        }
    }
    s.valid = true;
    const int cursorRow = video.cursorRow();
    const int cursorColumn = video.cursorColumn();
    const bool cursorShown = cursorRow < pcRows && cursorColumn < pcColumns &&
                             !(rows == minRows && cursorRow == droppedRow);
    if (cursorShown) {
        move(terminalRow(cursorRow, rows), cursorColumn);
    }
    curs_set(cursorShown ? 1 : 0);
    if (video.beeps() != s.beepsShown) {
        beep();
        s.beepsShown = video.beeps();
    }
    s.generationShown = video.generation();
    if (!s.resumedOnce) {
        // Until curses has once come back from endwin() it flushes its output
        // at every cursor move, a write for each row an update touches; one
        // round trip before the first update makes every update one write.
        endwin();
        s.resumedOnce = true;
    }
    refresh();
}

void TerminalScreen::resized() {
    if (impl_->screen == nullptr) {
        return;
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    impl_->valid = false;
    impl_->noticeShown = false;
    clearok(curscr, TRUE);
}

void TerminalScreen::Impl::paintFinal(const PcVideo& video) {
    std::string out;
    appendCapability(out, "sgr0");
    appendCapability(out, "clear");
    const int rows = LINES < pcRows ? LINES : pcRows;
    const int shownColumns = COLS < pcColumns ? COLS : pcColumns;
    const char* address = tigetstr("cup");
    const bool canAddress = address != nullptr && address != reinterpret_cast<char*>(-1);
    int lastLook = -1;
    for (int row = 0; row < rows && canAddress; ++row) {
        int used = shownColumns;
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
            out += utf8 ? pc::cp437ToUtf8(code) : std::string(1, pc::cp437ToAscii(code));
        }
        appendCapability(out, "sgr0");
        lastLook = -1;
    }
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
    endwin();
    impl_->paintFinal(video);
    delscreen(impl_->screen);
    impl_->screen = nullptr;
}

void TerminalScreen::abandon() {
    if (impl_->screen == nullptr) {
        return;
    }
    endwin();
    delscreen(impl_->screen);
    impl_->screen = nullptr;
}

void emergencyRestore() {
    if (haveSavedModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    }
    if (resetLength > 0) {
        ssize_t ignored = write(STDOUT_FILENO, resetSequence, resetLength);
        static_cast<void>(ignored);
    }
}

} // namespace terminal
