// The terminal's side of the emulated video: which PC rows go to which
// terminal rows, the notice, the bytes that leave and re-enter the screen,
// and the last screen. Each update is built in one buffer and sent in one
// write.
#include "hosts/terminal/terminal_screen.h"

#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/renderer.h"
#include "hosts/terminal/display/size_notice.h"
#include "hosts/terminal/shown_rows.h"
#include "hosts/terminal/tty/signals.h"
#include "hosts/terminal/tty/terminal_modes.h"

namespace terminal {
namespace {

constexpr int pcRows = ShownRows::pcRows;
constexpr int pcColumns = 80;
constexpr int minRows = ShownRows::fewestRows;

// A whole repaint fits many times over; more would go out in a second write.
char outputBytes[1 << 16];

void sendAtOnce(const char* bytes, std::size_t length) {
    writeTerminal(bytes, length);
}

Capabilities loadedCapabilities() {
    Capabilities capabilities;
    capabilities.load();
    return capabilities;
}

} // namespace

struct TerminalScreen::Impl {
    const Capabilities capabilities = loadedCapabilities();
    CellMapping mapping;
    Renderer renderer;
    // The picture of the last update, and the rows of the video it shows as
    // the video last marked them (0: it shows something else), so that rows
    // the video kept or moved keep their cells rather than being mapped cell
    // by cell again.
    Picture picture;
    int keptVideoRows = 0;
    Output out{outputBytes, sizeof outputBytes, sendAtOnce};
    int rows = minRows;
    int columns = pcColumns;
    bool alternate = false; // the reader runs on the alternate screen
    bool keypad = false;    // ... with the keys' application forms on (smkx)
    // Where the screen stands in its life: before the first update, while
    // the reader runs on it, and after it was put back for the shell.
    enum class Stage : uint8_t { NotStarted, Running, Finished };
    Stage stage = Stage::NotStarted;
    // What the terminal shows now: nothing known (the next show() draws it
    // all), the size notice, or the video of generation `generationShown`.
    enum class Shown : uint8_t { Nothing, Notice, Video };
    Shown showing = Shown::Nothing;
    uint32_t generationShown = 0;
    uint32_t beepsShown = 0;

    explicit Impl(bool monochromeRequested)
        : mapping(chooseColourMode(capabilities, monochromeRequested), localeCharset(),
                  capabilities),
          renderer(capabilities, mapping) {
        alternate = capabilities.enterScreen.present() && capabilities.exitScreen.present();
        keypad = capabilities.keypadTransmit.present() && capabilities.keypadLocal.present();
    }

    void readSize();
    void prepareWaysOut();
    void begin();
    void send();
    void ringBell(const pc::PcVideo& video);
    void showNotice(const pc::PcVideo& video);
    const Picture& videoPicture(pc::PcVideo& video, int shownRows);
    void pictureAnew();
    void finalPicture(const pc::PcVideo& video, int firstRow);
    bool started() const { return stage != Stage::NotStarted; }
    bool finished() const { return stage == Stage::Finished; }
};

void TerminalScreen::Impl::readSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
}

// What a signal or a stop sends: insert mode left, the normal look and
// character set, the whole screen as scroll region, the cursor shown, and the shell's screen
// back; without an alternate screen, the cursor on a fresh bottom row.
void TerminalScreen::Impl::prepareWaysOut() {
    const Capabilities& c = capabilities;
    char bytes[192];
    Output leave(bytes, sizeof bytes, [](const char*, std::size_t) {});
    // Insert mode never outlasts an update, but a signal may come while one
    // is on its way out.
    leave.append(c, c.exitInsert);
    leave.append(c, c.exitAttributes);
    if (mapping.charset() == Charset::LineSet) {
        leave.append(c, c.exitLineSet);
    }
    char text[64];
    if (started()) {
        leave.append(text, c.formatRegion(0, rows - 1, text, sizeof text));
    }
    leave.append(c, c.showCursor);
    if (started() && keypad) {
        leave.append(c, c.keypadLocal);
    }
    if (started() && alternate) {
        leave.append(c, c.exitScreen);
    } else if (started()) {
        leave.append(text, c.formatCup(rows - 1, 0, text, sizeof text));
        leave.append("\r\n", 2);
    }
    setLeaveBytes(leave.data(), leave.kept());

    Output enter(bytes, sizeof bytes, [](const char*, std::size_t) {});
    if (alternate) {
        enter.append(c, c.enterScreen);
    }
    if (started() && keypad) {
        enter.append(c, c.keypadTransmit);
    }
    if (mapping.charset() == Charset::LineSet) {
        enter.append(c, c.enableLineSet);
    }
    setEnterBytes(enter.data(), enter.kept());
}

void TerminalScreen::Impl::begin() {
    if (started()) {
        return;
    }
    if (alternate) {
        out.append(capabilities, capabilities.enterScreen);
    }
    // The keys' application forms, as curses programs have them: some
    // terminals send Shift+Home and Shift+End as keys only then.
    if (keypad) {
        out.append(capabilities, capabilities.keypadTransmit);
    }
    if (mapping.charset() == Charset::LineSet) {
        out.append(capabilities, capabilities.enableLineSet);
    }
    stage = Stage::Running;
    prepareWaysOut();
}

void TerminalScreen::Impl::send() {
    writeTerminal(out.data(), out.kept());
    out.clear();
}

// A beep rung since the last update (the text file error's, with no wait
// between it and the shutdown, included).
void TerminalScreen::Impl::ringBell(const pc::PcVideo& video) {
    if (video.beeps() != beepsShown) {
        out.append(capabilities, capabilities.beep);
        beepsShown = video.beeps();
    }
}

void TerminalScreen::Impl::showNotice(const pc::PcVideo& video) {
    if (showing == Shown::Notice && video.beeps() == beepsShown) {
        return;
    }
    begin();
    const SizeNotice notice = layOutSizeNotice(columns, rows);
    pictureAnew();
    picture.rows = rows < pcRows ? rows : pcRows;
    picture.columns = columns < pcColumns ? columns : pcColumns;
    for (int row = 0; row < picture.rows; ++row) {
        const char* line = row < notice.count ? notice.lines[row] : "";
        const auto length = static_cast<int>(std::strlen(line));
        for (int column = 0; column < picture.columns; ++column) {
            picture.cells[row][column] = plainCell(column < length ? line[column] : ' ');
        }
    }
    renderer.update(picture, out);
    renderer.hideCursor(out);
    ringBell(video);
    send();
    showing = Shown::Notice;
}

// A picture made otherwise than from the video: none of its rows is kept
// from the last one, and the next picture of the video is made whole.
void TerminalScreen::Impl::pictureAnew() {
    keptVideoRows = 0;
    picture.linesKnown = false;
    picture.forgetLastRows();
}

// The video's rows as it marked them when the last picture was made: a row
// it kept or moved takes the cells it was shown with, by its index alone,
// and only rows it changed, or moved from a row not shown, are mapped cell
// by cell again.
const Picture& TerminalScreen::Impl::videoPicture(pc::PcVideo& video, int shownRows) {
    const bool reuse = keptVideoRows == shownRows;
    const ShownRows shown(shownRows);
    int from[pcRows];
    for (int row = 0; row < shownRows; ++row) {
        const uint8_t origin = video.rowOrigin(static_cast<uint8_t>(shown.pcRowOf(row)));
        from[row] = reuse && origin != pc::PcVideo::rowChanged ? shown.terminalRowOf(origin) : -1;
    }
    picture.cells.reorder(from, shownRows);
    for (int row = 0; row < shownRows; ++row) {
        picture.lastRow[row] = static_cast<int8_t>(from[row]);
        if (from[row] < 0) {
            mapping.mapRow(&video.cell(static_cast<uint8_t>(shown.pcRowOf(row)), 0),
                           picture.cells[row], pcColumns);
        }
    }
    picture.rows = shownRows;
    picture.columns = pcColumns;
    // The video's line moves in terminal rows, where its rows are all shown.
    const pc::PcVideo::LineMove& lines = video.linesMoved();
    const int top = shown.terminalRowOf(lines.top);
    const int bottom = shown.terminalRowOf(lines.bottom);
    const bool whole = top >= 0 && bottom >= 0 && bottom - top == lines.bottom - lines.top;
    picture.linesKnown = reuse && lines.known && (lines.count == 0 || whole);
    picture.lines = RowMove{top, bottom, lines.count};
    video.markRows();
    keptVideoRows = shownRows;
    return picture;
}

// The video from `firstRow` on, every row of it, cut to the terminal.
void TerminalScreen::Impl::finalPicture(const pc::PcVideo& video, int firstRow) {
    pictureAnew();
    picture.rows = rows < pcRows ? rows : pcRows;
    picture.columns = columns < pcColumns ? columns : pcColumns;
    for (int row = 0; row < picture.rows; ++row) {
        const int pcRow = firstRow + row;
        for (int column = 0; column < picture.columns; ++column) {
            picture.cells[row][column] =
                pcRow < pcRows ? mapping.cellOf(video.cell(static_cast<uint8_t>(pcRow),
                                                           static_cast<uint8_t>(column)))
                               : defaultBlank;
        }
    }
}

TerminalScreen::TerminalScreen(bool monochromeRequested) : impl_(new Impl(monochromeRequested)) {
    monochrome_ = impl_->mapping.colourMode() == ColourMode::Monochrome;
    impl_->readSize();
    impl_->renderer.reset(impl_->rows, impl_->columns);
    impl_->prepareWaysOut();
    enterReaderModes();
}

TerminalScreen::~TerminalScreen() {
    abandon();
    delete impl_;
}

void TerminalScreen::show(pc::PcVideo& video) {
    Impl& s = *impl_;
    if (s.finished()) {
        return;
    }
    if (s.rows < minRows || s.columns < pcColumns) {
        s.showNotice(video);
        return;
    }
    if (s.showing == Impl::Shown::Video && video.generation() == s.generationShown &&
        video.beeps() == s.beepsShown) {
        return;
    }
    const ShownRows shown(s.rows);
    s.begin();
    s.renderer.update(s.videoPicture(video, shown.count()), s.out);
    const int row = video.cursorRow() < pcRows ? shown.terminalRowOf(video.cursorRow()) : -1;
    const int column = video.cursorColumn();
    if (row >= 0 && column < pcColumns) {
        s.renderer.showCursorAt(row, column, s.out);
    } else {
        s.renderer.hideCursor(s.out);
    }
    s.ringBell(video);
    s.send();
    s.showing = Impl::Shown::Video;
    s.generationShown = video.generation();
}

void TerminalScreen::resized() {
    Impl& s = *impl_;
    if (s.finished()) {
        return;
    }
    s.readSize();
    s.renderer.reset(s.rows, s.columns);
    s.prepareWaysOut();
    s.showing = Impl::Shown::Nothing;
}

void TerminalScreen::repaint() {
    Impl& s = *impl_;
    s.renderer.reset(s.rows, s.columns);
    s.showing = Impl::Shown::Nothing;
}

void TerminalScreen::finish(const pc::PcVideo& video) {
    Impl& s = *impl_;
    if (s.finished()) {
        return;
    }
    // The bytes below put the terminal back themselves; a signal that comes
    // while they go out only restores the modes after them, and a stop only
    // sets them again after it, never the reader's screen.
    setLeaveBytes(nullptr, 0);
    setEnterBytes(nullptr, 0);
    s.renderer.wholeScreenRegion(s.out);
    if (s.started() && s.keypad) {
        s.out.append(s.capabilities, s.capabilities.keypadLocal);
    }
    if (s.started() && s.alternate) {
        // Leaving the alternate screen restores the character sets saved
        // on entering it: the line-drawing set is made ready again.
        s.out.append(s.capabilities, s.capabilities.exitScreen);
        if (s.mapping.charset() == Charset::LineSet) {
            s.out.append(s.capabilities, s.capabilities.enableLineSet);
        }
        s.renderer.forgetContents();
    }
    // The row below the cursor's, as a DOS shell's line break before its
    // prompt; the terminal scrolls as many rows as that row lies past its last.
    const int promptRow = video.cursorRow() + 1;
    const int scrolls = promptRow > s.rows - 1 ? promptRow - (s.rows - 1) : 0;
    for (int first = 0; first <= scrolls; ++first) {
        s.finalPicture(video, first);
        s.renderer.update(s.picture, s.out);
    }
    s.renderer.normalLook(s.out);
    s.renderer.wholeScreenRegion(s.out);
    s.renderer.showCursorAt(promptRow - scrolls, 0, s.out);
    s.ringBell(video);
    s.send();
    finishTerminal();
    s.stage = Impl::Stage::Finished;
}

void TerminalScreen::abandon() {
    if (impl_->finished()) {
        return;
    }
    leaveTerminal();
    finishTerminal();
    impl_->stage = Impl::Stage::Finished;
}

} // namespace terminal
