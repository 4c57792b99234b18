"""Runs the real reader binary in a tmux pane of its own and reads the screen
back: each run has its own tmux server, temporary folder and shell script that
records the exit status and the terminal's stty settings around the reader."""

import itertools
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import time
from dataclasses import dataclass

WAIT_SECONDS = 10.0
POLL_SECONDS = 0.02

# The terminal type a test gets unless it asks for another: the one tmux emulates.
DEFAULT_TERM = "tmux-256color"
UTF8_LOCALE = "C.UTF-8"

KEY_HELP = "  ↑↓→←-Scroll  HOME-Go top  END-Go end  ESC-Exit  F9-Print page  F10-Print all  "
PRINTING = "   PRINTING  ESC-to abort"
PRINTER_NOT_READY = "   PRINTER NOT READY  -- ESC-to quit, [Enter]-to continue"
DEFAULT_TITLE = "  °Mavrolin Ent"

# The modes as a shell finds a terminal: normal screen, cursor shown, normal keys.
TERMINAL_MODES = ("alternate_on", "cursor_flag", "keypad_cursor_flag", "keypad_flag")
RESTORED_MODES = dict(zip(TERMINAL_MODES, ("0", "1", "0", "0")))

_serial = itertools.count()


def reader_binary():
    path = os.environ.get("READER_BINARY")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("READER_BINARY must name the built reader")
    return path


def tmux_environment():
    env = dict(os.environ)
    env["LC_ALL"] = UTF8_LOCALE
    env.pop("TMUX", None)
    return env


# ---------------------------------------------------------------- fixtures


def numbered_lines(count, ending=b"\n", width=100):
    """Lines "Line 001 ..." of different lengths, most longer than the window's
    72 columns, so that vertical and sideways moves both show."""
    lines = []
    for number in range(1, count + 1):
        body = b"Line %03d " % number
        filler = b"abcdefghijklmnopqrstuvwxyz0123456789" * 4
        length = width - (number * 7) % 40
        lines.append((body + filler)[:length] + ending)
    return lines


# ------------------------------------------------------ the expected screen

_BELOW_SPACE = {0x01: "☺", 0x02: "☻", 0x03: "♥", 0x04: "♦", 0x05: "♣", 0x06: "♠"}


def cp437_glyph(code):
    """The glyph the reader shows for a code page 437 byte in a UTF-8 locale
    (the codes used in these tests)."""
    if code in _BELOW_SPACE:
        return _BELOW_SPACE[code]
    if code == 0x7F:
        return "⌂"
    if 0x20 <= code < 0x7F:
        return chr(code)
    if code >= 0x80:
        return bytes([code]).decode("cp437")
    raise ValueError("no glyph for %02Xh in these tests" % code)


def window_row(line, start_column=4, skip_count=1):
    """Columns 3-76 of a text row: control bytes dropped, the first
    skip_count - 1 characters hidden, at most 76 - start_column shown."""
    shown = [b for b in line.rstrip(b"\n") if b >= 0x20][skip_count - 1 :]
    shown = shown[: 76 - start_column]
    text = "".join(cp437_glyph(b) for b in shown)
    return (" " * (start_column - 3) + text).ljust(74)


def viewer_screen(lines, top, start_column=4, skip_count=1, title=DEFAULT_TITLE, title_column=31):
    """The 25 rows of the viewer showing lines[top:top + 19]."""
    rows = [(" " * title_column + title).ljust(80)]
    rows.append("╒" + "═" * 78 + "╕")
    page = lines[top : top + 19]
    for row in range(2, 23):
        inside = " " * 74
        index = row - 3
        if 0 <= index < len(page):
            inside = window_row(page[index], start_column, skip_count)
        rows.append("│  " + inside + "  │" if 3 <= row <= 21 else "│" + " " * 78 + "│")
    rows.append("╘" + "═" * 78 + "╛")
    rows.append(KEY_HELP)
    return rows


# After the shutdown the cursor goes on to the start of the row below the one
# it was left on (row 23, the former key-help row), as the line break a DOS
# shell writes before its prompt: the shell's prompt starts there.
PROMPT_ROW = 24

BANNER_TITLE = "TEXT FILE READER  Version 1.12"
TEXT_FILE_ERROR = " -- TEXT FILE ERROR, Program abort !"


def error_screen(notice, file_name="README.DAT"):
    """The banner and the text file error one row higher after the shutdown,
    with no line counted: `notice` on the banner's second row, `file_name`
    after "Loading text data:"."""
    rows = [""] * 25
    rows[1] = BANNER_TITLE
    rows[2] = notice
    rows[4] = "Loading text data: " + file_name
    rows[7] = "    Lines:"
    rows[22] = TEXT_FILE_ERROR
    rows[PROMPT_ROW] = "EXIT=0"
    return rows


def shifted_up(rows, prompt=""):
    """The screen after the shutdown: everything one row higher, and the bottom
    row blank but for `prompt`, written there from column 0."""
    moved = rows[1:] + [" " * 80]
    moved[PROMPT_ROW] = prompt.ljust(80)
    return moved


def exit_rows(screen, height):
    """What a terminal of `height` rows (24 or 25) shows of a 25-row screen
    after the shutdown (from shifted_up): all of it on 25 rows; on 24 the
    terminal has scrolled once more, so the key-help row stays whole above the
    prompt on the last row."""
    return screen[len(screen) - height :]


def printer_stream(text):
    """What the printer gets for `text`: two spaces first and after every CR."""
    return b"  " + text.replace(b"\r", b"\r  ")


# ------------------------------------------------- the configuration block

CONFIG_SECTION = ".reader_config"
CONFIG_SIZE = 105
FILE_NAME_OFFSET, FILE_NAME_SIZE = 6, 15
TITLE_LENGTH_OFFSET = 21
TITLE_OFFSET, TITLE_SIZE = 22, 80


def default_config_block():
    title = b"  \xf8Mavrolin Ent"
    return (
        bytes([0x00, 0x02, 0x0A, 0x4F, 0x0C, 0x0A])
        + b"README.DAT".ljust(FILE_NAME_SIZE, b"\0")
        + bytes([17])
        + title.ljust(TITLE_SIZE, b"\0")
        + bytes([0xFF, 0x00, 0x00])
    )


def find_section(image, name):
    """(file offset, size) of a section of a 64-bit little-endian ELF file."""
    if image[:4] != b"\x7fELF" or image[4] != 2 or image[5] != 1:
        raise ValueError("not a 64-bit little-endian ELF file")
    shoff = struct.unpack_from("<Q", image, 0x28)[0]
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", image, 0x3A)

    def header(index):
        # sh_name, sh_type, sh_flags, sh_addr, sh_offset, sh_size
        return struct.unpack_from("<IIQQQQ", image, shoff + index * shentsize)

    names_offset = header(shstrndx)[4]
    for index in range(shnum):
        name_index, _, _, _, offset, size = header(index)
        start = names_offset + name_index
        if image[start : image.index(b"\0", start)].decode() == name:
            return offset, size
    raise KeyError(name)


def patched_block_copy(folder, patches):
    """A copy of the reader in `folder` whose configuration block has the bytes
    of `patches` ({position in the block: bytes}) written over it, with no check
    of the block's invariants: for copies that break them on purpose."""
    with open(reader_binary(), "rb") as program:
        image = bytearray(program.read())
    offset, size = find_section(image, CONFIG_SECTION)
    assert size == CONFIG_SIZE, size
    for position, data in patches.items():
        assert position + len(data) <= CONFIG_SIZE, (position, data)
        image[offset + position : offset + position + len(data)] = data
    path = os.path.join(folder, "patched-reader")
    with open(path, "wb") as out:
        out.write(image)
    os.chmod(path, 0o755)
    return path


def patched_copy(folder, file_name=None, title=None, title_length=None):
    """A copy of the reader in `folder` whose configuration block holds
    another file name and title."""
    with open(reader_binary(), "rb") as program:
        image = bytearray(program.read())
    offset, size = find_section(image, CONFIG_SECTION)
    assert size == CONFIG_SIZE, size
    if file_name is not None:
        assert len(file_name) < FILE_NAME_SIZE
        image[offset + FILE_NAME_OFFSET : offset + FILE_NAME_OFFSET + FILE_NAME_SIZE] = (
            file_name.ljust(FILE_NAME_SIZE, b"\0")
        )
    if title is not None:
        assert len(title) < TITLE_SIZE
        image[offset + TITLE_OFFSET : offset + TITLE_OFFSET + TITLE_SIZE] = title.ljust(
            TITLE_SIZE, b"\0"
        )
    if title_length is not None:
        image[offset + TITLE_LENGTH_OFFSET] = title_length
    path = os.path.join(folder, "patched-reader")
    with open(path, "wb") as out:
        out.write(image)
    os.chmod(path, 0o755)
    return path


# ------------------------------------------------------ cell looks from -e


@dataclass
class Look:
    foreground: object = None  # None: the terminal's default; else a colour index
    background: object = None
    bold: bool = False
    underline: bool = False
    blink: bool = False
    reverse: bool = False

    def pc_colours(self):
        """(foreground, background) as PC colour numbers 0-15 and 0-7, with bold
        counted as bright and the terminal's default as 07h."""
        foreground = 7 if self.foreground is None else self.foreground
        background = 0 if self.background is None else self.background
        if self.bold and foreground < 8:
            foreground += 8
        return _PC_ORDER[foreground & 7] + (foreground & 8), _PC_ORDER[background & 7]


# Terminal colour order (red 1, blue 4) to the PC's (blue 1, red 4): the same swap
# both ways.
_PC_ORDER = [0, 4, 2, 6, 1, 5, 3, 7]

_SEQUENCE = re.compile(r"\x1b\[([0-9;:]*)m|\x1b[\[\]][^a-zA-Z]*[a-zA-Z]|\x1b[()][0-9A-Z]|\x1b.")


def _apply_sgr(look, parameters):
    values = [int(p.split(":")[0]) if p else 0 for p in parameters.split(";")] or [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            look = Look()
        elif v == 1:
            look.bold = True
        elif v == 4:
            look.underline = True
        elif v == 5:
            look.blink = True
        elif v == 7:
            look.reverse = True
        elif v == 22:
            look.bold = False
        elif v == 24:
            look.underline = False
        elif v == 25:
            look.blink = False
        elif v == 27:
            look.reverse = False
        elif 30 <= v <= 37:
            look.foreground = v - 30
        elif 90 <= v <= 97:
            look.foreground = v - 90 + 8
        elif v == 39:
            look.foreground = None
        elif 40 <= v <= 47:
            look.background = v - 40
        elif 100 <= v <= 107:
            look.background = v - 100 + 8
        elif v == 49:
            look.background = None
        elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            if v == 38:
                look.foreground = values[i + 2]
            else:
                look.background = values[i + 2]
            i += 2
        i += 1
    return look


def parse_styled(text, width, height):
    """capture-pane -e -N output to rows of (character, Look) cells. tmux
    carries the attributes over from one line to the next."""
    look = Look()
    rows = []
    for line in text.split("\n")[:height]:
        cells = []
        position = 0
        while position < len(line):
            match = _SEQUENCE.match(line, position)
            if match:
                if match.group(1) is not None:
                    look = _apply_sgr(Look(**vars(look)), match.group(1))
                position = match.end()
                continue
            cells.append((line[position], Look(**vars(look))))
            position += 1
        cells += [(" ", Look())] * (width - len(cells))
        rows.append(cells[:width])
    while len(rows) < height:
        rows.append([(" ", Look())] * width)
    return rows


# ------------------------------------------------------------- one run


class ReaderRun:
    """The reader started in a tmux pane, under a shell script that writes the
    terminal's stty settings before and after, the reader's pid and its exit
    status, then prints "EXIT=<status>" where the reader left the cursor."""

    def __init__(
        self,
        test,
        files=None,
        env=None,
        term=DEFAULT_TERM,
        width=80,
        height=25,
        binary=None,
        count_bells=False,
        job_control=False,
        before_start=None,
        command_prefix=(),
        shell_setup="",
        args=(),
    ):
        self.test = test
        self.width, self.height = width, height
        self.root = tempfile.mkdtemp(prefix="reader-e2e-")
        test.addCleanup(self._remove_root)
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)
        for name, data in (files or {}).items():
            path = os.path.join(self.work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
        if before_start:
            before_start(self)
        self.socket = os.path.join(self.root, "tmux-%d-%d" % (os.getpid(), next(_serial)))
        self.bells_file = os.path.join(self.root, "bells")
        reader_env = {"PATH": "/usr/bin:/bin", "LC_ALL": UTF8_LOCALE}
        if term is not None:
            reader_env["TERM"] = term
        reader_env.update(env or {})
        self.binary = binary or reader_binary()
        # command_prefix: words the reader is started through (e.g. to drop
        # privileges); shell_setup: shell lines run before it (e.g. ulimit).
        self.command_prefix = list(command_prefix)
        self.shell_setup = shell_setup
        # args: the reader's command line, str (bytes that are not UTF-8 as
        # os.fsdecode gives them) or bytes.
        self.args = [os.fsdecode(arg) for arg in args]
        self._write_script(self.binary, reader_env, job_control)
        self._start(count_bells)

    # -- setting up

    def _write_script(self, binary, reader_env, job_control):
        assignments = " ".join(shlex.quote("%s=%s" % item) for item in reader_env.items())
        # With job control the reader runs as a job of its own, so Ctrl-Z stops
        # it and the script sees status 148: it then records the terminal's
        # settings, scribbles on the screen and, once told to, brings it back
        # with fg, which must repaint the screen.
        prologue = "set -m" if job_control else "trap : INT QUIT"
        suspended = """
if [ "$status" = 148 ]; then
  stty -g > ../stty.stopped
  printf '\\033[H\\033[2JSUSPENDED'
  while [ ! -e ../resume ]; do sleep 0.02; done
  fg
  status=$?
fi""" if job_control else ""
        prefix = " ".join(shlex.quote(word) for word in self.command_prefix)
        arguments = " ".join(shlex.quote(arg) for arg in self.args)
        script = f"""\
cd work || exit 99
{prologue}
{self.shell_setup}
stty -g > ../stty.before
sh -c 'echo $$ > ../reader.pid; exec "$@"' sh {prefix} env -i {assignments} {shlex.quote(binary)} {arguments} 2> ../stderr.txt
status=$?{suspended}
stty -g > ../stty.after
echo "$status" > ../status.tmp && mv ../status.tmp ../exit.status
printf 'EXIT=%s' "$status"
exec sleep 3600
"""
        script_path = os.path.join(self.root, "run.sh")
        with open(script_path, "w", encoding="utf-8", errors="surrogateescape") as out:
            out.write(script)

    def _start(self, count_bells):
        commands = ["start-server", ";"]
        if count_bells:
            hook = "run-shell " + shlex.quote("echo >> " + shlex.quote(self.bells_file))
            commands += ["set", "-g", "monitor-bell", "on", ";"]
            commands += ["set", "-g", "bell-action", "any", ";"]
            commands += ["set-hook", "-g", "alert-bell", hook, ";"]
        commands += [
            "new-session", "-d", "-s", "reader", "-x", str(self.width), "-y", str(self.height),
            "-c", self.root, "sh run.sh",
        ]
        self.tmux(*commands)
        self.test.addCleanup(self._stop)

    def _remove_root(self):
        # The pane's script may still be writing its last files as its server
        # goes: try again until the folder is gone.
        for _ in range(100):
            shutil.rmtree(self.root, ignore_errors=True)
            if not os.path.exists(self.root):
                return
            time.sleep(POLL_SECONDS)

    def _stop(self):
        # A reader still running (a test that failed midway) is ended by its own
        # pid, checked to be this reader, before its server goes.
        pid = self.reader_pid()
        if pid is not None and not os.path.exists(os.path.join(self.root, "exit.status")):
            try:
                if os.readlink("/proc/%d/exe" % pid) == os.path.realpath(self.binary):
                    os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        subprocess.run(
            ["tmux", "-S", self.socket, "kill-server"],
            env=tmux_environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )

    def tmux(self, *arguments):
        done = subprocess.run(
            ["tmux", "-S", self.socket, "-f", "/dev/null", *arguments],
            env=tmux_environment(), capture_output=True, text=True,
        )
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (arguments[0], done.stderr.strip()))
        return done.stdout

    # -- reading the pane

    def screen(self):
        """The pane's rows, each padded to the pane's width."""
        text = self.tmux("capture-pane", "-p", "-N", "-t", "reader")
        rows = [row.ljust(self.width) for row in text.split("\n")[: self.height]]
        return rows + [" " * self.width] * (self.height - len(rows))

    def styled(self):
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "reader")
        return parse_styled(text, self.width, self.height)

    def pane(self, *names):
        """tmux format values of the pane, e.g. cursor_x, alternate_on."""
        text = self.tmux("display-message", "-p", "-t", "reader", "|".join("#{%s}" % n for n in names))
        return text.rstrip("\n").split("|")

    def modes(self):
        """The terminal modes a program may leave changed: the alternate
        screen, the cursor's visibility, the cursor and keypad key modes."""
        return dict(zip(TERMINAL_MODES, self.pane(*TERMINAL_MODES)))

    def cursor(self):
        x, y, shown = self.pane("cursor_x", "cursor_y", "cursor_flag")
        return int(y), int(x), shown == "1"

    def bells(self):
        try:
            with open(self.bells_file) as bells:
                return len(bells.read().splitlines())
        except FileNotFoundError:
            return 0

    def wait_for(self, condition, what, timeout=WAIT_SECONDS, explain=None):
        """Polls the screen until condition(rows) holds; fails with the last
        screen shown, or with what explain(rows) says of it."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.screen()
            if condition(rows):
                return rows
            if time.monotonic() > deadline:
                shown = explain(rows) if explain else "the screen:\n" + "\n".join(rows)
                self.test.fail("timed out waiting for %s; %s%s" % (what, shown, self._stderr_note()))
            time.sleep(POLL_SECONDS)

    def wait_for_screen(self, expected, what="the expected screen", timeout=WAIT_SECONDS):
        expected = [row.ljust(self.width) for row in expected]

        def differences(rows):
            return "rows that differ:\n" + "\n".join(
                "row %2d shows    %r\n       expected %r" % (row, got, want)
                for row, (got, want) in enumerate(zip(rows, expected))
                if got != want
            )

        return self.wait_for(lambda rows: rows == expected, what, timeout, differences)

    def wait_for_viewer(self):
        """Waits past the banner until the key help is on the bottom row."""
        help_row = KEY_HELP.ljust(self.width)
        return self.wait_for(lambda rows: rows[self.height - 1] == help_row, "the viewer's key help")

    def wait_for_file(self, name, timeout=WAIT_SECONDS):
        path = os.path.join(self.root, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                screen = "\n".join(self.screen())
                self.test.fail("timed out waiting for %s; the screen:\n%s%s" % (name, screen, self._stderr_note()))
            time.sleep(POLL_SECONDS)
        with open(path) as data:
            return data.read()

    def wait_exit(self, timeout=WAIT_SECONDS):
        """The reader's exit status, once the script has recorded it."""
        return int(self.wait_for_file("exit.status", timeout).strip())

    def read(self, name):
        with open(os.path.join(self.root, name)) as data:
            return data.read()

    def reader_pid(self):
        try:
            return int(self.read("reader.pid"))
        except (FileNotFoundError, ValueError):
            return None

    def stderr(self):
        try:
            return self.read("stderr.txt")
        except FileNotFoundError:
            return ""

    def _stderr_note(self):
        text = self.stderr()
        return "\nreader's stderr:\n" + text if text else ""

    # -- acting on the pane

    def keys(self, *names):
        """Keys by tmux's names (NPage, Down, Escape, F9, C-c ...)."""
        self.tmux("send-keys", "-t", "reader", *names)

    def raw(self, data):
        """Bytes sent to the reader exactly as given."""
        self.tmux("send-keys", "-t", "reader", "-H", *("%02x" % b for b in data))

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "reader", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height


class ShellRun(ReaderRun):
    """An interactive bash with job control in a tmux pane, where the test
    types what a user would: `reader ARGS` (a command on the shell's PATH that
    records the reader's pid and standard error, then becomes the reader),
    Ctrl-Z, bg, fg, kill. The terminal's stty settings are recorded before the
    reader starts; finish() records them after it and its exit status."""

    PROMPT = "$ "

    def _write_script(self, binary, reader_env, job_control):
        assignments = " ".join(shlex.quote("%s=%s" % item) for item in reader_env.items())
        root = shlex.quote(self.root)
        bin_folder = os.path.join(self.root, "bin")
        os.mkdir(bin_folder)
        command = os.path.join(bin_folder, "reader")
        with open(command, "w", encoding="utf-8") as out:
            out.write(f"""#!/bin/sh
echo $$ > {root}/reader.pid
exec env -i {assignments} {shlex.quote(binary)} "$@" 2> {root}/stderr.txt
""")
        os.chmod(command, 0o755)
        shell_env = {
            "PATH": bin_folder + ":/usr/bin:/bin", "HOME": self.root, "PS1": self.PROMPT,
            "TERM": reader_env.get("TERM", DEFAULT_TERM), "LC_ALL": UTF8_LOCALE,
        }
        shell_assignments = " ".join(shlex.quote("%s=%s" % item) for item in shell_env.items())
        with open(os.path.join(self.root, "run.sh"), "w", encoding="utf-8") as out:
            out.write(f"""cd work || exit 99
exec env -i {shell_assignments} bash --norc --noprofile -i
""")

    def _start(self, count_bells):
        super()._start(count_bells)
        self.wait_for(lambda rows: any(row.startswith(self.PROMPT) for row in rows), "the prompt")
        self.type("stty -g > ../stty.before")

    def type(self, line):
        """A command line typed at the prompt, and Enter."""
        self.tmux("send-keys", "-t", "reader", "-l", line)
        self.keys("Enter")

    def job_state(self, expected):
        """Waits until `jobs` reports the reader's job in state `expected`
        (e.g. "Stopped (tty output)"), asked again until it does."""
        marker = "JOBS-%d" % next(_serial)
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            self.type("echo %s; jobs -l" % marker)
            rows = self.wait_for(lambda rows: any(row.startswith(marker) for row in rows), "jobs")
            after = rows[max(i for i, row in enumerate(rows) if row.startswith(marker)) + 1 :]
            if any(expected in row for row in after):
                return
            if time.monotonic() > deadline:
                self.test.fail("the job is not %r; the screen:\n%s" % (expected, "\n".join(rows)))
            time.sleep(0.1)

    def finish(self):
        """Once the reader has ended (what is typed before would reach it, after
        an Esc as Alt): its status and the stty settings recorded."""
        pid = self.reader_pid()
        deadline = time.monotonic() + WAIT_SECONDS
        while pid is not None and os.path.exists("/proc/%d" % pid):
            if time.monotonic() > deadline:
                self.test.fail("the reader did not end; the screen:\n" + "\n".join(self.screen()))
            time.sleep(POLL_SECONDS)
        self.type('s=$?; stty -g > ../stty.after; echo "$s" > ../status.tmp && mv ../status.tmp ../exit.status')
        return self.wait_exit()


def unprivileged_prefix():
    """The words that start a command as an unprivileged user, for a test that
    needs file permissions to hold: none when the tests do not run as root;
    None when they do and no way to drop privileges works here."""
    if os.geteuid() != 0:
        return []
    candidates = [
        ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"],
        ["runuser", "-u", "nobody", "--"],
    ]
    for words in candidates:
        if shutil.which(words[0]) is None:
            continue
        try:
            done = subprocess.run(words + ["id", "-u"], capture_output=True, text=True, timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            continue
        if done.returncode == 0 and done.stdout.strip() not in ("", "0"):
            return words
    return None


def file_bytes(path):
    try:
        with open(path, "rb") as data:
            return data.read()
    except FileNotFoundError:
        return b""


def wait_for_length(path, count, timeout=WAIT_SECONDS):
    """The file's bytes once it holds at least `count` of them (or at the time-out)."""
    deadline = time.monotonic() + timeout
    while len(file_bytes(path)) < count and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
    return file_bytes(path)


def away_from_minute_turn():
    """The banner's settle delay ends early when it starts at second 59; a test
    that must see the banner waits until the clock is clear of that."""
    while time.localtime().tm_sec >= 57:
        time.sleep(0.1)


def colour_mismatches(styled, cells):
    """The cells of (row, column, PC attribute) whose colours on the terminal
    differ from the attribute's; a space is only judged by its background."""
    wrong = []
    for row, column, attribute in cells:
        character, look = styled[row][column]
        foreground, background = look.pc_colours()
        if look.reverse:
            foreground, background = background, foreground
        expected = (attribute & 0x0F, (attribute >> 4) & 0x07)
        got = (foreground, background)
        if character == " ":
            expected, got = expected[1], got[1]
        if got != expected:
            wrong.append(
                "(%d,%d) %r %02Xh shows %r, expected %r" % (row, column, character, attribute, got, expected)
            )
    return wrong


# Cells of the viewer in each attribute it uses, with the window showing a line
# at row 3 from column 4.
VIEWER_COLOUR_CELLS = [
    (0, 0, 0x1F),  # the top row
    (0, 30, 0x4F),  # the title bar's first space
    (0, 34, 0x4F),  # the title's "M"
    (1, 10, 0x1F),  # the frame
    (2, 0, 0x1F),
    (3, 2, 0x0A),  # the window's inside
    (3, 4, 0x0A),  # a text character
    (24, 0, 0x1F),  # the status row
    (24, 2, 0x70),  # the first arrow of the key help
    (24, 6, 0x1F),  # "-Scroll"
    (24, 15, 0x70),  # "HOME"
]
