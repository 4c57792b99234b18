// The Linux entry: reads the command line, checks the terminal, starts the
// terminal host and runs the reader with the program file's own
// configuration block (its file name replaced, in memory, by a FILE given).
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/terminal/command_line.h"
#include "hosts/terminal/support/file_names.h"
#include "hosts/terminal/support/message.h"
#include "hosts/terminal/terminal_pc.h"

namespace {

// NO_COLOR set to a non-empty value asks for a monochrome display.
bool monochromeRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

text::TextBuffer textBuffer;

// Sends what --help or --version prints; a failed write is an error.
int printAndExit(terminal::Message& text) {
    if (!text.send()) {
        std::fprintf(stderr, "reader: can't write to standard output\n");
        return 1;
    }
    return 0;
}

// Sends one line to standard error, its line end added.
void tell(terminal::Message& line) {
    line.add('\n').send();
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file size limit (a printer file under ulimit -f) fails
    // with EFBIG, which the printer reports as out of paper, instead of ending
    // the reader with the terminal left raw.
    std::signal(SIGXFSZ, SIG_IGN);
    // No setlocale(): the display takes the character set from the locale's
    // name (terminal_screen.cpp), and loading the locale would take more
    // memory than the reader's screen and text together.
    const terminal::CommandLine line = terminal::parseCommandLine(argc, argv);
    terminal::Message output(stdout);
    terminal::Message problem(stderr);
    switch (line.action) {
    case terminal::CommandLine::Action::Help:
        terminal::addUsageText(output, config::programConfig);
        return printAndExit(output);
    case terminal::CommandLine::Action::Version:
        terminal::addVersionText(output);
        return printAndExit(output);
    case terminal::CommandLine::Action::UsageError:
        terminal::addUsageError(problem, line);
        tell(problem);
        return terminal::usageErrorStatus;
    case terminal::CommandLine::Action::Run:
        break;
    }
    if (line.file != nullptr) {
        terminal::setBannerName(config::programConfig, line.file);
    }
    if (!terminal::checkTerminal(problem)) {
        tell(problem);
        return 1;
    }
    terminal::installSignalHandlers();
    terminal::TerminalPc pc(monochromeRequested());
    if (line.file != nullptr) {
        pc.showFile(line.file);
    }
    reader::runReader(pc, config::programConfig, textBuffer);
    return 0;
}
