#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets to fuzz/corpus/<target>/, in
the input layouts the targets describe; the inputs kept from long runs
(found-*) are left alone. The ELF seeds need clang."""

import pathlib
import shutil
import struct
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"

# ------------------------------------------------------------------ the reader

# Selectors of fuzz_reader.cpp's pressable keys.
KEYS = dict(pgdn=0, pgup=1, down=2, up=3, left=4, right=5, home=6, end=7, f9=8, f10=9,
            esc=10, enter=11, padenter=12, a=13, none=14, insert=15, escscan=16, escchar=17)


def key(name, after_printed=None):
    if after_printed is None:
        return bytes([KEYS[name], 0, 0])
    return bytes([KEYS[name] | 0x40]) + struct.pack("<H", after_printed)


def raw_key(scan, character):
    return bytes([0x80, scan, character])


def config(file_name=b"README.DAT", window=0x0A, title_attr=0x4F, title_length=17,
           title=b"  \xf8Mavrolin Ent", mask=0xFF, scramble=0):
    block = bytes([0x00, 0x02, window, title_attr, 0x0C, 0x0A])
    block += file_name.ljust(15, b"\0")[:15]
    block += bytes([title_length])
    block += title.ljust(80, b"\0")[:80]
    block += bytes([mask]) + struct.pack("<H", scramble)
    assert len(block) == 105
    return block


def reader_input(text, keys, *, mono=False, file_state=0, block=None, clock=b"",
                 statuses=b"", tiled_length=None):
    flags = (1 if mono else 0) | (file_state << 1) | (len(clock) << 4)
    if tiled_length is not None:
        flags |= 0x08
    data = bytes([flags]) + (block or config()) + clock
    data += bytes([len(statuses)]) + statuses
    data += bytes([len(keys)]) + b"".join(keys)
    if tiled_length is not None:
        data += struct.pack("<I", tiled_length)[:3]
    return data + text


def numbered(count, ending=b"\r\n"):
    return b"".join(b"Line %d of the text" % n + ending for n in range(1, count + 1))


def reader_seeds():
    walk = [key(k) for k in ("pgdn", "down", "right", "right", "right", "left", "end",
                             "up", "home", "pgup", "a", "insert")]
    # At most 128 keys count: each walk reaches its end and presses once more.
    hide_all = [key("right")] * 77 + [key("left")] * 3
    shift_all = [key("left")] * 73 + [key("right")] * 2 + [key("left")] * 3
    binary = bytes(range(256)) * 3 + b"\n"
    return {
        "paging-crlf": reader_input(numbered(45), walk),
        "short-lf-mono": reader_input(numbered(5, b"\n"), hide_all, mono=True),
        "shift-to-76": reader_input(b"0123456789" * 9 + b"\n" + numbered(30), shift_all),
        "scrambled-masked": reader_input(
            numbered(40), [key("pgdn"), key("pgdn"), key("end"), key("f9")],
            block=config(mask=0x7F, scramble=0x1234)),
        "printer-not-ready": reader_input(
            numbered(3), [key("f9"), key("a"), key("enter"), key("padenter"), key("esc"),
                          key("f9"), key("enter")],
            statuses=bytes([0x29, 0x01, 0x08, 0x20, 0x90])),
        "abort-mid-job": reader_input(
            numbered(30), [key("f10"), key("esc", 25), key("f10"), key("a", 3),
                           key("escchar", 40)]),
        "full-buffer-tiled": reader_input(
            b"A line of the text\r\n", [key("end"), key("pgup"), key("up"), key("f9")],
            tiled_length=65535),
        "long-lines-70000": reader_input(
            b"x" * 300 + b"\t\x01\x80\xfe\n", [key("right")] * 20 + [key("end"), key("down")],
            tiled_length=70000),
        "missing-file": reader_input(numbered(3), [key("pgdn")], file_state=2),
        "read-fails": reader_input(numbered(3), [key("pgdn")], file_state=3),
        "no-line-feed": reader_input(b"no line feed at all", [key("pgdn")]),
        "empty-file": reader_input(b"", [key("pgdn")]),
        "trailing-bytes": reader_input(numbered(25, b"\n") + b"after the last line feed",
                                       [key("end"), key("f10")]),
        "broken-block": reader_input(
            numbered(20), [key("pgdn"), key("f9")],
            block=config(file_name=b"FIFTEEN_CHARS_X", title_length=255, title=b"T" * 80)),
        "title-escapes": reader_input(
            numbered(20), [key("down"), raw_key(0x43, 0x1B)],
            block=config(title=b"\x01\x1ETitle\r\x01\x00", title_length=5, window=0x70)),
        "binary-bytes": reader_input(binary, [key("right"), key("f10"), raw_key(0x51, 0x00)]),
        "clock-wraps": reader_input(numbered(2), [key("pgdn")], clock=bytes([59, 59, 0, 58])),
        "unmapped-keys": reader_input(
            numbered(50), [raw_key(s, c) for s, c in ((0x01, 0x00), (0x00, 0x1B), (0xE0, 0x0D),
                                                       (0x4F, 0x31), (0x44, 0x1B))]),
    }

# ------------------------------------------------------------- the key decoder


def decoder_input(*chunks, delay=50):
    """Chunks of bytes; a number between them is a gap in ms before the next byte."""
    data = bytearray([delay])
    gap = 0
    for chunk in chunks:
        if isinstance(chunk, int):
            gap = chunk
            continue
        for byte in chunk:
            steps = min(gap // 25, 63)
            timing = (0x40 | steps) if gap >= 64 else gap
            data += bytes([timing | 0x80, byte])
            gap = 0
    return bytes(data)


def decoder_seeds():
    return {
        "cursor-keys": decoder_input(b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOH\x1b[H\x1b[F"),
        "tilde-keys": decoder_input(b"\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[20~\x1b[21~\x1b[7~"),
        "modifiers": decoder_input(b"\x1b[1;5C\x1b[1;3D\x1b[6;5~\x1b[5;2~\x1bO5P\x1b[2$\x1b[3^"),
        "function-keys": decoder_input(b"\x1bOP\x1bOS\x1b[[A\x1b[[E\x1b[15~\x1b[24~"),
        "lone-esc": decoder_input(b"\x1b", 200, b"\x1b", 10, b"[", 200, b"x\x1bO", 100, b"q"),
        "split-sequence": decoder_input(b"\x1b", 20, b"[", 20, b"6", 20, b"~", 60, b"\x1b[", 80),
        "utf8-and-alt": decoder_input("é€😀".encode() + b"\x1bx\x1b\xc3\xa9\x80\xff\xc3("),
        "mouse-and-replies": decoder_input(b"\x1b[M !!\x1b[<0;10;5M\x1b[?1;2c\x1b[12;40R"),
        "paste-and-focus": decoder_input(b"\x1b[200~pasted\r\x1b[201~\x1b[I\x1b[O"),
        "over-long": decoder_input(b"\x1b[" + b"1;" * 40 + b"A" + b"\x1bO" + b"9" * 40 + b"P"),
        "controls": decoder_input(bytes(range(0x00, 0x20)) + b"\x7f a", delay=0),
    }

# -------------------------------------------------------- the attribute string


def attr_input(row, column, capacity, text, filler=0):
    return bytes([row, column]) + struct.pack("<H", capacity) + bytes([filler]) + text


KEY_HELP = (b"\x01\x70\x18\x19\x1a\x1b\x01\x1f-Scroll  \x01\x70HOME\x01\x1f-Go top  "
            b"\x01\x70END\x01\x1f-Go end  \x01\x70ESC\x01\x1f-Exit  \x01\x70F9\x01\x1f-Print page"
            b"  \x01\x70F10\x01\x1f-Print all\0")


def attr_seeds():
    return {
        "key-help": attr_input(24, 2, 0xFFFF, KEY_HELP),
        "title": attr_input(0, 31, 80, b"  \xf8Mavrolin Ent\0"),
        "line-moves": attr_input(20, 70, 200, b"ab\ncd\rEF\n\n\n\nlast\x01\x4e\rx", filler=ord("y")),
        "escape-at-end": attr_input(3, 3, 6, b"abc\x01\x1f\x01"),
        "last-cell": attr_input(24, 79, 3, b"XYZ"),
        "off-grid": attr_input(25, 80, 10, b"0123456789"),
        "empty": attr_input(10, 10, 0, b""),
        "runs-to-capacity": attr_input(5, 0, 80, b"T" * 80),
    }

# ------------------------------------------------------------ the block parser


def com_image(block, displacement=None, code=b"\xb4\x4c\xcd\x21"):
    displacement = len(block) if displacement is None else displacement
    return b"\xe9" + struct.pack("<H", displacement) + block + code


def elf_object(source, flags):
    """An object file compiled from `source`: a small ELF file with the
    .reader_config section."""
    clang = shutil.which("clang")
    if clang is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        output = pathlib.Path(folder) / "block.o"
        command = [clang, "-Os", "-g0", "-c", *flags, "-o", str(output), source]
        if subprocess.run(command, capture_output=True).returncode != 0:
            return None
        return output.read_bytes()


def c_block_source(folder):
    """The default block as a C array in the section, for a 32-bit object file
    that needs no C++ headers."""
    path = pathlib.Path(folder) / "block.c"
    values = ", ".join(str(b) for b in config())
    path.write_text('__attribute__((section(".reader_config"), used)) '
                    "unsigned char block[105] = {%s};\n" % values)
    return str(path)


def uleb(value):
    out = bytearray()
    while True:
        low, value = value & 0x7F, value >> 7
        out.append(low | (0x80 if value else 0))
        if not value:
            return bytes(out)


def wasm_module(block, address=4096):
    """A WebAssembly module as the web build lays out the block: an active data
    segment at `address` with the block after 8 other bytes, and the
    reader_config section naming the block's address and size."""
    def section(kind, payload):
        return bytes([kind]) + uleb(len(payload)) + payload
    segment = b"\x00\x41" + uleb(address) + b"\x0b"  # i32.const: 4096 reads the same signed
    data = b"y" * 8 + block + b"z" * 5
    name = b"reader_config"
    mark = uleb(len(name)) + name + struct.pack("<II", address + 8, len(block))
    return (b"\0asm\1\0\0\0" + section(10, b"\x00")
            + section(11, uleb(1) + segment + uleb(len(data)) + data) + section(0, mark))


def pe_program(block, virtual_size=None):
    """A 64-bit PE file with one section, .rdrcfg, holding `block`."""
    pe_at, optional_size, data_at = 0x40, 240, 0x200
    table = pe_at + 24 + optional_size
    image = bytearray(data_at + 512)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, pe_at)
    image[pe_at:pe_at + 4] = b"PE\0\0"
    struct.pack_into("<HH", image, pe_at + 4, 0x8664, 1)
    struct.pack_into("<H", image, pe_at + 20, optional_size)
    struct.pack_into("<H", image, pe_at + 24, 0x20B)
    struct.pack_into("<8sIIII", image, table, b".rdrcfg", virtual_size or len(block), 0x1000,
                     512, data_at)
    image[data_at:data_at + len(block)] = block
    return bytes(image)


def parser_seeds():
    seeds = {
        "pe-program": pe_program(config(), 108),
        "wasm-module": wasm_module(config()),
        "com-image": com_image(config()),
        "com-short-jump": com_image(config(), displacement=2),
        "com-wrong-reserved": com_image(b"\x01" + config()[1:]),
        "too-short": b"\xe9\x10\x00",
        "elf-header-only": b"\x7fELF\x02\x01\x01" + bytes(57),
    }
    unit = str(ROOT / "src/core/config/reader_config_block.cpp")
    with tempfile.TemporaryDirectory() as folder:
        objects = {
            "elf64-object": (unit, ["-x", "c++", "-std=c++20", "-I", str(ROOT / "src")]),
            "elf32-object": (c_block_source(folder), ["--target=i386-linux-gnu"]),
        }
        for name, (source, flags) in objects.items():
            data = elf_object(source, flags)
            if data is not None:
                seeds[name] = data
    return seeds

# ------------------------------------------------------------- the preparation


def preparation_input(text, *, cp437=False, strict=False, replace=False, tab=8, piece=7, room=0,
                      width=74):
    choice = int(cp437) | int(strict) << 1 | int(replace) << 2 | (tab - 1) << 3
    return bytes([choice, piece - 1, room, width - 20]) + text


def preparation_seeds():
    modern = "\ufeff\u201cIt\u2019s\u201d \u2014 caf\u00e9\tcafe\u0301 \u0429\u0443\u043a\u0430\r\n"
    return {
        "utf8": preparation_input(modern.encode() + "\u4e2d\U0001f600 end".encode()),
        "utf8-replaced": preparation_input(modern.encode() + b"\xe9\xe2\x82", replace=True, piece=1),
        "strict": preparation_input(modern.encode(), strict=True, tab=4),
        "cp437": preparation_input(b"\x10 Menu \x1a\tCaf\x82\r\n\xc9\xcd\xbb\x07\x0c\r\x1a\x1a\x00",
                                   cp437=True, piece=3),
        "line-ends": preparation_input(b"a\r\r\nb\n\rc\rd", piece=1, tab=1),
        "wrapped-wider": preparation_input(
            b"A paragraph written for a wider screen than the window, wrapped at eighty\n"
            b"columns by its writer, so that each of its lines passes the window by a few.\n\n"
            b"  - an item whose text hangs under itself and is wider than the window is\n"
            b"    wrapped again with it\n\nName      Size   Use\n----      ----   ---\n"
            + b"x" * 160 + b"\n", width=40),
    }


# ------------------------------------------------------------- the Markdown layout


def markdown_seeds():
    read_me = (b"[![Build](https://ci/b.svg)](https://ci)\n\n# Project\n\nA *small* tool with `code`, "
               b"a [link](https://x.org) and <https://y.org>.\n\n## Use\n\n```sh\nmake  all\n```\n\n"
               b"- one\n  - two\n- [x] done\n\n9. nine\n10. ten\n\n> quoted\n\n---\n\n"
               b"| a | b |\n|:-|-:|\n| long cell text | 2 |\n\n<p align=\"center\"><img alt=\"Logo\">"
               b"<br>Made &amp; kept</p>\n<!-- c -->\n<details><summary>More</summary>\n\nIn.\n"
               b"</details>\n")
    return {"read-me": bytes([74 - 20]) + read_me, "narrow": bytes([0]) + read_me}


# ----------------------------------------------------------------------------


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


def main():
    write("fuzz_reader", reader_seeds())
    write("fuzz_key_decoder", decoder_seeds())
    write("fuzz_attr_string", attr_seeds())
    write("fuzz_config_parser", parser_seeds())
    write("fuzz_preparation", preparation_seeds())
    write("fuzz_markdown", markdown_seeds())


if __name__ == "__main__":
    main()
