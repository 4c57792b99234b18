// The floor of a key's cost: a program that answers each key read from the
// terminal with one write of exactly the bytes the reader wrote for that key
// in the same benchmark run, and does nothing else. Its CPU per key is the
// terminal's and the kernel's part of the reader's answers (the read, the
// sleep until the key, the write of that many bytes), which the benchmark
// sets beside the reader's own.
//
//     recorded_floor RECORDING
//
// RECORDING holds one answer per key, in the order of the keys: a decimal
// byte count, a line feed, then that many bytes. It is read whole before
// the first key, so the keys cost no file access. Keys past the last answer
// get none; the program leaves on a lone Esc or at the end of its input.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct Answer {
    std::size_t begin;
    std::size_t size;
};

// The recording's bytes and where each answer lies in them; false when the
// recording is malformed (a count without its bytes, or not a number).
bool parseRecording(const std::string& data, std::vector<Answer>& answers) {
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t end = data.find('\n', at);
        if (end == std::string::npos || end == at) {
            return false;
        }
        std::size_t size = 0;
        for (std::size_t i = at; i < end; ++i) {
            if (data[i] < '0' || data[i] > '9' || size > data.size()) {
                return false;
            }
            size = size * 10 + static_cast<std::size_t>(data[i] - '0');
        }
        if (size > data.size() - (end + 1)) {
            return false;
        }
        answers.push_back({end + 1, size});
        at = end + 1 + size;
    }
    return true;
}

bool readWhole(const char* path, std::string& data) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.append(chunk, got);
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// One write of the whole answer; a pseudo-terminal takes a few kilobytes at
// once, so a short write only continues where a large answer was cut.
bool writeAll(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = write(STDOUT_FILENO, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: recorded_floor RECORDING\n", stderr);
        return 2;
    }
    std::string data;
    std::vector<Answer> answers;
    if (!readWhole(argv[1], data)) {
        std::fprintf(stderr, "recorded_floor: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (!parseRecording(data, answers)) {
        std::fprintf(stderr, "recorded_floor: %s is not a recording of answers\n", argv[1]);
        return 2;
    }
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    int status = writeAll("ready", 5) ? 0 : 1;
    std::size_t next = 0;
    while (status == 0) {
        unsigned char key[256];
        const ssize_t got = read(STDIN_FILENO, key, sizeof key);
        if (got <= 0 || (got == 1 && key[0] == 0x1B)) {
            break;
        }
        if (next < answers.size()) {
            const Answer& answer = answers[next++];
            if (!writeAll(data.data() + answer.begin, answer.size)) {
                status = 1;
            }
        }
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
    return status;
}
