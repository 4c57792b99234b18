// How long the layout of a 64 KiB text takes, in process: the texts given
// are joined (each whole, then cut at a line end) up to 64 KiB, and laid out
// as plain text and as Markdown many times; the median of each is printed.
//
//   layout_time plain|markdown FILE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "markdown/markdown_layout.h"
#include "preparation/plain_layout.h"

namespace {

constexpr std::size_t textSize = 64 * 1024;
constexpr int runs = 41;

std::string joined(int count, char** names) {
    std::string text;
    while (text.size() < textSize) {
        const std::size_t before = text.size();
        for (int i = 0; i < count && text.size() < textSize; ++i) {
            std::ifstream file(names[i], std::ios::binary);
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            text += "\n";
        }
        if (text.size() == before) {
            return text;
        }
    }
    text.resize(textSize);
    text.resize(text.rfind('\n') + 1);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: layout_time plain|markdown FILE...\n");
        return 2;
    }
    const bool markdown = std::string(argv[1]) == "markdown";
    const std::string text = joined(argc - 2, argv + 2);
    const auto* source = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<uint8_t> buffer(text.size() * 4 + 4096);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        preparation::OutputBuffer out{buffer.data(), buffer.size()};
        preparation::LayoutReport report;
        const preparation::LayoutOptions options;
        const auto start = std::chrono::steady_clock::now();
        const bool done = markdown
                              ? markdown::layOutMarkdown(source, text.size(), options, out, report)
                              : preparation::layOutPlain(source, text.size(), options, out, report);
        const auto end = std::chrono::steady_clock::now();
        if (!done) {
            std::fprintf(stderr, "layout_time: the output buffer was too small\n");
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%s layout of %zu bytes: median %.3f ms, fastest %.3f ms, slowest %.3f ms "
                "(%d runs)\n",
                markdown ? "Markdown" : "plain", text.size(), times[times.size() / 2],
                times.front(), times.back(), runs);
    return 0;
}
