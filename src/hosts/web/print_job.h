// One print job of the web host: the bytes the reader sent to the printer, and
// the text a printer would have put on paper from them, for the browser's
// print dialog or a download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

class PrintJob {
  public:
    void add(uint8_t byte) { bytes_.push_back(byte); }
    void clear() { bytes_.clear(); }
    bool empty() const { return bytes_.empty(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

    // The paper as UTF-8 text, code page 437 shown as Unicode: CR returns the
    // head to column 0 and LF moves to the next line in the same column, as on
    // a printer (so the margin the reader sends after each CR indents the next
    // line); BS steps back, Tab goes to the next multiple of 8 and form feed
    // starts a new page ("\f") at column 0. Other control codes print nothing; a character
    // struck over another replaces it, a space leaves it. Lines end in "\n",
    // without trailing spaces.
    std::string paperText() const;

  private:
    std::vector<uint8_t> bytes_;
};

} // namespace web
