// How a failed test shows a key: its scan code and character as the BIOS
// gives them, "51h/00h".
#pragma once

#include <cstdio>
#include <ostream>

#include "core/platform/pc_services.h"

namespace platform {

inline void PrintTo(const Key& key, std::ostream* os) {
    char text[16];
    std::snprintf(text, sizeof text, "%02Xh/%02Xh", key.scan, key.character);
    *os << text;
}

} // namespace platform
