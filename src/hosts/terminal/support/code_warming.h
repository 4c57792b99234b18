// Bringing the reader's code back into the processor's caches at once when a
// key wakes it, rather than a line at a time as the key's work reaches it.
#pragma once

namespace terminal {

// Asks for every cache line of the program's code, without waiting for any.
void warmCode();

} // namespace terminal
