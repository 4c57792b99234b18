// What the printer tests share: the status bytes a port reports, and reading
// back what reached a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/platform/pc_services.h"

namespace terminal::printer_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ready: selected and not busy, as a BIOS reports a byte taken.
inline constexpr uint8_t ready = 0x90;
inline constexpr uint8_t timeOut = platform::printerTimeout;
inline constexpr uint8_t ioError = platform::printerIoError;
inline constexpr uint8_t outOfPaper = platform::printerOutOfPaper;

inline long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace terminal::printer_test
