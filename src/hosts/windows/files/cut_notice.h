// The line READER.EXE writes on standard error after it ends when a text was
// longer than the reader reads: how much of it was shown, as the Linux
// reader says it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace windows {

// Writes the line (without its line end) for the text `name` of `size`
// bytes, of which a read of `count` bytes took the first and the reader
// showed `shown` (up to the last line end; 0: there was none) into `out`,
// cut at `capacity` - 1 characters and ended by a zero. A control character
// in the name is shown as `?`. Returns the line's length.
std::size_t writeCutNotice(wchar_t* out, std::size_t capacity, const wchar_t* name, uint64_t size,
                           uint16_t count, uint16_t shown);

} // namespace windows
