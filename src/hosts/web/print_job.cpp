// A printer's head over paper, reduced to what a text file can show.
#include "hosts/web/print_job.h"

#include "pc/cp437.h"

namespace web {
namespace {

constexpr uint8_t backspace = 0x08;
constexpr uint8_t tab = 0x09;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t formFeed = 0x0C;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t space = 0x20;
constexpr uint8_t del = 0x7F;
constexpr std::size_t tabWidth = 8;

struct PaperLine {
    std::vector<uint8_t> cells; // code page 437 bytes, spaces where nothing struck
    bool startsPage = false;
};

void strike(PaperLine& line, std::size_t column, uint8_t character) {
    if (line.cells.size() <= column) {
        line.cells.resize(column + 1, space);
    }
    if (character != space) {
        line.cells[column] = character;
    }
}

std::string lineText(const PaperLine& line) {
    std::size_t end = line.cells.size();
    while (end > 0 && line.cells[end - 1] == space) {
        --end;
    }
    std::string text = line.startsPage ? "\f" : "";
    for (std::size_t i = 0; i < end; ++i) {
        text += pc::cp437ToUtf8(line.cells[i]);
    }
    return text + "\n";
}

} // namespace

// The head never goes back up, so each line is written out as soon as the
// paper moves on, and only the head's line is held: a job of 65,535 line feeds
// takes no more memory than its text.
std::string PrintJob::paperText() const {
    std::string text;
    if (bytes_.empty()) {
        return text;
    }
    PaperLine line;
    std::size_t column = 0;
    for (const uint8_t byte : bytes_) {
        switch (byte) {
        case carriageReturn:
            column = 0;
            break;
        case lineFeed:
            text += lineText(line);
            line = PaperLine{};
            break;
        case formFeed:
            // The head's line is the new page's first, unless something is on it.
            if (!line.cells.empty()) {
                text += lineText(line);
                line = PaperLine{};
            }
            line.startsPage = true;
            column = 0;
            break;
        case backspace:
            column = column > 0 ? column - 1 : 0;
            break;
        case tab:
            column = (column / tabWidth + 1) * tabWidth;
            break;
        default:
            if (byte >= space && byte != del) {
                strike(line, column++, byte);
            }
            break;
        }
    }
    // The line the head stopped on ends the paper only if something is on it.
    if (!line.cells.empty() || line.startsPage || text.empty()) {
        text += lineText(line);
    }
    return text;
}

} // namespace web
