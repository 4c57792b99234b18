// A text named on the command line of a copy without a scrambling key, shown
// as reader-config would have prepared it when it is a modern text: UTF-8
// with a character beyond ASCII, or one that holds tabs. The preparation is
// the tool's own (preparation/preparer.h), read through a small buffer into
// the reader's text buffer; a code page 437 text is shown as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal/files/laid_out_text.h"
#include "preparation/preparer.h"

namespace terminal {

class PreparedFile {
  public:
    PreparedFile();

    // Reads the start of the open file `descriptor` to tell whether it is to
    // be prepared, and goes back to its first byte. Returns whether it is;
    // false also when it can't be read or sought (it is then read as it is).
    // A UTF-8 text is laid out for the window first when it is Markdown
    // (`markdown`: its name says so) or has a line wider than the window.
    bool begin(int descriptor, bool markdown = false);

    // Fills `into` with up to `count` prepared bytes, taking the file's bytes
    // as it needs them; `more` set when the prepared text goes on past
    // `count`. False when the file can't be read.
    bool read(int descriptor, uint8_t* into, uint16_t count, uint16_t& bytesRead, bool& more);

    // The file is closed: what was laid out of it is let go.
    void end() { laidOut_.release(); }

  private:
    // Reads into the buffer after what waits in it; false on a read error.
    bool fill(int descriptor);
    // Prepares into `out` until it is full or the text has ended.
    bool produce(int descriptor, preparation::Output& out);
    // Moves what the spill holds into `into` from `size`, up to `count`.
    std::size_t drain(uint8_t* into, std::size_t count, std::size_t size);

    static constexpr std::size_t bufferSize = 4096;
    preparation::Preparer preparer_;
    LaidOutText laidOut_; // read in place of the file when it holds the text
    bool sourceEnded_ = false;
    bool finished_ = false;
    std::size_t waiting_ = 0;
    // The bytes of the character that did not fit the last read whole, which
    // the next one starts with: a read fills its count, as DOS's does. It
    // holds more than any character becomes (a tab, a fold, the replacement).
    uint8_t spill_[32];
    std::size_t spillAt_ = 0;
    std::size_t spillSize_ = 0;
    uint8_t buffer_[bufferSize];
};

} // namespace terminal
