// The text the page fetched, as the reader reads it: as it stands, or as the
// page's preparation module made it (a modern text the query string names,
// see text_preparation.h), and whether it goes on past what the reader reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/config/reader_config.h"

namespace web {

// Puts the last part of `name` (after its last slash or backslash) in
// `config`'s file name field, in memory only, for the banner: code page 437,
// at most 14 characters, '?' for what the code page lacks, for control
// characters and for bytes that are not UTF-8. An empty last part leaves the
// configured name.
void setBannerName(config::ReaderConfig& config, std::string_view name);

class FetchedText {
  public:
    // What is kept of a text: one byte more than the reader reads, which
    // tells it that the text went on.
    static constexpr std::size_t keptBytes = 65536;

    // Takes the text's bytes; `cutShort` when they are only its start.
    void take(std::vector<uint8_t> bytes, bool cutShort);
    void clear();

    std::size_t size() const { return bytes_.size(); }
    // Whether the reader shows only the start of the text: it reads 65,535
    // bytes at most.
    bool cut() const { return cut_; }
    // Copies up to `count` bytes from `offset` into `into`; the number copied.
    std::size_t copy(std::size_t offset, std::size_t count, uint8_t* into) const;

  private:
    std::vector<uint8_t> bytes_;
    bool cut_ = false;
};

} // namespace web
