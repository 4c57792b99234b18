"""A copy of the reader configured with reader-config, run in tmux, shows its
title in its colours and reads its scrambled, masked file; the unpatched
original beside it still shows the defaults.

Usage: patched_copy_e2e.py READER READER_CONFIG
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

WAIT_SECONDS = 15.0
POLL_SECONDS = 0.05
KEY_HELP = "  ↑↓→←-Scroll  HOME-Go top  END-Go end  ESC-Exit  F9-Print page  F10-Print all"

READER = ""
READER_CONFIG = ""

# Terminal colour numbers (red 1, blue 4) to the PC's (blue 1, red 4); the same
# swap both ways.
PC_ORDER = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m|\x1b[\[\]][^a-zA-Z]*[a-zA-Z]|\x1b[()][0-9A-Z]|\x1b.")

# The patched copy's text, before masking with 7Fh: the bytes C8h E9h E4h E4h
# E5h EEh lose their top bit and show "Hidden". Its length is odd, so the last
# byte is left out of the words that the scrambling changes.
PLAIN_TEXT = (
    b"Manual of the Acme product\r\n"
    b"Second line\n"
    b"\xc8\xe9\xe4\xe4\xe5\xee text under the mask\n"
    b"Last line\n\n"
)
ORIGINAL_TEXT = b"The plain README.DAT that the original opens\n"

# A read-me as a UTF-8 editor writes it: a byte order mark, an accented letter,
# a tab, box-drawing lines, LF line ends.
UTF8_TEXT = ("\ufeffCafé au lait\n\tindented\nbox ═══ │\n" + "x" * 149 + "\n").encode()


def attribute_of(parameters, state):
    """Applies one SGR sequence to state = [foreground, background, bold]."""
    values = [int(part.split(":")[0]) if part else 0 for part in parameters.split(";")]
    at = 0
    while at < len(values):
        value = values[at]
        if value == 0:
            state[:] = [None, None, False]
        elif value == 1:
            state[2] = True
        elif value == 22:
            state[2] = False
        elif 30 <= value <= 37 or 90 <= value <= 97:
            state[0] = value % 10 + (8 if value >= 90 else 0)
        elif 40 <= value <= 47 or 100 <= value <= 107:
            state[1] = value % 10 + (8 if value >= 100 else 0)
        elif value == 39:
            state[0] = None
        elif value == 49:
            state[1] = None
        elif value in (38, 48) and at + 2 < len(values) and values[at + 1] == 5:
            state[0 if value == 38 else 1] = values[at + 2]
            at += 2
        at += 1


def pc_attribute(state):
    """The PC attribute byte a cell's terminal colours stand for; the
    terminal's default colours are 07h and bold counts as bright."""
    foreground = 7 if state[0] is None else state[0]
    background = 0 if state[1] is None else state[1]
    if state[2] and foreground < 8:
        foreground += 8
    return (PC_ORDER[background & 7] << 4) | PC_ORDER[foreground & 7] | (foreground & 8)


def attributes_of_rows(text):
    """The attribute of each cell of each row of capture-pane -e output. tmux
    leaves out what a row's cells share with the end of the row before."""
    state = [None, None, False]
    rows = []
    for line in text.split("\n")[:25]:
        cells = []
        position = 0
        while position < len(line):
            match = SGR.match(line, position)
            if match:
                if match.group(1) is not None:
                    attribute_of(match.group(1), state)
                position = match.end()
                continue
            cells.append(pc_attribute(state))
            position += 1
        rows.append(cells)
    return rows


def shown(attributes, rows, row, column):
    """A cell's attribute as far as the terminal shows it: of a space only the
    background."""
    attribute = attributes[row][column]
    return attribute & 0xF0 if rows[row][column] == " " else attribute


def text_of(row):
    """What a row of the text region shows from column 4 to column 75."""
    return row[4:76].rstrip()


class Pane:
    """A program in an 80x25 pane of a tmux server of its own."""

    def __init__(self, test, folder, program):
        self.test = test
        # The server's socket lies in the test's folder, so nothing is left behind.
        self.socket = os.path.join(folder, "tmux-" + uuid.uuid4().hex[:8])
        self.status_file = os.path.join(folder, "status-" + uuid.uuid4().hex[:8])
        env = "env -i PATH=/usr/bin:/bin TERM=tmux-256color LC_ALL=C.UTF-8"
        command = "%s %s; echo $? > %s; exec sleep 600" % (
            env, shlex.quote(program), shlex.quote(self.status_file))
        self.tmux("new-session", "-d", "-s", "main", "-x", "80", "-y", "25", "-c", folder, command)
        test.addCleanup(self.stop)

    def tmux(self, *arguments):
        environment = dict(os.environ)
        environment.pop("TMUX", None)
        environment["LC_ALL"] = "C.UTF-8"
        done = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *arguments],
                              env=environment, capture_output=True, text=True, timeout=10)
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (arguments[0], done.stderr.strip()))
        return done.stdout

    def stop(self):
        # Ending the server ends the pane's programs with it.
        try:
            self.tmux("kill-server")
        except AssertionError:
            pass

    def rows(self):
        text = self.tmux("capture-pane", "-p", "-N", "-t", "main")
        rows = [row.ljust(80) for row in text.split("\n")[:25]]
        return rows + [" " * 80] * (25 - len(rows))

    def attributes(self):
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "main")
        return attributes_of_rows(text)

    def wait_for(self, condition, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            rows = self.rows()
            if condition(rows):
                return rows
            if time.monotonic() > deadline:
                self.test.fail("timed out waiting for %s; the screen:\n%s" % (what, "\n".join(rows)))
            time.sleep(POLL_SECONDS)

    def wait_for_viewer(self):
        return self.wait_for(lambda rows: rows[24].startswith(KEY_HELP), "the viewer's key help")

    def leave(self):
        """Presses Esc and returns the program's exit status."""
        self.tmux("send-keys", "-t", "main", "Escape")
        deadline = time.monotonic() + WAIT_SECONDS
        while not os.path.exists(self.status_file):
            if time.monotonic() > deadline:
                self.test.fail("the reader did not end after Esc")
            time.sleep(POLL_SECONDS)
        time.sleep(POLL_SECONDS)
        with open(self.status_file) as status:
            return int(status.read().strip())


class PatchedCopy(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="reader-config-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.original = os.path.join(self.folder, "reader")
        self.copy = os.path.join(self.folder, "acme-manual")
        shutil.copy2(READER, self.original)
        shutil.copy2(READER, self.copy)
        self.write("plain.txt", PLAIN_TEXT)
        self.write("README.DAT", ORIGINAL_TEXT)
        self.tool("set", self.copy, "--title", "Acme \u00b0 Docs", "--title-length", "11",
                  "--window-attribute", "1Eh", "--title-attribute", "0x2F",
                  "--file-name", "MANUAL.TXT", "--text-mask", "7Fh", "--scramble-key", "0xBEEF")
        # Byte for byte: the text is code page 437 with a top bit set for the mask.
        self.tool("scramble", "--raw", "--key", "BEEFh", "plain.txt", "MANUAL.TXT")

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as out:
            out.write(data)

    def tool(self, *arguments):
        done = subprocess.run([READER_CONFIG, *arguments], cwd=self.folder,
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")

    def test_patched_copy_shows_its_title_colours_and_scrambled_text(self):
        with open(os.path.join(self.folder, "MANUAL.TXT"), "rb") as scrambled:
            self.assertNotEqual(scrambled.read()[:20], PLAIN_TEXT[:20])
        pane = Pane(self, self.folder, self.copy)
        rows = pane.wait_for_viewer()
        # titleLength 11: the bar covers columns 33-45, the text starts at 34.
        self.assertEqual(rows[0], (" " * 34 + "Acme ° Docs").ljust(80))
        self.assertEqual([text_of(row) for row in rows[3:9]],
                         ["Manual of the Acme product", "Second line",
                          "Hidden text under the mask", "Last line", "", ""])
        attributes = pane.attributes()
        self.assertEqual(shown(attributes, rows, 0, 10), 0x10, "the top row outside the bar")
        self.assertEqual(shown(attributes, rows, 0, 33), 0x20, "the title bar's first cell")
        self.assertEqual(shown(attributes, rows, 0, 36), 0x2F, "the title text")
        self.assertEqual(shown(attributes, rows, 0, 46), 0x10, "the top row after the bar")
        self.assertEqual(shown(attributes, rows, 3, 4), 0x1E, "the text")
        self.assertEqual(shown(attributes, rows, 12, 40), 0x10, "the window's inside")
        self.assertEqual(pane.leave(), 0)

    def test_a_utf8_read_me_prepared_scrambled_and_shown(self):
        self.write("readme.txt", UTF8_TEXT)
        utf8_copy = os.path.join(self.folder, "cafe-manual")
        shutil.copy2(READER, utf8_copy)
        self.tool("set", utf8_copy, "--title", "Café Manual", "--file-name", "CAFE.DAT",
                  "--scramble-key", "1234h")
        done = subprocess.run([READER_CONFIG, "scramble", "--key", "1234h", "readme.txt",
                               "CAFE.DAT"], cwd=self.folder, capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        # The line past the reach of the shift is broken there, and said.
        self.assertIn("line 4 of 149 columns broken at 148", done.stderr)
        pane = Pane(self, self.folder, utf8_copy)
        rows = pane.wait_for_viewer()
        # The title alone set titleLength 11: centred as the 11 of the other copy.
        self.assertEqual(rows[0], (" " * 34 + "Café Manual").ljust(80))
        self.assertEqual([text_of(row) for row in rows[3:8]],
                         ["Café au lait", "        indented", "box ═══ │", "x" * 72, "x"])
        self.assertEqual(pane.leave(), 0)

    def test_original_still_shows_the_defaults(self):
        pane = Pane(self, self.folder, self.original)
        rows = pane.wait_for_viewer()
        self.assertEqual(rows[0], (" " * 31 + "  °Mavrolin Ent").ljust(80))
        self.assertEqual(text_of(rows[3]), ORIGINAL_TEXT.decode().rstrip("\n"))
        self.assertEqual(text_of(rows[4]), "")
        attributes = pane.attributes()
        self.assertEqual(shown(attributes, rows, 0, 30), 0x40, "the title bar's first cell")
        self.assertEqual(shown(attributes, rows, 0, 35), 0x4F, "the title text")
        self.assertEqual(shown(attributes, rows, 3, 4), 0x0A, "the text")
        self.assertEqual(pane.leave(), 0)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    READER, READER_CONFIG = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
