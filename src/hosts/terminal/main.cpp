// The Linux entry: checks the terminal, starts the terminal backend and runs
// the reader with the program file's own configuration block.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/terminal/terminal_pc.h"

namespace {

// NO_COLOR set to a non-empty value asks for a monochrome display.
bool monochromeRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

text::TextBuffer textBuffer;

} // namespace

int main() {
    std::setlocale(LC_ALL, "");
    if (const auto problem = terminal::checkTerminal()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    terminal::installSignalHandlers();
    terminal::TerminalPc pc(monochromeRequested());
    reader::runReader(pc, config::programConfig, textBuffer);
    return 0;
}
