"""The real reader in a terminal from start to exit: the banner, the viewer and
the shutdown state, the text file error, the monochrome look, a patched
configuration block, the terminal's modes on every way out, and starting
without a usable terminal."""

import os
import pty
import re
import shutil
import signal
import subprocess
import tempfile
import termios
import unittest

import harness
from harness import ReaderRun

BANNER_TITLE = harness.BANNER_TITLE
TEXT_FILE_ERROR = harness.TEXT_FILE_ERROR


def banner_rows(notice, file_name, count_text):
    rows = [""] * 25
    rows[2] = BANNER_TITLE
    rows[3] = notice
    rows[5] = "Loading text data: " + file_name
    rows[8] = "    Lines: " + count_text
    return rows


def write_file(run, name, data):
    with open(os.path.join(run.work, name), "wb") as out:
        out.write(data)


def stripped(rows):
    return [row.rstrip() for row in rows]


def checked_notice(test, row):
    """The maker's notice line of the banner: one row naming the maker."""
    notice = row.rstrip()
    test.assertIn("Mavrolin Ent", notice)
    test.assertLessEqual(len(notice), 79)
    return notice


class BannerViewerAndShutdown(unittest.TestCase):
    def test_banner_shows_the_final_count_then_the_viewer_then_esc_leaves_it_one_row_higher(self):
        lines = harness.numbered_lines(137)
        harness.away_from_minute_turn()
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)})

        rows = run.wait_for(lambda rows: rows[8].startswith("    Lines: 137"), "the banner's final count")
        notice = checked_notice(self, rows[3])
        self.assertEqual(stripped(rows), banner_rows(notice, "README.DAT", "137"))
        self.assertEqual(run.cursor(), (8, 14, True))

        viewer = harness.viewer_screen(lines, 0)
        run.wait_for_screen(viewer, "the first page")
        self.assertEqual(run.cursor(), (22, 3, True))
        self.assertEqual(harness.colour_mismatches(run.styled(), harness.VIEWER_COLOUR_CELLS), [])

        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        run.wait_for_screen(harness.shifted_up(viewer, "EXIT=0"), "the viewer one row higher")
        self.assertEqual(run.cursor()[:2], (harness.PROMPT_ROW, len("EXIT=0")))
        self.assertEqual(run.read("stty.after"), run.read("stty.before"))
        self.assertEqual(run.modes(), harness.RESTORED_MODES)
        self.assertEqual(run.stderr(), "")


class TextFileError(unittest.TestCase):
    """Whatever keeps the text from loading ends the same way: the banner and the
    message one row higher, a beep, exit status 0."""

    CASES = {
        "no README.DAT": lambda run: None,
        "a folder named README.DAT": lambda run: os.mkdir(os.path.join(run.work, "README.DAT")),
        "a FIFO named README.DAT": lambda run: os.mkfifo(os.path.join(run.work, "README.DAT")),
        "an empty README.DAT": lambda run: write_file(run, "README.DAT", b""),
        "a README.DAT without a line feed": lambda run: write_file(run, "README.DAT", b"no line end"),
    }

    def test_the_error_stands_on_row_22_after_the_shutdown(self):
        runs = {name: ReaderRun(self, before_start=make, count_bells=True) for name, make in self.CASES.items()}
        for name, run in runs.items():
            with self.subTest(name):
                self.assertEqual(run.wait_exit(), 0)
                rows = run.wait_for(lambda rows: rows[harness.PROMPT_ROW].startswith("EXIT=0"),
                                  "the prompt below the message")
                expected = banner_rows(checked_notice(self, rows[2]), "README.DAT", "")[1:] + [""]
                expected[22] = TEXT_FILE_ERROR
                expected[harness.PROMPT_ROW] = "EXIT=0"
                self.assertEqual(stripped(rows), stripped(expected))
                run.wait_for(lambda rows: run.bells() >= 1, "the beep")
                self.assertEqual(run.bells(), 1)
                self.assertEqual(run.read("stty.after"), run.read("stty.before"))


class Monochrome(unittest.TestCase):
    def test_no_color_or_a_terminal_without_colours_gives_the_monochrome_look(self):
        cases = {
            "NO_COLOR=1": ({"NO_COLOR": "1"}, harness.DEFAULT_TERM, True),
            "NO_COLOR set but empty": ({"NO_COLOR": ""}, harness.DEFAULT_TERM, False),
            "TERM=vt100, no colours": ({}, "vt100", True),
        }
        lines = harness.numbered_lines(30)
        runs = {
            name: ReaderRun(self, files={"README.DAT": b"".join(lines)}, env=env, term=term)
            for name, (env, term, _) in cases.items()
        }
        for name, run in runs.items():
            with self.subTest(name):
                run.wait_for_screen(harness.viewer_screen(lines, 0))
                styled = run.styled()
                if not cases[name][2]:
                    self.assertEqual(harness.colour_mismatches(styled, harness.VIEWER_COLOUR_CELLS), [])
                    continue
                coloured = [(r, c) for r, row in enumerate(styled) for c, (_, look) in enumerate(row)
                            if look.foreground is not None or look.background is not None]
                self.assertEqual(coloured, [], "no cell may carry a colour")
                # The title bar (70h) in reverse video, the frame (1Fh) and the
                # text (0Ah) bright but not reversed, the key names (70h) reversed.
                self.assertEqual([c for c in range(80) if styled[0][c][1].reverse], list(range(30, 49)))
                cells = [(1, 10, False, True), (3, 4, False, True), (24, 15, True, False), (24, 6, False, True)]
                for row, column, reverse, bold in cells:
                    look = styled[row][column][1]
                    self.assertEqual((look.reverse, look.bold), (reverse, bold), (row, column, look))


class ConfigurationBlock(unittest.TestCase):
    def test_the_program_file_carries_the_default_block_in_its_own_section(self):
        with open(harness.reader_binary(), "rb") as program:
            image = program.read()
        offset, size = harness.find_section(image, harness.CONFIG_SECTION)
        self.assertEqual(size, harness.CONFIG_SIZE)
        self.assertEqual(image[offset : offset + size].hex(" "), harness.default_config_block().hex(" "))

    def test_a_patched_copy_opens_its_own_file_and_shows_its_own_title(self):
        # (name in the block, file on disk): DOS names ignore case, and a
        # backslash separates folders.
        cases = [(b"NOTES.TXT", "NOTES.TXT"), (b"DOCS\\GUIDE.TXT", "docs/Guide.txt")]
        title = b"\x02 Patched \x7f"
        lines = harness.numbered_lines(25)
        harness.away_from_minute_turn()
        runs = []
        for dos_name, disk_name in cases:
            files = {disk_name: b"".join(lines), "README.DAT": b"The default file, not to be opened\n"}
            folder = tempfile.mkdtemp(prefix="reader-e2e-copy-")
            self.addCleanup(shutil.rmtree, folder, True)
            binary = harness.patched_copy(folder, dos_name, title, len(title))
            runs.append((dos_name, ReaderRun(self, files=files, binary=binary)))
        # Every banner first: each shows for only a second or two.
        for dos_name, run in runs:
            with self.subTest(dos_name.decode()):
                rows = run.wait_for(lambda rows: rows[8].startswith("    Lines: 25"), "the banner")
                self.assertEqual(rows[5].rstrip(), "Loading text data: " + dos_name.decode())
        for dos_name, run in runs:
            with self.subTest(dos_name.decode()):
                # An 11-character title: the bar at columns 33-45, the text from 34.
                run.wait_for_screen(harness.viewer_screen(lines, 0, title="☻ Patched ⌂", title_column=34))
                styled = run.styled()
                red = [c for c in range(80) if styled[0][c][1].pc_colours()[1] == 4]
                self.assertEqual(red, list(range(33, 46)))
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)


class WaysOut(unittest.TestCase):
    """The terminal's modes come back on every way out, and a signal that ends
    the reader is raised again so that the shell sees it."""

    def test_signals_restore_the_terminal_and_reach_the_shell(self):
        lines = harness.numbered_lines(40)
        files = {"README.DAT": b"".join(lines)}
        harness.away_from_minute_turn()
        banner = ReaderRun(self, files=files)
        interrupted = ReaderRun(self, files=files)
        hung_up = ReaderRun(self, files=files)

        # Clear of the minute's turn the banner holds a second or more: the
        # signal comes within it.
        banner.wait_for(lambda rows: rows[8].startswith("    Lines: 40"), "the banner")
        os.kill(banner.reader_pid(), signal.SIGTERM)
        interrupted.wait_for_viewer()
        interrupted.keys("C-c")
        hung_up.wait_for_viewer()
        os.kill(hung_up.reader_pid(), signal.SIGHUP)

        cases = [
            ("SIGTERM during the banner", banner, 143),
            ("Ctrl-C in the viewer", interrupted, 130),
            ("SIGHUP in the viewer", hung_up, 129),
        ]
        for name, run, status in cases:
            with self.subTest(name):
                self.assertEqual(run.wait_exit(), status)
                self.assertEqual(run.read("stty.after"), run.read("stty.before"))
                self.assertEqual(run.modes(), harness.RESTORED_MODES)

    def test_ctrl_z_suspends_with_the_terminal_restored_and_fg_repaints(self):
        lines = harness.numbered_lines(40)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, job_control=True)
        run.wait_for_viewer()
        run.keys("NPage")
        page = harness.viewer_screen(lines, 19)
        run.wait_for_screen(page)
        run.keys("C-z")
        run.wait_for(lambda rows: rows[0].startswith("SUSPENDED"), "the shell's scribble while suspended")
        self.assertEqual(run.wait_for_file("stty.stopped"), run.read("stty.before"))
        open(os.path.join(run.root, "resume"), "w").close()
        run.wait_for_screen(page, "the page repainted after fg")
        run.keys("Down")
        run.wait_for_screen(harness.viewer_screen(lines, 20))
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.read("stty.after"), run.read("stty.before"))


class WithoutATerminal(unittest.TestCase):
    """Without a terminal, or with a terminal type the database lacks or that
    can't place the cursor, the reader says so in one line and exits 1."""

    def run_reader(self, term, stdin_tty, stdout_tty, more_env=None):
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": harness.UTF8_LOCALE, **(more_env or {})}
        if term is not None:
            env["TERM"] = term
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        modes = termios.tcgetattr(slave)
        done = subprocess.run(
            [harness.reader_binary()],
            stdin=slave if stdin_tty else subprocess.DEVNULL,
            stdout=slave if stdout_tty else subprocess.PIPE,
            stderr=subprocess.PIPE, env=env, timeout=10, start_new_session=True,
        )
        os.set_blocking(master, False)
        try:
            written = os.read(master, 4096)
        except BlockingIOError:
            written = b""
        return done, written, termios.tcgetattr(slave) == modes

    def test_one_line_on_stderr_and_exit_status_1(self):
        cases = [
            ("standard input not a terminal", "xterm-256color", False, False),
            ("standard output not a terminal", "xterm-256color", True, False),
            ("TERM unknown to the terminal database", "no-such-terminal-type", True, True),
            ("TERM unset", None, True, True),
            ("TERM=dumb, no cursor addressing", "dumb", True, True),
        ]
        for name, term, stdin_tty, stdout_tty in cases:
            with self.subTest(name):
                done, written, modes_kept = self.run_reader(term, stdin_tty, stdout_tty)
                self.assertEqual(done.returncode, 1)
                message = done.stderr.decode()
                self.assertRegex(message, r"\A[^\n]+\n\Z", "one line on stderr")
                self.assertTrue(message.startswith("reader: "), message)
                self.assertEqual(written + (done.stdout or b""), b"", "nothing on the terminal")
                self.assertTrue(modes_kept)

    def test_the_line_says_what_is_wrong_with_term(self):
        """TERM may come from a remote client: its control bytes are shown as
        '?'. An empty TERM is not an unset one, and an entry the database holds
        but can't read is not a missing one."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        os.mkdir(os.path.join(folder, "b"))
        with open(os.path.join(folder, "b", "broken-entry"), "wb") as damaged:
            damaged.write(b"\x1a\x01 not a compiled entry")
        cases = [
            ("control bytes in TERM", "x\x1b]2;PWNED\x07", {},
             "the terminal type 'x?]2;PWNED?' is not in the terminal database"),
            ("TERM empty", "", {}, "TERM is empty"),
            ("TERM unset", None, {}, "TERM is not set"),
            ("a damaged entry", "broken-entry", {"TERMINFO": folder},
             "the terminal type 'broken-entry' has an entry in the terminal database that "
             "can't be read"),
            ("a type the database lacks", "no-such-type", {"TERMINFO": folder},
             "the terminal type 'no-such-type' is not in the terminal database"),
        ]
        for name, term, more_env, words in cases:
            with self.subTest(name):
                done, written, _ = self.run_reader(term, True, True, more_env)
                self.assertEqual(done.returncode, 1)
                message = done.stderr.decode()
                self.assertIn(words, message)
                self.assertIsNone(re.search(r"[\x00-\x09\x0b-\x1f\x7f]", message), repr(message))
                self.assertEqual(written, b"")


if __name__ == "__main__":
    unittest.main()
