// Build step for the DOS image: takes the linked .COM bytes, checks the entry
// jump and the size, and writes the checksum of the self-integrity test into
// the word that follows the configuration block.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/dos/image_checksum.h"

namespace {

constexpr uint8_t nearJump = 0xE9;
// A .COM image is loaded at 100h of one 64 KiB segment, which also holds its
// data and stack.
constexpr std::size_t maxImageSize = 0xFF00;

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "dos_image_seal: %s\n", message.c_str());
    return false;
}

bool seal(std::vector<uint8_t>& image) {
    if (image.size() <= dos::codeOffset || image.size() > maxImageSize) {
        return fail("the image has " + std::to_string(image.size()) + " bytes");
    }
    if (image[0] != nearJump) {
        return fail("the image does not open with a near jump");
    }
    const uint16_t sum = dos::imageChecksum(image.data(), static_cast<uint16_t>(image.size()));
    image[dos::checksumOffset] = static_cast<uint8_t>(sum & 0xFF);
    image[dos::checksumOffset + 1] = static_cast<uint8_t>(sum >> 8);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dos_image_seal LINKED-IMAGE SEALED-IMAGE\n");
        return 2;
    }
    std::vector<uint8_t> image = readFile(argv[1]);
    if (!seal(image)) {
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "dos_image_seal: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
