// zip-normalize EPOCH ZIP: gives every time in ZIP the Unix time EPOCH, and
// its entries root as owner and 644 or 755 as permissions, in place. A build
// step of the FreeDOS package.
#include "zip_normalize/zip_normalize.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zip-normalize EPOCH ZIP\n";
        return 2;
    }
    const std::string epochText = argv[1];
    std::uint32_t epoch = 0;
    const auto parsed =
        std::from_chars(epochText.data(), epochText.data() + epochText.size(), epoch);
    if (parsed.ec != std::errc() || parsed.ptr != epochText.data() + epochText.size()) {
        std::cerr << "zip-normalize: not a Unix time: '" << epochText << "'\n";
        return 2;
    }
    const std::string path = argv[2];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "zip-normalize: cannot open " << path << '\n';
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    in.close();
    const std::string problem = zip_normalize::normalize(bytes, epoch);
    if (!problem.empty()) {
        std::cerr << "zip-normalize: " << path << ": " << problem << '\n';
        return 1;
    }
    // Written beside the archive and renamed over it, so a failed write never
    // leaves half an archive under its name.
    const std::string temporary = path + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << "zip-normalize: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}
