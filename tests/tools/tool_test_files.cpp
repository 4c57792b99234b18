// Builds the test files byte by byte, so each damaged form is exactly one
// change away from a file the tool accepts.
#include "tool_test_files.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config/reader_config.h"

namespace tool_test {
namespace {

// Stores the value low byte first and grows the buffer with zeros when the field ends past it, so
// makeElf can both append table entries and patch its header. For example, 0x1234 with width 2
// becomes 34h 12h. The width must not exceed 8, the size of the value.
void put(Bytes& bytes, std::size_t at, uint64_t value, std::size_t width) {
    if (bytes.size() < at + width) {
        bytes.resize(at + width, 0);
    }
    for (std::size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The section header fields that makeElf fills in. The name is an offset into the section name
// table and the offset counts from the start of the file.
struct Header {
    uint32_t name;
    uint32_t type;
    uint64_t offset;
    uint64_t size;
};

} // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "reader-config-test.XXXXXX");
    // mkdtemp replaces the X's in the string itself, so the path can be kept only after the call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code doesn't throw; an exception leaving a destructor would end
    // the whole test run.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename());
    }
    // A directory is listed in no fixed order. Sorting is by byte value, so capitals come first:
    // OLD.DAT stands before manual.txt.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // These iterators take raw characters, so white space and zero bytes are kept, and an empty
    // file gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

Bytes defaultBlock() {
    const auto* start = reinterpret_cast<const uint8_t*>(&config::defaultConfig);
    return Bytes(start, start + config::configBlockSize);
}

// Sections are appended first and the header is patched last, when the table's place is known.
// With is64 and one section ".a" of 10 bytes, its bytes start at 64, the names at 74 (1 + 3 + 10
// bytes) and the table at 88, with 3 entries and name table index 2.
Bytes makeElf(bool is64, const std::vector<SectionSpec>& sections) {
    const std::size_t headerSize = is64 ? 64 : 52;
    const std::size_t entrySize = is64 ? 64 : 40;
    const std::size_t word = is64 ? 8 : 4;
    Bytes file(headerSize, 0);
    // After the magic come the class (2 for 64 bits, 1 for 32), 1 for little-endian, which is the
    // order put writes, and the version.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(is64 ? 2 : 1), 1, 1};
    std::copy(std::begin(ident), std::end(ident), file.begin());

    // Section 0 is the null section; the name table comes last.
    Bytes names(1, 0);
    std::vector<Header> headers{{0, 0, 0, 0}};
    for (const SectionSpec& section : sections) {
        // Both sizes are read before anything is appended, as they are the offsets where this
        // section's name and bytes will start.
        headers.push_back(
            {static_cast<uint32_t>(names.size()), section.type, file.size(), section.bytes.size()});
        names.insert(names.end(), section.name.begin(), section.name.end());
        names.push_back(0);
        if (section.type != 8) { // SHT_NOBITS takes no room in the file
            file.insert(file.end(), section.bytes.begin(), section.bytes.end());
        }
    }
    const auto namesName = static_cast<uint32_t>(names.size());
    const std::string shstrtab = ".shstrtab";
    names.insert(names.end(), shstrtab.begin(), shstrtab.end());
    names.push_back(0);
    // The size is taken after ".shstrtab" itself went in, so the table covers its own name. Type 3
    // is SHT_STRTAB.
    headers.push_back({namesName, 3, file.size(), names.size()});
    file.insert(file.end(), names.begin(), names.end());

    const std::size_t tableOffset = file.size();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::size_t at = tableOffset + i * entrySize;
        put(file, at, headers[i].name, 4);
        put(file, at + 4, headers[i].type, 4);
        // The flags and address that come before the offset are a word each: 8 + 2 * 8 = 24, or 8
        // + 2 * 4 = 16.
        put(file, at + (is64 ? 24 : 16), headers[i].offset, word);
        put(file, at + (is64 ? 32 : 20), headers[i].size, word);
        // Writing the entry's last byte stretches the file to a whole entry. Without it the last
        // one would stop after its size field, at 40 of 64 bytes.
        put(file, at + entrySize - 1, 0, 1);
    }
    put(file, is64 ? 40 : 32, tableOffset, word);     // e_shoff
    put(file, is64 ? 58 : 46, entrySize, 2);          // e_shentsize
    // The count includes the null section, and the name table is the last entry, hence the count
    // less one.
    put(file, is64 ? 60 : 48, headers.size(), 2);     // e_shnum
    put(file, is64 ? 62 : 50, headers.size() - 1, 2); // e_shstrndx
    return file;
}

Bytes makeCom(const Bytes& block, std::size_t codeSize) {
    // The jump's distance counts from the instruction after it, at offset 3, so it equals the
    // block's size: 105 bytes give 69h and land at offset 108. The high byte is fixed at 0, so a
    // block may have at most 255 bytes.
    Bytes image{0xE9, static_cast<uint8_t>(block.size()), 0};
    image.insert(image.end(), block.begin(), block.end());
    image.resize(image.size() + codeSize, 0x90); // NOPs
    return image;
}

Bytes randomBytes(std::mt19937& random, std::size_t count) {
    // The distribution is over int because the standard doesn't allow one over 8-bit types.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (auto& value : bytes) {
        value = static_cast<uint8_t>(byte(random));
    }
    return bytes;
}

namespace {

std::string textOf(const std::string& path) {
    const Bytes bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

pid_t startProgram(const TempFolder& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const std::string& prefix) {
    const std::string outPath = folder.file(".out");
    const std::string errPath = folder.file(".err");
    const pid_t child = ::fork();
    if (child == 0) {
        // The signals the tests send act as they would for a user, whatever
        // the test runner set.
        for (int signal = 1; signal < NSIG; ++signal) {
            // An ignored signal stays ignored through exec, hence the reset here in the child. The
            // system lets nobody change these two.
            if (signal != SIGKILL && signal != SIGSTOP) {
                ::signal(signal, SIG_DFL);
            }
        }
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A program that reads its standard input meets the end at once instead of waiting on the
        // terminal.
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(folder.path().c_str()) != 0) {
            ::_exit(126);
        }
        // After the script, sh takes the first argument as $0 and the rest as "$@", so names with
        // spaces need no quoting. Only a space parts the prefix from exec, so a command in it must
        // bring its own `;`. exec keeps the process id.
        std::vector<std::string> line{"/bin/sh", "-c", prefix + " exec \"$0\" \"$@\"", program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& part : line) {
            // The pointers lead into the strings of `line`, which must not change from here on.
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        ::execv("/bin/sh", argv.data());
        ::_exit(127);
    }
    return child;
}

Outcome finishProgram(const TempFolder& folder, pid_t child) {
    const std::string outPath = folder.file(".out");
    const std::string errPath = folder.file(".err");
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), textOf(outPath),
                textOf(errPath)};
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return run;
}

Outcome runProgram(const TempFolder& folder, const std::string& program,
                   const std::vector<std::string>& arguments, const std::string& prefix) {
    return finishProgram(folder, startProgram(folder, program, arguments, prefix));
}

Outcome tool(const TempFolder& folder, const std::vector<std::string>& arguments,
             const std::string& prefix) {
    return runProgram(folder, READER_CONFIG_EXE, arguments, prefix);
}

int lineCount(const std::string& text) {
    // Counts line feeds, so a last part without one is not counted.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Takes the first "name: " found anywhere in the text and returns from there up to the line feed,
// or to the end if none follows. A missing field gives an empty string.
std::string shownLine(const std::string& shown, const std::string& name) {
    const auto start = shown.find(name + ": ");
    if (start == std::string::npos) {
        return "";
    }
    return shown.substr(start, shown.find('\n', start) - start);
}

} // namespace tool_test
