"""READER.EXE under Wine in tmux against the core with the test fake: the
same text, block and keys must leave the same screens, cell for cell, after
each key and after the reader has ended. One class per CTest test; every
class shares the test run's Wine prefix (the wine_prefix fixture):

    python3 test_windows.py ClassName

exits 77 (skipped) without Wine or READER.EXE."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

import wine_harness
from wine_harness import WineRun, harness

sys.path.insert(0, os.path.join(wine_harness.HERE, "..", "dos"))
import dosbox_harness  # noqa: E402
import test_dos  # noqa: E402

SHORT_TEXT = b"".join(line.replace(b"\n", b"\r\n") for line in harness.numbered_lines(30))


def reader_exe():
    return os.environ["READER_EXE"]


def reader_config(*arguments):
    done = subprocess.run([os.environ["READER_CONFIG"], *arguments], capture_output=True,
                          text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("reader-config %s failed: %s" % (arguments[0], done.stderr))
    return done.stdout


class ScreenCases(unittest.TestCase):
    """The DOS host's table of screen cases (tests/hosts/dos/test_dos.py), run
    by READER.EXE: the same texts, blocks and keys, the same screens. The
    cases that need DOS itself (a damaged image, too little memory, a
    monochrome adapter, DOSBox's missing printer) stay with it."""

    NEEDS_DOS = ("DAMAGED", "NOMEM", "PROMPT", "PRINTESC")

    def test_the_shared_cases(self):
        cases = [case for batch in (test_dos.ColourViewer, test_dos.ErrorsAndPrinter)
                 for case in batch.cases if case.name not in self.NEEDS_DOS]
        with open(reader_exe(), "rb") as source:
            image = bytearray(source.read())
        at = wine_harness.pe_block_offset(image)
        default = bytes(image[at:at + dosbox_harness.BLOCK_SIZE])
        for case in cases:
            with self.subTest(case.name), tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
                block = dosbox_harness.patched_block(default, case.block)
                image[at:at + len(block)] = block
                program = os.path.join(folder, "READER.EXE")
                with open(program, "wb") as out:
                    out.write(image)
                files = {}
                if case.text is not None:
                    files[dosbox_harness.file_name(block)] = case.text
                run = WineRun(self, program, files=files)
                self.assertEqual(run.walk(case.text, case.keys, program=program, what=case.name), 0)


def copy_of_reader(folder):
    program = os.path.join(folder, "READER.EXE")
    with open(reader_exe(), "rb") as source, open(program, "wb") as copy:
        copy.write(source.read())
    return program


class PatchedCopy(unittest.TestCase):
    """A copy that reader-config patched: its block found in the PE section,
    its title, colours and scrambling key in effect."""

    def test_title_colours_and_scrambling_key(self):
        with tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
            program = copy_of_reader(folder)
            reader_config("set", program, "--title", "Acme Manual 1.0", "--window-attribute",
                          "1Eh", "--title-attribute", "4Eh", "--scramble-key", "BEEFh")
            self.assertIn("scrambleKey: BEEFh", reader_config("show", program))
            with open(program, "rb") as patched:
                stored, computed = wine_harness.pe_checksums(patched.read())
            self.assertEqual(stored, computed)
            plain = os.path.join(folder, "plain.txt")
            with open(plain, "wb") as out:
                out.write(SHORT_TEXT)
            scrambled = os.path.join(folder, "README.DAT")
            reader_config("scramble", "--key", "BEEFh", plain, scrambled)
            with open(scrambled, "rb") as data:
                stored = data.read()
            self.assertNotEqual(stored, SHORT_TEXT)
            _, screens = wine_harness.screens_for(stored, ("PgDn", "Esc"), program)
            self.assertIn("Acme Manual 1.0", "".join(chr(code) for code, _ in screens[0].cells[0]))
            run = WineRun(self, program, files={"README.DAT": stored})
            run.walk(stored, ("PgDn", "Esc"), program=program, what="the patched copy")


class CommandLineFile(unittest.TestCase):
    """READER.EXE FILE: a modern text prepared as the Linux reader's FILE is,
    its name in the banner; a missing FILE is the text file error."""

    def test_a_utf8_file_is_prepared(self):
        text = ("Caf\u00e9 \u2014 \u201cquoted\u201d\tand tabbed\n" * 3).encode()
        with tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
            source = os.path.join(folder, "notes.txt")
            with open(source, "wb") as out:
                out.write(text)
            prepared_path = os.path.join(folder, "prepared")
            reader_config("prepare", source, prepared_path)
            with open(prepared_path, "rb") as data:
                prepared = data.read()
            # The banner names the FILE in the block's file name field.
            program = copy_of_reader(folder)
            reader_config("set", program, "--file-name", "notes.txt")
            run = WineRun(self, reader_exe(), files={"docs/notes.txt": text},
                          args=("docs\\notes.txt",))
            run.walk(prepared, ("Down", "Esc"), program=program, what="FILE prepared")

    def test_a_text_longer_than_the_reader_reads_is_told_after_it_ends(self):
        text = b"".join(b"%05d %s\r\n" % (n, b"x" * 60) for n in range(1100))  # 74,800 bytes
        shown = text[:65535][:text[:65535].rindex(b"\n") + 1]
        with tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
            program = copy_of_reader(folder)
            reader_config("set", program, "--file-name", "long.txt")
            run = WineRun(self, reader_exe(), files={"long.txt": text}, args=("long.txt",))
            self.assertEqual(run.walk(text, ("End", "Esc"), program=program, what="a long FILE"), 0)
            self.assertEqual(run.run.stderr().strip().splitlines()[-1],
                             "READER.EXE: showed the first %s of the %s bytes of 'long.txt': the "
                             "reader reads 65,535 bytes at most and shows them up to the last line "
                             "end" % (format(len(shown), ","), format(len(text), ",")))

    def test_a_missing_file_a_folder_or_a_device_is_the_text_file_error(self):
        for name in ("gone.txt", "docs", "NUL", "CON"):
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
                program = copy_of_reader(folder)
                reader_config("set", program, "--file-name", name)
                run = WineRun(self, reader_exe(),
                              files={"README.DAT": SHORT_TEXT, "docs/other.txt": SHORT_TEXT},
                              args=(name,))
                self.assertEqual(run.walk(None, (), program=program, what=name), 0)


class Printing(unittest.TestCase):
    """F9 and F10 to READER_PRINTER: a file gets what a PC printer would;
    without a printer the not-ready prompt, Enter and Esc."""

    def test_f9_and_f10_to_a_file(self):
        keys = ("F9", "End", "F10", "Esc")
        # A job leaves the screen as it found it, so the next key waits for
        # the job's bytes instead: a key pressed while it prints is its own.
        after_f9 = self.printed(("F9", "Esc"))
        everything = self.printed(keys)
        run = WineRun(self, reader_exe(), files={"README.DAT": SHORT_TEXT},
                      env={"READER_PRINTER": "PRINTED.TXT"})
        path = os.path.join(run.work, "PRINTED.TXT")
        lengths = {0: len(after_f9), 2: len(everything)}

        def job_done(index):
            if index in lengths:
                harness.wait_for_length(path, lengths[index])

        run.walk(SHORT_TEXT, keys, what="printing to a file", after_key=job_done)
        self.assertEqual(harness.file_bytes(path), everything)

    def test_f9_through_a_command_of_the_console_shell(self):
        keys = ("F9", "Esc")
        expected = self.printed(keys)
        run = WineRun(self, reader_exe(), files={"README.DAT": SHORT_TEXT},
                      env={"READER_PRINTER": '|find "Line" > PIPED.TXT'})
        path = os.path.join(run.work, "PIPED.TXT")

        def lines(job):
            return [line.strip(b"\r ") for line in job.split(b"\n") if b"Line" in line]

        run.walk(SHORT_TEXT, keys, what="printing through a command",
                 after_key=lambda index: harness.wait_for_length(path, len(lines(expected)) * 60))
        # The command passes on every line of the job that has "Line" in it.
        self.assertEqual(lines(harness.file_bytes(path)), lines(expected))

    def printed(self, keys):
        """What the fake's printer gets for SHORT_TEXT and `keys`."""
        done = subprocess.run([os.environ["WINDOWS_EXPECTED_SCREENS"], "--format", "web",
                               "--keys", ",".join(keys), "--text", self.text_file(SHORT_TEXT)],
                              capture_output=True, text=True, timeout=60)
        return bytes(json.loads(done.stdout)["printed"])

    def test_no_printer_gives_the_not_ready_prompt(self):
        run = WineRun(self, reader_exe(), files={"README.DAT": SHORT_TEXT})
        keys = ("F9", "Enter", "Esc", "Esc")
        glyphs, screens = wine_harness.screens_for(SHORT_TEXT, keys)
        # The fake's printer takes every byte; this one refuses each, so
        # only the not-ready prompt and the way back are compared.
        run.wait_for(screens[0], glyphs, "the viewer", wine_harness.START_SECONDS)
        run.run.keys("F9")
        run.run.wait_for(lambda rows: "PRINTER NOT READY" in rows[24], "the not-ready prompt")
        run.run.keys("Enter")
        run.run.wait_for(lambda rows: "PRINTER NOT READY" in rows[24], "the prompt again")
        run.run.keys("Escape")
        run.wait_for(screens[0], glyphs, "the viewer after Esc")
        run.run.keys("Escape")
        self.assertEqual(run.run.wait_exit(), 0)

    def text_file(self, text):
        handle, path = tempfile.mkstemp(prefix="reader-exe-text-")
        with os.fdopen(handle, "wb") as out:
            out.write(text)
        self.addCleanup(os.remove, path)
        return path


class WaysOut(unittest.TestCase):
    """Ctrl+C ends the reader with the console put back and the last screen
    left above the prompt; a console too small for the screen shows the size
    it needs, and Esc leaves the prompt below that notice."""

    def test_a_small_console_shows_the_size_needed(self):
        run = WineRun(self, reader_exe(), files={"README.DAT": SHORT_TEXT}, width=60, height=20)
        rows = run.run.wait_for(lambda rows: rows[0].startswith("Needs 80 columns"),
                                "the size notice", wine_harness.START_SECONDS)
        self.assertEqual(rows[0].rstrip(), "Needs 80 columns and 25 rows; now 60 by 20.")
        run.run.keys("Escape")
        self.assertEqual(run.run.wait_exit(), 0)
        self.assertTrue(run.run.screen()[1].startswith("EXIT=0"), run.run.screen()[:3])

    def test_ctrl_c_in_the_viewer(self):
        run = WineRun(self, reader_exe(), files={"README.DAT": SHORT_TEXT})
        glyphs, screens = wine_harness.screens_for(SHORT_TEXT, ("Esc",))
        run.wait_for(screens[0], glyphs, "the viewer", wine_harness.START_SECONDS)
        run.run.keys("C-c")
        status = run.run.wait_exit()
        self.assertEqual(status, 0xC000013A & 0xFF)
        rows = run.run.screen()
        # The screen moved up one row for the prompt on the row below it.
        self.assertEqual(rows[23], harness.KEY_HELP.ljust(80))
        self.assertTrue(rows[24].startswith("EXIT="), rows[24])


class WindowsPackage(unittest.TestCase):
    """READER.EXE as the Windows zip holds it, with the sample read-me beside
    it, shows that read-me as the core does."""

    def test_the_zip_runs_its_sample(self):
        with zipfile.ZipFile(os.environ["READER_WINDOWS_ZIP"]) as package:
            self.assertEqual(package.namelist(), ["READER.EXE", "README.DAT", "LICENSE.TXT"])
            image = package.read("READER.EXE")
            sample = package.read("README.DAT")
            self.assertIn(b"\r\n", package.read("LICENSE.TXT"))
        with tempfile.TemporaryDirectory(prefix="reader-exe-") as folder:
            program = os.path.join(folder, "READER.EXE")
            with open(program, "wb") as out:
                out.write(image)
            run = WineRun(self, program, files={"README.DAT": sample})
            self.assertEqual(run.walk(sample, ("PgDn", "End", "Esc"), program=program,
                                      what="the zip's sample"), 0)


if __name__ == "__main__":
    reason = wine_harness.skip_reason()
    if reason:
        print("skipped:", reason)
        sys.exit(77)
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1], sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
