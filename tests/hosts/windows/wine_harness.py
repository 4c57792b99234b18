"""READER.EXE run by Wine in a tmux pane of its own, through the end-to-end
tests' harness (tests/e2e/harness.py), and its screens compared with the
emulated screens the core shows against the test fake for the same text,
block and keys (tests/support/expected_screens.py), cell by cell: each
cell's character and, as the console shows the PC attribute, its colours."""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))

import harness  # noqa: E402
from expected_screens import parse  # noqa: E402

# tmux key names for the keys the tests press (tests/support/pc_keys.h names).
TMUX_KEYS = {
    "PgDn": "NPage", "PgUp": "PPage", "Down": "Down", "Up": "Up", "Right": "Right",
    "Left": "Left", "Esc": "Escape", "Enter": "Enter", "F9": "F9", "F10": "F10",
}
# Wine's console reads a terminal's keys by xterm's sequences, which take
# Home and End only in their ESC [ H and ESC [ F forms, not in the
# ESC [ 1 ~ and ESC [ 4 ~ that tmux sends: those are sent as bytes.
RAW_KEYS = {"Home": b"\x1b[H", "End": b"\x1b[F"}
# Terminal colour order (1 red, 4 blue) to the PC's (1 blue, 4 red).
PC_ORDER = [0, 4, 2, 6, 1, 5, 3, 7]
# Starting Wine and the program takes a few seconds on a loaded machine.
START_SECONDS = 60.0


def screens_for(text, keys, program=None):
    """(Glyphs, [PcScreen]) the core shows against the test fake for `text`
    (bytes; None: no text file at all) and `keys`, with the block of
    `program` (a READER.EXE) or the default block."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory(prefix="reader-exe-screens-") as folder:
        command = [os.environ["WINDOWS_EXPECTED_SCREENS"], "--format", "terminal",
                   "--keys", ",".join(keys)]
        if text is not None:
            text_path = os.path.join(folder, "text")
            with open(text_path, "wb") as out:
                out.write(text)
            command += ["--text", text_path]
        if program is not None:
            command += ["--program", program]
        done = subprocess.run(command, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("expected_screens failed: %s" % done.stderr.strip())
    return parse(done.stdout)


def pe_block_offset(image):
    """Where the configuration block of a READER.EXE's bytes starts: its PE
    section .rdrcfg, found through the section table."""
    import struct
    header = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional = struct.unpack_from("<H", image, header + 6)[0], \
        struct.unpack_from("<H", image, header + 20)[0]
    table = header + 24 + optional
    for index in range(count):
        name, _, _, _, offset = struct.unpack_from("<8sIIII", image, table + 40 * index)
        if name.rstrip(b"\0") == b".rdrcfg":
            return offset
    raise KeyError("no .rdrcfg section")


def pe_checksums(image):
    """(the checksum a PE file's optional header holds, the one its bytes
    give): the file's 16-bit words with their carries folded in, the field
    itself left out, plus the file's length."""
    import struct
    field = struct.unpack_from("<I", image, 0x3C)[0] + 24 + 64
    total = 0
    for at in range(0, len(image), 2):
        if field <= at < field + 4:
            continue
        total += image[at] | (image[at + 1] << 8 if at + 1 < len(image) else 0)
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return struct.unpack_from("<I", image, field)[0], total + len(image)


def wine_environment(prefix):
    """What Wine needs to run a console program in a terminal and nothing
    more: its own prefix, no debug output, no Mono or Gecko set-up prompts,
    no desktop."""
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": prefix,
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LC_ALL": harness.UTF8_LOCALE,
    }
    return env


def skip_reason():
    """Why READER.EXE's Wine tests can't run here, or None."""
    if shutil.which("wine") is None:
        return "no wine (tools/install-dependencies --tests installs wine)"
    program = os.environ.get("READER_EXE", "")
    if not os.path.exists(program):
        return "READER.EXE was not built (no mingw-w64)"
    if not os.path.isdir(os.environ.get("WINE_PREFIX_DIR", "")):
        return "the test run's Wine prefix is missing"
    return None


def pc_colour(index, default):
    if index is None:
        return default
    return PC_ORDER[index & 7] + (index & 8)


def cell_differences(styled, expected, glyphs, rows=range(25)):
    """Where the pane differs from an expected PcScreen: the character, and
    for a cell that is not a blank the foreground, for every cell the
    background."""
    found = []
    for row in rows:
        for column in range(80):
            code, attribute = expected.cells[row][column]
            want_char = chr(glyphs.unicode[code])
            got_char, look = styled[row][column]
            foreground = pc_colour(look.foreground, 7)
            background = pc_colour(look.background, 0)
            if look.reverse:
                foreground, background = background, foreground
            want = (attribute & 0x0F, attribute >> 4)
            blank = want_char in (" ", "\0")
            if (got_char != want_char and not (blank and got_char == " ")) or \
                    background != want[1] or (not blank and foreground != want[0]):
                found.append("(%d,%d) shows %r fg %d bg %d, expected %r %02Xh"
                             % (row, column, got_char, foreground, background, want_char,
                                attribute))
    return found


class WineRun:
    """READER.EXE (a copy in a folder of its own, with the files given) started
    through Wine in tmux, with `args` on its command line and `env` added."""

    def __init__(self, test, program, files=None, args=(), env=None, width=80, height=25):
        self.test = test
        self.prefix = os.environ["WINE_PREFIX_DIR"]
        wine_env = wine_environment(self.prefix)
        wine_env.update(env or {})
        with open(program, "rb") as source:
            image = source.read()
        files = dict(files or {})
        files["READER.EXE"] = image
        self.run = harness.ReaderRun(test, files=files, env=wine_env, width=width, height=height,
                                     binary=shutil.which("wine"), args=("READER.EXE",) + tuple(args))

    @property
    def work(self):
        return self.run.work

    def wait_for(self, expected, glyphs, what, timeout=harness.WAIT_SECONDS, rows=range(25)):
        """Waits until the pane shows `expected` (a PcScreen), cursor and all."""
        import time
        deadline = time.monotonic() + timeout
        while True:
            styled = self.run.styled()
            found = cell_differences(styled, expected, glyphs, rows)
            cursor = self.run.cursor()
            row, column = expected.cursor
            if not found and expected.kind == "key" and row < 25 and column < 80:
                if cursor[:2] != (row, column):
                    found = ["the cursor is at %r, expected at %r" % (cursor[:2], (row, column))]
            if not found:
                return
            if time.monotonic() > deadline:
                self.test.fail("%s: the pane differs from the emulated screen:\n%s\n%s"
                               % (what, "\n".join(found[:8]), "\n".join(self.run.screen())))
            time.sleep(harness.POLL_SECONDS)

    def press(self, key):
        if key in RAW_KEYS:
            self.run.raw(RAW_KEYS[key])
        else:
            self.run.keys(TMUX_KEYS[key])

    def walk(self, text, keys, program=None, what="the walk", after_key=None):
        """Presses `keys` one after another, each once the screen before it
        is the emulated one (and after_key(index), when given, has returned
        for the key before), and checks the screen after the reader has
        ended: everything but the bottom row, where the shell goes on.
        Returns the exit status."""
        glyphs, screens = screens_for(text, keys, program)
        for index, screen in enumerate(screens):
            timeout = START_SECONDS if index == 0 else harness.WAIT_SECONDS
            if screen.kind == "exit":
                status = self.run.wait_exit(timeout)
                self.wait_for(screen, glyphs, "%s, after it ended" % what, rows=range(24))
                self.test.assertTrue(self.run.screen()[24].startswith("EXIT=%d" % status),
                                     self.run.screen()[24])
                return status
            self.wait_for(screen, glyphs, "%s, before key %d (%s)" % (what, index, keys[index]),
                          timeout)
            self.press(keys[index])
            if after_key is not None:
                after_key(index)
        self.test.fail("%s: the generator gave no screen after the reader ended" % what)
