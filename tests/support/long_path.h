// A file whose path is exactly as long as a test asks, up to the system's
// limit of PATH_MAX - 1 bytes: folders of 200-byte names, then the file.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace terminal::long_path {

// Makes the folders under `base` ("" for the current folder) and the file,
// holding `bytes`; returns the file's path, `length` bytes long.
inline std::string makeFile(const std::string& base, std::size_t length, const std::string& bytes) {
    std::string path = base;
    const auto addPart = [&path](char letter, std::size_t size) {
        if (!path.empty()) {
            path += '/';
        }
        path += std::string(size, letter);
    };
    while (length - path.size() > 256) {
        addPart('d', 200);
        mkdir(path.c_str(), 0700);
    }
    addPart('f', length - path.size() - (path.empty() ? 0 : 1));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace terminal::long_path
