// Reading a case's inputs, shared by the programs that write expected screens.
#include "support/case_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/pc_keys.h"

namespace fake {

// Turns a case's inputs into values: a file into raw bytes, those bytes into a configuration
// block, and a comma separated string into keys. The block reader builds on the byte reader, while
// the key parser touches no file. Each reports failure as an empty optional, leaving the message
// to the caller.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<config::ReaderConfig> readConfigBlock(const std::string& path) {
    const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path);
    config::ReaderConfig block{};
    // The exact size has to be settled before the copy below, which takes sizeof block bytes
    // whatever the vector holds.
    if (!bytes || bytes->size() != sizeof block) {
        return std::nullopt;
    }
    std::memcpy(&block, bytes->data(), sizeof block);
    return block;
}

std::optional<std::vector<platform::Key>> parseKeyList(const std::string& list) {
    std::vector<platform::Key> keys;
    std::size_t start = 0;
    while (start < list.size()) {
        // Without a further comma find() gives npos, which min() turns into the list's end.
        // "PgDn,Esc" yields 0 to 4, then 5 to 8, and start = 9 ends the loop.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string word = list.substr(start, end - start);
        platform::Key key;
        // The length is passed in one byte: unchecked, a word of 260 characters would be looked up
        // as one of 4.
        if (word.size() > UINT8_MAX ||
            !keyNamed(word.c_str(), static_cast<uint8_t>(word.size()), key)) {
            return std::nullopt;
        }
        keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

} // namespace fake
