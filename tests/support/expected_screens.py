"""The emulated screens the core shows for a text, a block and keys, from
the expected_screens program (the core run against the test fake, in its
terminal format). Keys are named as tests/support/pc_keys.h names them."""

import os
import struct
import subprocess
import tempfile

from terminal_looks import Glyphs, PcScreen, PC_COLUMNS, PC_ROWS

CONFIG_SECTION = ".reader_config"


def config_block(program):
    """The configuration block of a reader binary (a 64-bit little-endian ELF
    file), as the reader reads its own at run time."""
    with open(program, "rb") as binary:
        image = binary.read()
    if image[:4] != b"\x7fELF" or image[4] != 2 or image[5] != 1:
        raise ValueError("%s is not a 64-bit little-endian ELF file" % program)
    shoff = struct.unpack_from("<Q", image, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", image, 0x3A)

    def header(index):
        return struct.unpack_from("<IIQQQQ", image, shoff + index * shentsize)

    names = header(shstrndx)[4]
    for index in range(shnum):
        name, _, _, _, offset, size = header(index)
        start = names + name
        if image[start:image.index(b"\0", start)].decode() == CONFIG_SECTION:
            return image[offset:offset + size]
    raise KeyError("%s has no %s section" % (program, CONFIG_SECTION))


def parse(output):
    """(Glyphs, [PcScreen]) from the generator's output."""
    lines = output.splitlines()
    unicode, line, ascii_ = [0] * 256, [None] * 256, [0] * 256
    screens = []
    index = 0
    while index < len(lines):
        words = lines[index].split()
        index += 1
        if words[0] == "glyph":
            code = int(words[1], 16)
            unicode[code] = int(words[2], 16)
            line[code] = None if words[3] == "-" else words[3]
            ascii_[code] = int(words[4], 16)
        elif words[0] == "screen":
            kind, row, column, beeps = words[2], int(words[3], 16), int(words[4], 16), int(words[5], 16)
            cells = []
            for text in lines[index:index + PC_ROWS]:
                cells.append([(int(text[i:i + 2], 16), int(text[i + 2:i + 4], 16))
                              for i in range(0, PC_COLUMNS * 4, 4)])
            index += PC_ROWS
            screens.append(PcScreen(cells, (row, column), beeps, kind))
        else:
            raise ValueError("unexpected line from the generator: %r" % lines[index - 1])
    return Glyphs(tuple(unicode), tuple(line), tuple(ascii_)), screens


def expected_screens(generator, text, keys, block=None, monochrome=False):
    """Runs the generator on `text` (bytes) with `keys` (names from
    tests/support/pc_keys.h; the script must end the reader); returns (Glyphs,
    screens): one screen before each key and one after the last."""
    with tempfile.TemporaryDirectory(prefix="reader-screens-") as folder:
        text_path = os.path.join(folder, "text")
        with open(text_path, "wb") as out:
            out.write(text)
        command = [generator, "--format", "terminal", "--text", text_path, "--keys", ",".join(keys)]
        if block is not None:
            block_path = os.path.join(folder, "block")
            with open(block_path, "wb") as out:
                out.write(block)
            command += ["--block", block_path]
        if monochrome:
            command.append("--mono")
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (os.path.basename(generator), done.stderr.strip()))
    return parse(done.stdout)
