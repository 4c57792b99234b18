// The Linux entry: reads the command line, checks the terminal, starts the
// terminal backend and runs the reader with the program file's own
// configuration block (its file name replaced, in memory, by a FILE given).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/config/reader_config.h"
#include "core/reader/reader.h"
#include "core/text/text_buffer.h"
#include "hosts/terminal/command_line.h"
#include "hosts/terminal/file_names.h"
#include "hosts/terminal/terminal_pc.h"

namespace {

// NO_COLOR set to a non-empty value asks for a monochrome display.
bool monochromeRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && *value != '\0';
}

text::TextBuffer textBuffer;

// Writes what --help or --version prints; a failed write is an error.
int printAndExit(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "reader: can't write to standard output\n");
        return 1;
    }
    return 0;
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
    switch (line.action) {
    case terminal::CommandLine::Action::Help:
        return printAndExit(terminal::usageText(config::programConfig));
    case terminal::CommandLine::Action::Version:
        return printAndExit(terminal::versionText());
    case terminal::CommandLine::Action::UsageError:
        std::fprintf(stderr, "%s\n", line.problem.c_str());
        return terminal::usageErrorStatus;
    case terminal::CommandLine::Action::Run:
        break;
    }
    if (line.file) {
        terminal::setBannerName(config::programConfig, *line.file);
    }
    if (const auto problem = terminal::checkTerminal()) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    terminal::installSignalHandlers();
    terminal::TerminalPc pc(monochromeRequested());
    if (line.file) {
        pc.showFile(*line.file);
    }
    reader::runReader(pc, config::programConfig, textBuffer);
    return 0;
}
