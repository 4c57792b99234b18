// A text named on the command line of a copy without a scrambling key, shown
// as reader-config would have prepared it wherever the reader can tell what
// it is: UTF-8 with a character beyond ASCII, UTF-16 and UTF-32 (by a byte
// order mark or their 00h bytes), a text that is clearly Latin-1 or CP1252
// (converted by the C library's iconv), and an ASCII or code page 437 text
// with tabs or without a last line end. What it is is decided on the part of
// the text the reader shows, never on a byte past it. The preparation is
// the tool's own (preparation/preparer.h), read through a small buffer into
// the reader's text buffer; any other text is shown as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iconv.h>

#include "hosts/terminal/files/laid_out_text.h"
#include "preparation/preparer.h"

namespace terminal {

class PreparedFile {
  public:
    PreparedFile();
    ~PreparedFile();
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;

    // What a text is read as, as begin() found it.
    enum class Reading : uint8_t {
        AsItStands,   // ASCII or code page 437 with a last line end and no tab
        Utf8,         // prepared from UTF-8
        CodePage437,  // prepared from code page 437: tabs expanded, the end added
        Converted,    // converted by iconv (UTF-16, UTF-32, Latin-1, CP1252), then prepared
        Undetermined, // not UTF-8 and not clearly any of these: shown as it stands
    };
    Reading reading() const { return reading_; }
    // The encoding a Converted text was taken as: "UTF-16LE", "CP1252"...
    const char* encoding() const { return encoding_; }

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
    struct Judged;
    // Runs the preparation over the start of the file, as far as the reader
    // shows of it, counting what tells the text's kind.
    bool judge(int descriptor, Judged& judged);
    Reading decide(const Judged& judged);
    static void weigh(uint8_t byte, uint8_t before, uint8_t after, Judged& judged);
    bool openConverter(const char* encoding);
    // Reads into the buffer after what waits in it; false on a read error.
    bool fill(int descriptor);
    bool fillConverted(int descriptor);
    // Prepares into `out` until it is full or the text has ended.
    bool produce(int descriptor, preparation::OutputBuffer& out);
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
    Reading reading_ = Reading::AsItStands;
    const char* encoding_ = "";
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
    std::size_t unitSize_ = 1; // bytes a code unit of the converted encoding takes
    bool rawEnded_ = false;
    std::size_t rawWaiting_ = 0;
    uint8_t raw_[bufferSize];     // the file's bytes before iconv
    uint8_t scratch_[bufferSize]; // the judging's output, counted and let go
    uint8_t buffer_[bufferSize];
};

} // namespace terminal
