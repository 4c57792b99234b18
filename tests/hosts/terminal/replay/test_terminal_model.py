"""The terminal emulator model's own behaviour where it differs from pyte
0.8: each case is a sequence a terminal type's entry may send, and what a
terminal (xterm, the reference for our types) shows after it. A wrong model
would let the replay walks pass a wrong screen or fail a right one."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from terminal_model import ModelStream, TerminalModel  # noqa: E402


def replay(data, bce=True, utf8=True, lines=25):
    model = TerminalModel(80, lines, bce=bce)
    ModelStream(model, utf8=utf8).feed(data)
    return model


def row_text(model, row):
    return "".join(model.cell(row, c).data for c in range(80)).rstrip()


def look(model, row, column):
    cell = model.cell(row, column)
    return (cell.fg, cell.bg, cell.bold, cell.underscore, cell.blink, cell.reverse)


CASES = [
    # name, bytes, (bce, utf8), check(model) -> value, value wanted
    ("bright colour then a normal one: no bold left over",
     b"\x1b[91mA\x1b[32mB", {}, lambda m: (look(m, 0, 0), look(m, 0, 1)),
     ((9, None, False, False, False, False), (2, None, False, False, False, False))),
    ("bright background", b"\x1b[104mA", {}, lambda m: look(m, 0, 0),
     (None, 12, False, False, False, False)),
    ("blink on and off", b"\x1b[5mA\x1b[25mB", {}, lambda m: (m.cell(0, 0).blink, m.cell(0, 1).blink),
     (True, False)),
    ("256-colour form", b"\x1b[38;5;11;48;5;4mA", {}, lambda m: look(m, 0, 0)[:2], (11, 4)),
    ("erase with bce keeps the colours, not reverse or underline",
     b"\x1b[44;33;7;4m\x1b[2X", {}, lambda m: look(m, 0, 1), (3, 4, False, False, False, False)),
    ("erase without bce gives the default colours", b"\x1b[44m\x1b[K", {"bce": False},
     lambda m: look(m, 0, 40), (None, None, False, False, False, False)),
    ("clear screen with bce colours every cell", b"\x1b[41m\x1b[2J", {}, lambda m: look(m, 24, 79)[1], 1),
    ("inserted line takes the background with bce", b"\x1b[5;1HA\x1b[44m\x1b[5;1H\x1b[L", {},
     lambda m: (look(m, 4, 10)[1], row_text(m, 5)), (4, "A")),
    ("inserted line is default without bce", b"\x1b[44m\x1b[5;1H\x1b[L", {"bce": False},
     lambda m: look(m, 4, 10)[1], None),
    ("a deleted row takes in a row never written", b"\x1b[3;1HA\x1b[2;1HB\x1b[3;1H\x1b[M", {},
     lambda m: (row_text(m, 1), row_text(m, 2)), ("B", "")),
    ("line feed at the region's bottom scrolls only the region",
     b"\x1b[2;1Htop\x1b[5;1Hin\x1b[12;1Hbelow\x1b[3;10r\x1b[10;1H\n", {},
     lambda m: (row_text(m, 1), row_text(m, 3), row_text(m, 11), m.cursor.y), ("top", "in", "below", 9)),
    ("cursor down below the region is bounded by the screen", b"\x1b[3;10r\x1b[15;1H\x1b[5B", {},
     lambda m: m.cursor.y, 19),
    ("cursor up above the region is bounded by the screen", b"\x1b[10;20r\x1b[5;1H\x1b[2A", {},
     lambda m: m.cursor.y, 2),
    ("cursor down in the region stops at its bottom", b"\x1b[3;10r\x1b[5;1H\x1b[20B", {},
     lambda m: m.cursor.y, 9),
    ("a region without its bottom runs to the last row", b"\x1b[3;10r\x1b[5r", {},
     lambda m: tuple(m.margins), (4, 24)),
    ("the whole screen as region is none", b"\x1b[3;10r\x1b[1;25r", {}, lambda m: m.margins, None),
    ("NEL is carriage return and line feed", b"abc\x1bEx", {}, lambda m: (row_text(m, 1), m.cursor.x),
     ("x", 1)),
    ("SU and SD scroll the region", b"\x1b[4;1Ha\x1b[5;1Hb\x1b[3;6r\x1b[2S", {},
     lambda m: (row_text(m, 2), row_text(m, 3)), ("b", "")),
    ("SD opens rows at the region's top", b"\x1b[3;1Ha\x1b[3;6r\x1b[T", {},
     lambda m: (row_text(m, 2), row_text(m, 3)), ("", "a")),
    ("REP repeats the last character", b"x\x1b[3b", {}, lambda m: row_text(m, 0), "xxxx"),
    ("REP writes in the current look", b"\x1b[44mx\x1b[2b", {}, lambda m: look(m, 0, 2)[1], 4),
    ("HT moves over cells and leaves them", b"abcdefghij\r\t\t", {},
     lambda m: (row_text(m, 0), m.cursor.x), ("abcdefghij", 16)),
    ("CBT goes back to the previous tab stop", b"\x1b[1;21H\x1b[Z", {}, lambda m: m.cursor.x, 16),
    ("HPA is CSI `", b"\x1b[10`", {}, lambda m: m.cursor.x, 9),
    ("the alternate screen keeps the normal one",
     b"main\x1b[?1049h\x1b[5;5Halt\x1b[?1049l", {},
     lambda m: (row_text(m, 0), row_text(m, 4), m.cursor.x, m.alternate), ("main", "", 4, False)),
    ("the second character set starts as ASCII", b"\x0eq", {"utf8": False}, lambda m: row_text(m, 0), "q"),
    ("a designated line-drawing set draws lines", b"\x1b)0\x0eq\x0fq", {"utf8": False},
     lambda m: row_text(m, 0), "\u2500q"),
    ("an erase at the pending wrap erases the last column", b"x" * 80 + b"\x1b[Ky", {},
     lambda m: (m.cell(0, 79).data, row_text(m, 1)), ("y", "")),
    ("a line move at the pending wrap leaves it", b"\x1b[1;80Hx\x1b[5dy", {},
     lambda m: (m.cell(4, 79).data, row_text(m, 5)), ("y", "")),
    ("restoring the cursor leaves it hidden", b"\x1b7\x1b[?25l\x1b8", {}, lambda m: m.cursor.hidden, True),
    ("insert mode pushes the row on, the last cell falls off",
     b"abcdef\x1b[1;80H|\x1b[1;3H\x1b[4hXY\x1b[4lZ", {},
     lambda m: (row_text(m, 0)[:9], m.cell(0, 79).data), ("abXYZdef", " ")),
    ("a character delete pulls the row in, the end in the background with bce",
     b"abc\x1b[1;80H|\x1b[44m\x1b[1;1H\x1b[P", {},
     lambda m: (row_text(m, 0)[:3], m.cell(0, 78).data, look(m, 0, 79)[1]), ("bc ", "|", 4)),
    ("a character delete without bce ends in the default background",
     b"abc\x1b[44m\x1b[1;1H\x1b[2P", {"bce": False},
     lambda m: (row_text(m, 0), look(m, 0, 79)[1]), ("c", None)),
    ("character inserts are blanks in the background with bce",
     b"abc\x1b[41;7m\x1b[1;2H\x1b[2@", {},
     lambda m: (row_text(m, 0), look(m, 0, 1), look(m, 0, 3)[1]),
     ("a  bc", (None, 1, False, False, False, False), None)),
    ("bells are counted", b"\x07a\x07", {}, lambda m: m.bells, 2),
    ("unknown sequences are recorded",
     b"\x1b[2 q\x1b[11m\x1b[?2026h\x1bZ\x01", {},
     lambda m: m.unmodelled,
     ["CSI 2 q", "SGR 11", "CSI ?2026 h", "ESC Z", "a raw control character 01h"]),
    ("sequences that change nothing are not", b"\x1b[22;0;0t\x1b[?1h\x1b=\x1b[?12l\x1b[34h\x1b[?1c", {},
     lambda m: m.unmodelled, []),
]


# A row shifted one column left inside a frame, as the renderer sends it:
# the text deleted from at column 4, a blank inserted in insert mode before
# the frame's right edge. Each fault is one a renderer could make; the model
# must show a screen other than the one wanted, as the replay walks would.
FRAMED_ROW = b"\x1b[44m|   abcdefgh" + b" " * 67 + b"|"
SHIFT = b"\x1b[1;5H\x1b[P\x1b[1;79H\x1b[4h \x1b[4l"
SHIFT_FAULTS = [
    ("insert mode left out", SHIFT.replace(b"\x1b[4h", b"")),
    ("insert mode never left", SHIFT.replace(b"\x1b[4l", b"") + b"\x1b[1;2Hx"),
    ("two characters deleted", SHIFT.replace(b"\x1b[P", b"\x1b[2P")),
    ("inserted by ich in the default background",
     SHIFT.replace(b"\x1b[4h \x1b[4l", b"\x1b[m\x1b[@\x1b[44m")),
    ("deleted in the default background, the end drawn without insert",
     b"\x1b[m" + SHIFT.replace(b"\x1b[4h \x1b[4l", b"")),
]


def screen_of(model):
    return [[(model.cell(r, c).data, look(model, r, c)) for c in range(80)] for r in range(2)]


class TerminalModelCases(unittest.TestCase):
    def test_planted_faults_in_a_sideways_shift_show(self):
        wanted = screen_of(replay(b"\x1b[44m|   bcdefgh" + b" " * 68 + b"|\x1b[1;2Hx"))
        shifted = replay(FRAMED_ROW + SHIFT + b"\x1b[1;2Hx")
        self.assertEqual(screen_of(shifted), wanted)
        for name, faulty in SHIFT_FAULTS:
            with self.subTest(name):
                if not faulty.endswith(b"x"):
                    faulty += b"\x1b[1;2Hx"
                self.assertNotEqual(screen_of(replay(FRAMED_ROW + faulty)), wanted)

    def test_cases(self):
        for name, data, flags, check, wanted in CASES:
            with self.subTest(name):
                self.assertEqual(check(replay(data, **flags)), wanted)


if __name__ == "__main__":
    unittest.main()
