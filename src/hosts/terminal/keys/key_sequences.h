// What the sequences that terminals send for keys stand for: the control
// sequences (ESC [) and single shifts (ESC O) of xterm and its kin, the VT220
// numbered keys that the Linux console, screen and tmux send, and rxvt's own
// forms. The decoder finds where a sequence ends; these tables say which key it
// is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/platform/pc_services.h"

namespace terminal {

// The pair that no command table holds: the answer for a key the decoder can't map.
inline constexpr platform::Key unmappedKey{0x00, 0x00};

// Whether `bytes` are the decimal parameters a key's sequence may carry (digits
// and semicolons, nothing that marks a reply or a mouse report).
bool isKeyParameterList(const uint8_t* bytes, std::size_t length);

// The key of ESC [ `bytes` `final`, where `bytes` are the parameter and
// intermediate bytes: nothing for focus reports and bracketed-paste markers,
// unmappedKey for a sequence no PC key matches.
std::optional<platform::Key> csiKey(const uint8_t* bytes, std::size_t length, uint8_t final);

// The key of ESC O `bytes` `final`: the application cursor keys, F1-F4, the
// keypad and rxvt's Ctrl arrows; unmappedKey for anything else.
platform::Key ss3Key(const uint8_t* bytes, std::size_t length, uint8_t final);

} // namespace terminal
