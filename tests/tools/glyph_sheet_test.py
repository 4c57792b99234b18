"""The web copy's glyph sheet maker on small fonts made here: glyphs found by
their code points through the fonts' Unicode tables (PSF 1 and 2, gzipped or
not), the first font first, stand-ins for the pointers, and fonts of the wrong
kind or lacking glyphs refused with a message and no sheet written.

Usage: glyph_sheet_test.py SOURCE_DIR
"""

import base64
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = ""


def code_points():
    with open(os.path.join(SOURCE_DIR, "src", "pc", "cp437.cpp"), encoding="utf-8") as source:
        body = re.search(r"unicodeOf\s*=\s*\{(.*?)\};", source.read(), re.S).group(1)
    return [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]+)", body)]


def glyph(number):
    """A glyph whose 16 rows tell it apart: its number, then its complement."""
    return bytes([number & 0xFF, ~number & 0xFF] * 8)


def psf1(points, height=16, mode=0x02):
    """A PSF 1 font: glyph n is glyph(n), mapped from points[n] (a code point
    or a tuple of them)."""
    count = 512 if len(points) > 256 else 256
    data = bytes([0x36, 0x04, mode | (1 if count == 512 else 0), height])
    data += b"".join(glyph(n)[:height] for n in range(count))
    for n in range(count):
        wanted = points[n] if n < len(points) else ()
        for point in wanted if isinstance(wanted, tuple) else (wanted,):
            data += point.to_bytes(2, "little")
        data += b"\xff\xff"
    return data


def psf2(points):
    header = [0x864AB572, 0, 32, 1, len(points), 16, 16, 8]
    data = b"".join(value.to_bytes(4, "little") for value in header)
    data += b"".join(glyph(n) for n in range(len(points)))
    for point in points:
        data += chr(point).encode() + b"\xff"
    return data


class GlyphSheet(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="reader-glyphs-")
        self.points = code_points()
        self.output = os.path.join(self.folder.name, "sheet.js")

    def tearDown(self):
        self.folder.cleanup()

    def font(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as out:
            out.write(gzip.compress(data) if name.endswith(".gz") else data)
        return path

    def make(self, *fonts):
        tool = os.path.join(SOURCE_DIR, "tools", "web_glyph_sheet", "glyph_sheet.py")
        return subprocess.run([sys.executable, tool, self.output,
                               os.path.join(SOURCE_DIR, "src", "pc", "cp437.cpp"), *fonts],
                              capture_output=True, text=True)

    def sheet(self):
        with open(self.output, encoding="ascii") as script:
            return base64.b64decode(re.search(r"rows: '([^']*)'", script.read()).group(1))

    def test_glyphs_come_by_code_point_from_the_first_font_that_has_them(self):
        # The first font holds code page 437 in reverse order but for 41h
        # ('A'); the second holds 'A' at glyph 7 and everything else.
        first = [point for point in reversed(self.points) if point != 0x41]
        second = [0x41 if n == 7 else 0x2190 + n for n in range(256)]
        second += [point for point in self.points if point != 0x41]
        done = self.make(self.font("first.psf.gz", psf1(first)),
                         self.font("second.psf", psf1(second)))
        self.assertEqual(done.returncode, 0, done.stderr)
        sheet = self.sheet()
        self.assertEqual(len(sheet), 256 * 16)
        for code in (0x01, 0x20, 0xB3, 0xCD, 0xFF):
            with self.subTest(code=code):
                self.assertEqual(sheet[code * 16:code * 16 + 16],
                                 glyph(first.index(self.points[code])))
        self.assertEqual(sheet[0x41 * 16:0x42 * 16], glyph(7))

    def test_the_pointers_may_stand_in_as_triangles_and_fonts_may_be_psf2(self):
        points = [{0x25BA: 0x25B6, 0x25C4: 0x25C0}.get(point, point) for point in self.points]
        points[0] = 0x2400  # 00h and 20h both show U+0020: the font holds it once
        done = self.make(self.font("font.psfu", psf2(points)))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.sheet()[0x10 * 16:0x11 * 16], glyph(0x10))
        self.assertEqual(self.sheet()[0x00 * 16:0x01 * 16], glyph(0x20))

    def test_unusable_fonts_are_refused_without_a_sheet(self):
        complete = psf1(self.points)
        lacking = psf1([point if point not in (0x263A, 0x2593) else 0x2190
                        for point in self.points])
        cases = [
            ("not a font", b"GIF89a" + bytes(100), "not a PSF console font"),
            ("8x14 glyphs", psf1(self.points, height=14), "this one: 8x14"),
            ("no Unicode table", complete[:4 + 256 * 16], "Unicode table"),
            ("a table cut short", complete[:-100], "ends early"),
            ("glyphs missing", lacking, "no glyph for 01h (U+263A), B2h (U+2593)"),
        ]
        for what, data, message in cases:
            with self.subTest(what):
                if what == "no Unicode table":
                    data = bytes([0x36, 0x04, 0x00, 16]) + data[4:]
                done = self.make(self.font("font.psf", data))
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(self.output))
        done = self.make(os.path.join(self.folder.name, "missing.psf"))
        self.assertIn("No such file", done.stderr)
        self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SOURCE_DIR = sys.argv[1]
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
