"""The DOS image in DOSBox against the Linux build's core with the test fake:
the same text, block and keys must leave the same screens, cell for cell and
attribute for attribute, on the banner, at a chosen key read and after the
reader has ended. One test class is one DOSBox run:
    python3 test_dos.py ClassName
exits 77 (skipped) when DOSBox is not installed."""

import os
import sys
import tempfile
import unittest
import zipfile

import dosbox_harness as harness
from dosbox_harness import Case


def numbered_lines(count, ending=b"\r\n", width=100):
    """Lines "Line 001 ..." of different lengths, most longer than the
    window's 72 columns, so that vertical and sideways moves both show."""
    filler = b"abcdefghijklmnopqrstuvwxyz0123456789" * 4
    lines = []
    for number in range(1, count + 1):
        length = width - (number * 7) % 40
        lines.append((b"Line %03d " % number + filler)[:length] + ending)
    return b"".join(lines)


def scrambled(text, key):
    """The text as a distributor stores it for `key`: each whole little-endian
    word plus the word the reader subtracts."""
    subtrahend = (key >> 8) | (((key & 0xFF) ^ (key >> 8)) << 8)
    out = bytearray(text)
    for offset in range(0, len(text) - 1, 2):
        word = (int.from_bytes(text[offset:offset + 2], "little") + subtrahend) & 0xFFFF
        out[offset:offset + 2] = word.to_bytes(2, "little")
    return bytes(out)


LONG_TEXT = numbered_lines(60) + b"an unterminated last line\x1a"
SHORT_TEXT = numbered_lines(30)
# With mask 7Fh, C1h-C3h become "ABC" and 8Ah a line feed that ends a line.
HIGH_BIT_TEXT = (b"\xc1\xc2\xc3 high bits\x8asecond half\r\n" + numbered_lines(5)
                 + b"\xb3\xcd\xdb graphics\r\n")

NOT_ENOUGH_MEMORY = "-- NOT ENOUGH MEMORY FOR THE TEXT, Program abort !"


class DosBatch(unittest.TestCase):
    """Runs its class's cases in one DOSBox and compares each with Linux."""

    machine = "svga_s3"
    cases = ()
    parity = True

    @classmethod
    def setUpClass(cls):
        cls.tools = harness.Tools()
        cls.batch = harness.Batch(cls.tools, cls.cases, cls.machine)
        cls.batch.run()

    @classmethod
    def tearDownClass(cls):
        cls.batch.close()

    def dos_snapshot(self, name):
        case = next(case for case in self.cases if case.name == name)
        fault = self.batch.faults()
        snapshot = self.batch.snapshot(case)
        if snapshot is None:
            self.fail("%s: no screens were saved%s" % (name, "; " + fault if fault else ""))
        if fault:
            self.fail(fault)
        return case, snapshot

    def check_parity(self, name):
        case, dos = self.dos_snapshot(name)
        linux = self.batch.expected(case)
        found = harness.differences(dos, linux)
        if found:
            self.fail("%s differs from the Linux build:\n%s" % (name, "\n".join(found)))
        return dos


class ColourViewer(DosBatch):
    cases = (
        Case("PAGING", LONG_TEXT, read=5,
             keys=("PgDn", "PgDn", "PgDn", "PgDn", "Up", "Up", "Down", "PgUp", "End", "Home",
                   "Down", "Esc")),
        Case("SIDEWAYS", LONG_TEXT, read=7, keys=("Right",) * 6 + ("Left",) * 8 + ("Esc",)),
        Case("SCRAMBLE", scrambled(LONG_TEXT, 0xBEEF), block={"scrambleKey": 0xBEEF}, read=2,
             keys=("PgDn", "End", "Esc")),
        Case("MASK7F", HIGH_BIT_TEXT, block={"textMask": 0x7F}, read=1),
        Case("TITLE", SHORT_TEXT, read=1,
             block={"titleText": b"\x01\x1e Acme \x01\x2fManual\x01\x70 1.0", "titleLength": 20,
                    "titleAttribute": 0x4E, "windowAttribute": 0x1E}),
        # A title longer than its bar runs past column 79 onto row 1.
        Case("LONGTTL", SHORT_TEXT, read=1,
             block={"titleText": b"A title that runs on and on " * 2 + b"past the last column",
                    "titleLength": 11, "fileName": b"LONG.TXT"}),
    )

    def test_paging_scrolling_and_the_unterminated_last_line(self):
        dos = self.check_parity("PAGING")
        self.assertIn("Line 060", dos.at_key_read.text(21))

    def test_the_sideways_walk(self):
        dos = self.check_parity("SIDEWAYS")
        self.assertTrue(dos.at_key_read.text(3)[4:].startswith("01 abcdef"))

    def test_a_scrambled_text_with_its_key(self):
        dos = self.check_parity("SCRAMBLE")
        self.assertIn("Line 020", dos.at_key_read.text(3))

    def test_mask_7fh(self):
        dos = self.check_parity("MASK7F")
        self.assertIn("Lines: 8", dos.at_time_read.text(8))

    def test_a_patched_title_with_attribute_escapes(self):
        self.check_parity("TITLE")

    def test_a_title_past_the_last_column(self):
        self.check_parity("LONGTTL")


class ErrorsAndPrinter(DosBatch):
    cases = (
        Case("NOFILE", None, block={"fileName": b"MISSING.TXT"}),
        Case("NOLF", b"a text without any line feed"),
        # DOSBox has no printer: INT 17h reports a time-out for every byte.
        Case("PROMPT", SHORT_TEXT, hide_waiting=True, read=3, keys=("F9", "Enter", "Esc", "Esc")),
        Case("PRINTESC", SHORT_TEXT, read=2, keys=("F10", "Esc", "Esc")),
        Case("DAMAGED", SHORT_TEXT, damage_symbol="viewer::GoEnd"),
        Case("PATCHED", SHORT_TEXT, read=1,
             block={"titleText": b"Patched", "titleLength": 7, "windowAttribute": 0x70}),
        Case("NOMEM", SHORT_TEXT, memory_short=True),
    )

    def test_a_missing_text_file(self):
        dos = self.check_parity("NOFILE")
        self.assertIn("TEXT FILE ERROR", dos.final.text(22))

    def test_a_text_without_a_line_feed(self):
        self.check_parity("NOLF")

    def test_the_printer_prompt_enter_and_esc(self):
        dos = self.check_parity("PROMPT")
        self.assertIn("PRINTER NOT READY", dos.at_key_read.text(24))

    def test_esc_while_printing(self):
        dos = self.check_parity("PRINTESC")
        self.assertIn("PRINTING", dos.at_key_read.text(24))

    def test_a_damaged_code_byte_fires_the_integrity_check(self):
        dos = self.check_parity("DAMAGED")
        self.assertIn("PROGRAM FILE DAMAGED", dos.final.text(22))
        self.assertIn("Lines: 30", dos.final.text(7))

    def test_a_patched_block_passes_the_integrity_check(self):
        dos = self.check_parity("PATCHED")
        self.assertTrue(dos.taken & harness.TAKEN_AT_TIME_READ)
        self.assertIn("Patched", dos.at_key_read.text(0))

    def test_too_little_memory_for_the_text(self):
        _, dos = self.dos_snapshot("NOMEM")
        shown = [dos.final.text(row) for row in range(25)]
        self.assertTrue(any(NOT_ENOUGH_MEMORY in row for row in shown), "\n".join(shown))
        self.assertEqual((dos.exit_code, dos.exit_type, dos.keys_left), (0, 0, 1))


class Monochrome(DosBatch):
    machine = "hercules"
    cases = (
        Case("MONO", SHORT_TEXT, read=2, keys=("PgDn", "Down", "Right", "Esc")),
        Case("MONOERR", None),
    )

    def test_the_viewer_in_mode_7(self):
        dos = self.check_parity("MONO")
        self.assertEqual(dos.final.mode, 7)
        self.assertEqual(dos.at_key_read.attributes(0)[32], 0x70)

    def test_the_text_file_error_in_mode_7(self):
        self.check_parity("MONOERR")


class FreeDosPackage(DosBatch):
    """BIN\\READER.COM as the FreeDOS package holds it, run in the folder of the
    sample read-me that the package brings along in DOC\\READER."""

    cases = ()

    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(os.environ["READER_ZIP"]) as package:
            image = package.read("BIN/READER.COM")
            cls.sample = package.read("DOC/READER/README.DAT")
        cls.folder = tempfile.TemporaryDirectory(prefix="reader-freedos-")
        path = os.path.join(cls.folder.name, "READER.COM")
        with open(path, "wb") as file:
            file.write(image)
        cls.cases = (Case("FREEDOS", cls.sample, read=2, keys=("PgDn", "End", "Esc")),)
        cls.tools = harness.Tools()
        cls.tools.image = path
        cls.batch = harness.Batch(cls.tools, cls.cases, cls.machine)
        cls.batch.run()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.folder.cleanup()

    def test_the_packaged_program_shows_the_packaged_read_me(self):
        dos = self.check_parity("FREEDOS")
        banner = [dos.at_time_read.text(row) for row in range(25)]
        count = "Lines: %d" % self.sample.count(b"\n")
        self.assertTrue(any(count in row for row in banner), "\n".join(banner))
        # After PgDn the window shows the text's lines 20 to 38.
        second_page = [line.decode("cp437").rstrip() for line in self.sample.split(b"\r\n")[19:38]]
        shown = [dos.at_key_read.text(row)[4:76].rstrip() for row in range(3, 22)]
        self.assertEqual(shown, [line[:72] for line in second_page])


def main():
    tools = harness.Tools()
    missing = tools.missing()
    if missing:
        print("skipped: " + missing)
        return harness.SKIP
    program = unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[1:], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
