"""The reader's command line: --help and --version, usage errors, `--`, and
FILE, a Linux path shown in place of the configured file: every kind of FILE
that is not a readable regular file gives the text file error, and a text cut
at 65,535 bytes is told on standard error after the exit."""

import os
import pty
import re
import subprocess
import termios
import unittest

import harness
from harness import ReaderRun, error_screen

USAGE_START = "Usage: reader [OPTION]... [FILE]\n"


def version():
    return os.environ.get("READER_VERSION", "1.12")


class CommandLine(unittest.TestCase):
    """Each command line that ends before the reader starts: what goes to
    standard output and error, the exit status, and a terminal on standard
    input that is left exactly as it was, nothing written to it."""

    def run_reader(self, args, stdout_tty=False):
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": harness.UTF8_LOCALE, "TERM": "xterm-256color"}
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        modes = termios.tcgetattr(slave)
        done = subprocess.run(
            [harness.reader_binary(), *args], stdin=slave,
            stdout=slave if stdout_tty else subprocess.PIPE, stderr=subprocess.PIPE,
            env=env, timeout=10, start_new_session=True,
        )
        os.set_blocking(master, False)
        try:
            written = os.read(master, 65536)
        except BlockingIOError:
            written = b""
        return done, written, termios.tcgetattr(slave) == modes

    def test_a_table_of_command_lines(self):
        usage = None
        # (name, arguments, exit status, standard output: None for nothing, a
        # str for exactly that, "usage" for the help text; standard error:
        # None for nothing, else words its one line must hold)
        cases = [
            ("-h", ["-h"], 0, "usage", None),
            ("--help", ["--help"], 0, "usage", None),
            ("--help after a FILE", ["notes.txt", "--help"], 0, "usage", None),
            ("an unambiguous abbreviation, --he", ["--he"], 0, "usage", None),
            ("--version", ["--version"], 0, "reader %s\n" % version(), None),
            ("two files", ["a.txt", "b.txt"], 2, None, ["'a.txt'", "'b.txt'"]),
            ("two files after --", ["--", "-h", "b.txt"], 2, None, ["'-h'", "'b.txt'"]),
            ("an unknown long option", ["--frobnicate"], 2, None, ["'--frobnicate'"]),
            ("an unknown short option", ["-x"], 2, None, ["'-x'"]),
            ("a value for an option that takes none", ["--help=yes"], 2, None,
             ["'--help'", "no value"]),
            ("an unknown option with an escape byte", ["--\x1b[2J"], 2, None, ["'--?[2J'"]),
            ("a value with no option name", ["--=x"], 2, None, ["'--=x'"]),
        ]
        for name, args, status, stdout, stderr in cases:
            with self.subTest(name):
                done, written, modes_kept = self.run_reader(args)
                self.assertEqual(done.returncode, status)
                out = done.stdout.decode()
                if stdout == "usage":
                    self.assertTrue(out.startswith(USAGE_START), out)
                    self.assertIn("README.DAT", out, "the file it opens without a FILE")
                    self.assertIn("READER_PRINTER", out)
                    usage = usage or out
                    self.assertEqual(out, usage, "one help text")
                else:
                    self.assertEqual(out, stdout or "")
                message = done.stderr.decode()
                if stderr is None:
                    self.assertEqual(message, "")
                else:
                    self.assertRegex(message, r"\Areader: [^\n]+\n\Z", "one line on stderr")
                    self.assertIn("--help", message)
                    for words in stderr:
                        self.assertIn(words, message)
                    self.assertNotIn("\x1b", message)
                self.assertEqual(written, b"", "nothing written to the terminal")
                self.assertTrue(modes_kept, "the terminal's modes as they were")

    def test_help_and_version_on_the_terminal_are_plain_text(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args[0]):
                done, written, modes_kept = self.run_reader(args, stdout_tty=True)
                self.assertEqual(done.returncode, 0)
                text = written.replace(b"\r\n", b"\n").decode()
                self.assertTrue(text.startswith(USAGE_START if args == ["--help"] else "reader "))
                self.assertIsNone(re.search(r"[\x00-\x09\x0b-\x1f\x7f]", text), "no control bytes")
                self.assertTrue(modes_kept)

    def test_help_to_a_full_device_is_an_error(self):
        with open("/dev/full", "w") as full:
            done = subprocess.run([harness.reader_binary(), "--help"], stdout=full,
                                  stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertRegex(done.stderr.decode(), r"\Areader: [^\n]+\n\Z")



def assert_terminal_restored(test, run):
    test.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
    test.assertEqual(run.modes(), harness.RESTORED_MODES)


class FileArgument(unittest.TestCase):
    def test_a_file_given_is_shown_in_place_of_readme_dat(self):
        # Lines that fit the window, so that the FILE is shown as it stands
        # (a wider one would be laid out for the window first).
        lines = harness.numbered_lines(30, width=70)
        text = b"".join(lines)
        decoy = b"The configured file, not to be shown\n"
        # (name, files, arguments, what the banner shows after "Loading text data: ")
        cases = [
            ("a relative path", {"some/path/file.txt": text}, ["some/path/file.txt"], "file.txt"),
            ("after --, a name like an option", {"-h": text}, ["--", "-h"], "-h"),
            ("a name past the field's 14 characters", {"a-rather-long-name.txt": text},
             ["a-rather-long-name.txt"], "a-rather-long-"),
            ("UTF-8 shown in code page 437", {"Café ü½.txt": text}, ["Café ü½.txt"], "Café ü½.txt"),
            ("no code page 437 glyph", {"日本.txt": text}, ["日本.txt"], "??.txt"),
            ("a doubled slash", {"docs/x.txt": text}, ["docs//x.txt"], "x.txt"),
        ]
        harness.away_from_minute_turn()
        runs = []
        for name, files, args, _ in cases:
            runs.append(ReaderRun(self, files=dict(files, **{"README.DAT": decoy}), args=args))
        for (name, _, _, banner), run in zip(cases, runs):
            with self.subTest(name, check="banner"):
                rows = run.wait_for(lambda rows: rows[8].startswith("    Lines: 30"), "the banner")
                self.assertEqual(rows[5].rstrip(), "Loading text data: " + banner)
        for (name, _, _, _), run in zip(cases, runs):
            with self.subTest(name, check="viewer"):
                screen = harness.viewer_screen(lines, 0)
                run.wait_for_screen(screen)
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                assert_terminal_restored(self, run)
                self.assertEqual(run.stderr(), "")

    def test_files_that_are_not_readable_regular_files_give_the_text_file_error(self):
        lines = b"".join(harness.numbered_lines(20))
        prefix = harness.unprivileged_prefix()

        def make(kind):
            def before_start(run):
                where = os.path.join(run.work, "target")
                if kind == "folder":
                    os.mkdir(where)
                elif kind == "fifo":
                    os.mkfifo(where)
                elif kind == "dangling":
                    os.symlink("nowhere.txt", where)
                elif kind == "unreadable":
                    os.chmod(run.root, 0o755)
                    with open(where, "wb") as out:
                        out.write(lines)
                    os.chmod(where, 0)
            return before_start

        not_utf8 = os.fsdecode(b"caf\xe9.txt")
        # (name, arguments, files, before_start, banner name, command prefix)
        cases = [
            ("missing", ["missing.txt"], {}, None, "missing.txt", []),
            ("a folder", ["target"], {}, make("folder"), "target", []),
            ("a FIFO (never waiting for a writer)", ["target"], {}, make("fifo"), "target", []),
            # A device that would give bytes with line feeds if it were read.
            ("a device", ["/dev/urandom"], {}, None, "urandom", []),
            ("a dangling link", ["target"], {}, make("dangling"), "target", []),
            ("unreadable (mode 000, an unprivileged user)", ["target"], {}, make("unreadable"),
             "target", prefix),
            ("a name that is not UTF-8", [not_utf8], {not_utf8: lines}, None, "caf?.txt", []),
        ]
        runs = {}
        for name, args, files, before, _, words in cases:
            if words is not None:
                runs[name] = ReaderRun(self, files=dict(files, **{"README.DAT": lines}), args=args,
                                       before_start=before, command_prefix=words, count_bells=True)
        for name, _, _, _, banner, _ in cases:
            with self.subTest(name):
                if name not in runs:
                    self.skipTest("running as root and no way to run the reader as another user")
                run = runs[name]
                self.assertEqual(run.wait_exit(), 0)
                rows = run.wait_for(lambda rows: rows[harness.PROMPT_ROW].startswith("EXIT=0"),
                                  "the prompt below the message")
                notice = rows[2].rstrip()
                self.assertIn("Mavrolin Ent", notice)
                self.assertEqual([row.rstrip() for row in rows], error_screen(notice, banner))
                run.wait_for(lambda rows: run.bells() >= 1, "the beep")
                assert_terminal_restored(self, run)
                self.assertEqual(run.stderr(), "")


class ModernFile(unittest.TestCase):
    """A FILE as people write it today, UTF-8 with curly quotes and a tab and
    no line end after its last line, is shown as reader-config would prepare
    it, laid out when it is Markdown; so is a code page 437 FILE with a tab
    (the tab expanded), and a Latin-1 one (converted); a KOI8-R one, which
    the reader can't tell, is shown as it stands, and after the exit a line
    says how to make it right."""

    def test_a_utf8_markdown_file_is_shown_folded(self):
        notes = ("# Notes\n\n\u201cIt\u2019s ready\u201d \u2014 see below\u2026\n"
                 "\tTabbed \u2022 item\nlast line").encode()
        shown = [b"# Notes\r\n", b"\r\n", b"\"It's ready\" -- see below...\r\n",
                 b"        Tabbed \xf9 item\r\n", b"last line\r\n"]
        # As Markdown: the heading underlined, the paragraph's lines joined.
        laid_out = [b"Notes\r\n", b"\xcd" * 5 + b"\r\n", b"\r\n",
                    b"\"It's ready\" -- see below... Tabbed \xf9 item last line\r\n"]
        dos = b"Caf\x82\tau lait \xcd\xcd\r\n"
        latin = "F\u00fcr M\u00e4rz, d\u00e9j\u00e0 vu\n".encode("latin-1")
        koi8 = "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\n".encode("koi8-r")
        cases = [
            ("UTF-8 Markdown", {"notes.md": notes}, ["notes.md"], laid_out, "Lines: 4"),
            ("UTF-8 text", {"notes.txt": notes}, ["notes.txt"], shown, "Lines: 5"),
            ("code page 437 with a tab", {"dos.txt": dos}, ["dos.txt"],
             [b"Caf\x82    au lait \xcd\xcd\r\n"], "Lines: 1"),
            ("Latin-1", {"latin.txt": latin}, ["latin.txt"],
             [b"F\x81r M\x84rz, d\x82j\x85 vu\r\n"], "Lines: 1"),
            ("KOI8-R as it stands", {"koi8.txt": koi8}, ["koi8.txt"], [koi8], "Lines: 1"),
        ]
        harness.away_from_minute_turn()
        runs = [ReaderRun(self, files=dict(files, **{"README.DAT": b"decoy\n"}), args=args)
                for _, files, args, _, _ in cases]
        for (name, _, _, _, count), run in zip(cases, runs):
            with self.subTest(name, check="banner"):
                run.wait_for(lambda rows, count=count: rows[8].strip() == count, "the banner")
        for (name, _, _, lines, _), run in zip(cases, runs):
            with self.subTest(name, check="viewer"):
                run.wait_for_screen(harness.viewer_screen(lines, 0))
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                assert_terminal_restored(self, run)
                if name.startswith("KOI8-R"):
                    self.assertIn("'koi8.txt' is not UTF-8 and the reader can't tell its "
                                  "encoding", run.stderr())
                elif name == "Latin-1":
                    self.assertIn("'latin.txt' is not UTF-8 and was read as ISO-8859-1",
                                  run.stderr())
                else:
                    self.assertEqual(run.stderr(), "")

    def test_the_copys_own_text_is_shown_as_stored_and_said_when_unprepared(self):
        """Without FILE the configured text is shown exactly as stored; UTF-8
        that was never prepared is said after the exit, a prepared text is
        not."""
        utf8 = "Caf\u00e9 \u2014 na\u00efve\r\n".encode()
        cases = [("unprepared UTF-8", utf8, "looks like UTF-8 that was never prepared"),
                 ("prepared", b"Caf\x82 -- na\x8bve\r\n", None)]
        harness.away_from_minute_turn()
        runs = [ReaderRun(self, files={"README.DAT": data}) for _, data, _ in cases]
        for (name, _, _), run in zip(cases, runs):
            with self.subTest(name, check="banner"):
                run.wait_for(lambda rows: rows[8].strip() == "Lines: 1", "the banner")
        for (name, data, told), run in zip(cases, runs):
            with self.subTest(name, check="viewer"):
                run.wait_for_screen(harness.viewer_screen([data], 0))
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                if told:
                    self.assertIn(told, run.stderr())
                else:
                    self.assertEqual(run.stderr(), "")


if __name__ == "__main__":
    unittest.main()

