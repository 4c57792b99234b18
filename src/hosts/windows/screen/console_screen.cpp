// The console is drawn at the window's top-left cell: after the buffer has
// been made 80x25 that is the buffer's first cell; where it could not be (a
// console that keeps its size), the screen covers the window's first 25 rows.
#include "hosts/windows/screen/console_screen.h"

#include "pc/cp437.h"

namespace windows {
namespace {

constexpr SHORT pcColumns = platform::screenColumns;
constexpr SHORT pcRows = platform::screenRows;
constexpr UINT utf8CodePage = 65001;

// The shortest wording that names both sizes; cut into the window's width.
constexpr char noticeStart[] = "Needs 80 columns and 25 rows; now ";

// Writes the decimal digits of `number` (0 to 99,999) at `length`.
int addNumber(char* text, int length, int number) {
    char digits[5];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 5);
    while (count > 0) {
        text[length++] = digits[--count];
    }
    return length;
}

CHAR_INFO consoleCell(const pc::Cell& cell) {
    CHAR_INFO out{};
    out.Char.UnicodeChar = static_cast<WCHAR>(pc::cp437ToUnicode(cell.character));
    out.Attributes = cell.attribute;
    return out;
}

// Makes the buffer and the window 80x25 from the buffer's first cell: a
// buffer smaller than that grows first, so that the window can take 80x25
// inside it, and then the buffer shrinks to the window. False, with the
// buffer and window as they were, when the console refuses a step (a screen
// too small for an 80x25 window, a console that keeps its size).
bool makePcSized(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info) {
    const COORD largest = GetLargestConsoleWindowSize(output);
    if (largest.X < pcColumns || largest.Y < pcRows) {
        return false;
    }
    const COORD grown{info.dwSize.X > pcColumns ? info.dwSize.X : pcColumns,
                      info.dwSize.Y > pcRows ? info.dwSize.Y : pcRows};
    const bool grow = grown.X != info.dwSize.X || grown.Y != info.dwSize.Y;
    if (grow && !SetConsoleScreenBufferSize(output, grown)) {
        return false;
    }
    const SMALL_RECT window{0, 0, static_cast<SHORT>(pcColumns - 1),
                            static_cast<SHORT>(pcRows - 1)};
    if (SetConsoleWindowInfo(output, TRUE, &window) &&
        SetConsoleScreenBufferSize(output, COORD{pcColumns, pcRows})) {
        return true;
    }
    SetConsoleScreenBufferSize(output, info.dwSize);
    SetConsoleWindowInfo(output, TRUE, &info.srWindow);
    return false;
}

} // namespace

ConsoleScreen::ConsoleScreen() {
    InitializeCriticalSection(&lock_);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    if (!GetConsoleScreenBufferInfo(output_, &found_) || !GetConsoleMode(input_, &inputMode_)) {
        return;
    }
    usable_ = true;
    GetConsoleMode(output_, &outputMode_);
    GetConsoleCursorInfo(output_, &cursorFound_);
    inputCodePage_ = GetConsoleCP();
    outputCodePage_ = GetConsoleOutputCP();
    // Ctrl+C and Ctrl+Break reach the control handler; every other key comes
    // as a key event, with no line editing or echo, and size changes as
    // events that wake the key wait.
    SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT);
    SetConsoleOutputCP(utf8CodePage);
    SetConsoleCP(utf8CodePage);
    const bool alreadyPcSized = found_.dwSize.X == pcColumns && found_.dwSize.Y == pcRows;
    resized_ = !alreadyPcSized && makePcSized(output_, found_);
}

ConsoleScreen::~ConsoleScreen() {
    restore();
}

bool ConsoleScreen::readWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) {
        return false;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns != columns_ || rows != rows_ || info.srWindow.Left != left_ ||
        info.srWindow.Top != top_) {
        pictureShown_ = false; // a moved or resized window is drawn anew
        noticeShown_ = false;
    }
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
    columns_ = columns;
    rows_ = rows;
    return true;
}

void ConsoleScreen::showNotice() {
    if (noticeShown_) {
        return;
    }
    char text[80];
    int length = 0;
    for (const char* at = noticeStart; *at != '\0'; ++at) {
        text[length++] = *at;
    }
    length = addNumber(text, length, columns_);
    for (const char* at = " by "; *at != '\0'; ++at) {
        text[length++] = *at;
    }
    length = addNumber(text, length, rows_);
    text[length++] = '.';
    const DWORD cells = static_cast<DWORD>(columns_) * static_cast<DWORD>(rows_);
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', cells, COORD{left_, top_}, &written);
    FillConsoleOutputAttribute(output_, 0x07, cells, COORD{left_, top_}, &written);
    noticeRows_ = 0;
    for (int at = 0, row = 0; at < length && row < rows_; at += columns_, ++row) {
        ++noticeRows_;
        const int part = length - at < columns_ ? length - at : columns_;
        WriteConsoleOutputCharacterA(output_, text + at, static_cast<DWORD>(part),
                                     COORD{left_, static_cast<SHORT>(top_ + row)}, &written);
    }
    noticeShown_ = true;
    pictureShown_ = false;
}

bool ConsoleScreen::rowChanged(const pc::PcVideo& video, uint8_t row) const {
    for (uint8_t column = 0; column < pcColumns; ++column) {
        if (!(shown_[row][column] == video.cell(row, column))) {
            return true;
        }
    }
    return false;
}

void ConsoleScreen::writeRow(const pc::PcVideo& video, uint8_t row) {
    CHAR_INFO cells[pcColumns];
    for (uint8_t column = 0; column < pcColumns; ++column) {
        cells[column] = consoleCell(video.cell(row, column));
        shown_[row][column] = video.cell(row, column);
    }
    const SHORT top = static_cast<SHORT>(top_ + row);
    SMALL_RECT area{left_, top, static_cast<SHORT>(left_ + pcColumns - 1), top};
    WriteConsoleOutputW(output_, cells, COORD{pcColumns, 1}, COORD{0, 0}, &area);
}

void ConsoleScreen::show(const pc::PcVideo& video) {
    EnterCriticalSection(&lock_);
    if (!restored_ && usable_ && readWindow()) {
        if (columns_ < pcColumns || rows_ < pcRows) {
            showNotice();
        } else {
            noticeShown_ = false;
            for (uint8_t row = 0; row < pcRows; ++row) {
                if (!pictureShown_ || rowChanged(video, row)) {
                    writeRow(video, row);
                }
            }
            pictureShown_ = true;
            const bool onScreen = video.cursorRow() < pcRows && video.cursorColumn() < pcColumns;
            CONSOLE_CURSOR_INFO cursor = cursorFound_;
            cursor.bVisible = onScreen ? TRUE : FALSE;
            SetConsoleCursorInfo(output_, &cursor);
            if (onScreen) {
                SetConsoleCursorPosition(output_,
                                         COORD{static_cast<SHORT>(left_ + video.cursorColumn()),
                                               static_cast<SHORT>(top_ + video.cursorRow())});
            }
        }
        if (video.beeps() != beepsShown_) {
            beepsShown_ = video.beeps();
            DWORD written = 0;
            WriteConsoleW(output_, L"\a", 1, &written, nullptr);
        }
    }
    LeaveCriticalSection(&lock_);
}

void ConsoleScreen::finish(const pc::PcVideo& video) {
    show(video);
    EnterCriticalSection(&lock_);
    if (!restored_ && usable_ && noticeShown_) {
        // The prompt follows the notice, on a row of its own.
        const int promptRow = noticeRows_ < rows_ ? noticeRows_ : rows_ - 1;
        SetConsoleCursorPosition(output_, COORD{left_, static_cast<SHORT>(top_ + promptRow)});
    } else if (!restored_ && usable_) {
        const int promptRow = video.cursorRow() + 1 < pcRows ? video.cursorRow() + 1 : pcRows - 1;
        SetConsoleCursorPosition(output_, COORD{left_, static_cast<SHORT>(top_ + promptRow)});
    }
    LeaveCriticalSection(&lock_);
    restore();
}

// The line break goes after the console's own state is back, so that a
// console whose buffer grew back moves on into it instead of scrolling.
void ConsoleScreen::abandon() {
    EnterCriticalSection(&lock_);
    const bool drawn = !restored_ && usable_ && pictureShown_;
    restore();
    if (drawn) {
        SetConsoleCursorPosition(output_, COORD{left_, static_cast<SHORT>(top_ + pcRows - 1)});
        DWORD written = 0;
        WriteConsoleW(output_, L"\r\n", 2, &written, nullptr);
    }
    LeaveCriticalSection(&lock_);
}

// The buffer grows back before the window does, the reverse of the start;
// the window keeps its top at the last screen's first row.
void ConsoleScreen::restore() {
    EnterCriticalSection(&lock_);
    if (!restored_ && usable_) {
        if (resized_) {
            SetConsoleScreenBufferSize(output_, found_.dwSize);
            const SMALL_RECT& was = found_.srWindow;
            const SMALL_RECT window{0, 0, static_cast<SHORT>(was.Right - was.Left),
                                    static_cast<SHORT>(was.Bottom - was.Top)};
            SetConsoleWindowInfo(output_, TRUE, &window);
        }
        SetConsoleCursorInfo(output_, &cursorFound_);
        SetConsoleMode(input_, inputMode_);
        SetConsoleMode(output_, outputMode_);
        SetConsoleCP(inputCodePage_);
        SetConsoleOutputCP(outputCodePage_);
    }
    restored_ = true;
    LeaveCriticalSection(&lock_);
}

} // namespace windows
