// What the reader reads of a FILE named on its command line, as its file
// layer gives it (prepared where it can tell the text's kind), to standard
// output; the line it writes after the exit, if any, to standard error. For
// bench/text_corpus.py, which compares it with reader-config's preparation.
//
//     reader_file FILE
#include <cstdio>
#include <vector>

#include "hosts/terminal/files/dos_files.h"
#include "hosts/terminal/support/message.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: reader_file FILE\n", stderr);
        return 2;
    }
    terminal::DosFiles files;
    files.openInstead(argv[1], true);
    platform::FileHandle handle = 0;
    if (!files.open("README.DAT", handle)) {
        std::fputs("reader_file: cannot open it\n", stderr);
        return 1;
    }
    std::vector<uint8_t> bytes(65535);
    uint16_t read = 0;
    do {
        if (!files.read(handle, bytes.data(), static_cast<uint16_t>(bytes.size()), read)) {
            std::fputs("reader_file: cannot read it\n", stderr);
            return 1;
        }
        std::fwrite(bytes.data(), 1, read, stdout);
    } while (read == bytes.size());
    files.close(handle);
    terminal::Message notice(stderr);
    if (files.addEncodingNotice(notice)) {
        notice.add('\n').send();
    }
    return 0;
}
