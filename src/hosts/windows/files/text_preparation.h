// What READER.EXE FILE shows of a modern text: the start of the file judged
// (UTF-8 with a character beyond ASCII, a tab, or a line wider than the
// window), and when it is one, the text prepared into the reader's buffer as
// reader-config would prepare it, a text wider than the window laid out for
// it first. Plain bytes in and out, so that it is built and tested on any
// machine. The Markdown layout is not here: its parser is built for Linux
// only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace windows {

// How much of a file is read to judge and prepare it: far more than the
// reader's 65,535 bytes can come from, and a bound on the time it takes.
inline constexpr std::size_t preparedSourceLimit = std::size_t{1} << 20;

// Whether `size` bytes from the start of a file are a text to prepare: UTF-8
// throughout (a character cut by their end counts as whole) with a character
// beyond ASCII, a tab or a line wider than the window.
bool wantsPreparation(const uint8_t* bytes, std::size_t size);

// Room for a text laid out for the window: as much as is read of a file,
// and the indentation that wrapped lines take on.
inline constexpr std::size_t laidOutLimit = preparedSourceLimit * 3 / 2;

// Prepares the source into `into` (up to `capacity` whole characters' bytes),
// laid out first into `scratch` where a line is wider than the window (as it
// stands where `scratch` can't hold it); `whole` when the source is the
// whole file, so that its last line gets its line end. Returns the bytes
// written; `full` set when the prepared text goes on past them.
std::size_t prepareShown(const uint8_t* source, std::size_t size, bool whole, uint8_t* scratch,
                         std::size_t scratchCapacity, uint8_t* into, std::size_t capacity,
                         bool& full);

} // namespace windows
