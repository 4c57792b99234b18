#!/usr/bin/env python3
"""Writes the web copy's glyph sheet: the 256 glyphs of code page 437 taken
from PC console fonts (PSF version 1 or 2, 8 pixels wide, 16 high, with a
Unicode table), as a script that the page loads before the module.

  glyph_sheet.py OUTPUT CP437_SOURCE FONT [FONT...]

Each FONT is a .psf or .psf.gz file; CP437_SOURCE is the emulated PC's code
page 437 table (src/pc/cp437.cpp), whose 256 code points say which glyph each
byte shows, through the fonts' Unicode tables: the first font that has a code
point gives its glyph (console fonts carry subsets of one typeface, and none
of them all of code page 437). Where no font has the code point itself, its
stand-in of the same shape is taken (the pointers of 10h and 11h as the
triangles). The sheet holds each
glyph's 16 rows of 8 pixels (bit 7 the left one), byte by byte in code order;
the ninth column of a 9-pixel cell is the screen's to add, as the video adapter
does. It fails, and the build with it, when the font is not of that shape or
lacks a glyph that code page 437 needs.
"""
import base64
import gzip
import os
import re
import sys

WIDTH, HEIGHT, CODES = 8, 16, 256


def read_font(path):
    with open(path, "rb") as source:
        data = source.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":
        return read_psf1(data)
    if data[:4] == b"\x72\xb5\x4a\x86":
        return read_psf2(data)
    raise ValueError("not a PSF console font")


def read_psf1(data):
    mode, height = data[2], data[3]
    count = 512 if mode & 0x01 else 256
    if height != HEIGHT or not mode & 0x06:
        raise ValueError(f"a PSF font of 8x{HEIGHT} glyphs with a Unicode table is needed "
                         f"(this one: 8x{height}, mode {mode:02X}h)")
    glyphs = [data[4 + n * height:4 + (n + 1) * height] for n in range(count)]
    table, at = {}, 4 + count * height
    for glyph in range(count):
        in_sequence = False
        while True:
            if at + 2 > len(data):
                raise ValueError("the font's Unicode table ends early")
            value = int.from_bytes(data[at:at + 2], "little")
            at += 2
            if value == 0xFFFF:
                break
            if value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                table.setdefault(value, glyph)
    return glyphs, table


def read_psf2(data):
    words = [int.from_bytes(data[n:n + 4], "little") for n in range(4, 32, 4)]
    _, header, flags, count, size, height, width = words
    if (width, height) != (WIDTH, HEIGHT) or not flags & 0x01:
        raise ValueError(f"a PSF font of {WIDTH}x{HEIGHT} glyphs with a Unicode table is "
                         f"needed (this one: {width}x{height})")
    glyphs = [data[header + n * size:header + (n + 1) * size] for n in range(count)]
    table, at = {}, header + count * size
    for glyph in range(count):
        end = data.index(b"\xff", at)
        singles = data[at:end].split(b"\xfe", 1)[0]
        for character in singles.decode("utf-8"):
            table.setdefault(ord(character), glyph)
        at = end + 1
    return glyphs, table


def code_page(path):
    """The 256 code points of the emulated PC's table, in code order."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    body = re.search(r"unicodeOf\s*=\s*\{(.*?)\};", text, re.S)
    points = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]+)", body.group(1))] \
        if body else []
    if len(points) != CODES:
        raise ValueError(f"{path}: no table of {CODES} code points (found {len(points)})")
    return points


# Code points that console fonts file under another one of the same shape.
STAND_INS = {0x25BA: 0x25B6, 0x25C4: 0x25C0}


def glyph_for(fonts, point):
    for wanted in (point, STAND_INS.get(point)):
        for glyphs, table in fonts:
            if wanted in table:
                return glyphs[table[wanted]]
    return None


def sheet(fonts, points):
    found = [glyph_for(fonts, point) for point in points]
    missing = [f"{code:02X}h (U+{point:04X})" for code, point in enumerate(points)
               if found[code] is None]
    if missing:
        raise ValueError("no glyph for " + ", ".join(missing))
    return b"".join(found)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    output, cp437_source, *paths = sys.argv[1:]
    fonts = []
    try:
        for font in paths:
            fonts.append(read_font(font))
        data = sheet(fonts, code_page(cp437_source))
    except (OSError, ValueError, UnicodeDecodeError) as error:
        sys.exit(f"glyph_sheet.py: {paths[len(fonts)] if len(fonts) < len(paths) else 'the fonts'}: "
                 f"{error}")
    names = " and ".join(os.path.basename(font).split(".")[0] for font in paths)
    script = (f"// The glyphs of code page 437 from the console fonts\n// {names},\n"
              f"// written by glyph_sheet.py: 16 rows of 8 pixels a glyph, bit 7 the left pixel.\n"
              f"var readerGlyphSheet = {{ fonts: '{names}', rows: "
              f"'{base64.b64encode(data).decode('ascii')}' }};\n")
    try:
        with open(output + ".part", "w", encoding="ascii") as out:
            out.write(script)
        os.replace(output + ".part", output)
    except OSError as error:
        if os.path.exists(output + ".part"):
            os.remove(output + ".part")
        sys.exit(f"glyph_sheet.py: {output}: {error}")


if __name__ == "__main__":
    main()
