"""Runs batches of reader cases in DOSBox and compares their screens with the
Linux build's. Each case gets a folder of its own on drive C: with its copy of
READER.COM and its text; one generated batch file fills the keyboard buffer
(KEYS.COM) and runs the reader under SNAP.COM for each case in turn, and the
saved screens are compared cell for cell with what expected_screens writes
for the same text, block and keys."""

import os
import shutil
import struct
import subprocess
import tempfile
from dataclasses import dataclass, field

SKIP = 77  # what CTest takes as a skipped test

BLOCK_OFFSET = 3
BLOCK_SIZE = 105
IMAGE_BASE = 0x100

# Field offsets and widths in the 105-byte block.
FIELDS = {
    "windowAttribute": (2, 1),
    "titleAttribute": (3, 1),
    "fileName": (6, 15),
    "titleLength": (21, 1),
    "titleText": (22, 80),
    "textMask": (102, 1),
    "scrambleKey": (103, 2),
}

# Keys are named as tests/support/pc_keys.h names them, for KEYS.COM and
# expected_screens alike.
BUFFER_KEYS = 15  # what the BIOS keyboard buffer holds

SCREEN_BYTES = 4000
SCREEN_RECORD = SCREEN_BYTES + 3
SNAPSHOT_SIZE = 4 + 3 * SCREEN_RECORD
TAKEN_AT_TIME_READ = 0x01
TAKEN_AT_KEY_READ = 0x02

# DOSBox prints these when a program crashes the emulated machine; its exit
# status is 0 all the same.
LOG_FAULTS = ("Exit to error", "Illegal", "Unhandled", "CPU:")

DOSBOX_SECONDS = 90


@dataclass
class Case:
    """One run of the reader. `name` is its DOS folder (8 characters at most)."""

    name: str
    text: bytes = None  # the text file's bytes; None: no file
    block: dict = field(default_factory=dict)  # field name -> bytes or int
    keys: tuple = ("Esc",)
    read: int = 0  # the key read before which the screen is also taken
    hide_waiting: bool = False
    damage_symbol: str = None  # a function whose first code byte is damaged
    memory_short: bool = False


@dataclass
class Screen:
    cells: bytes
    cursor: tuple
    mode: int

    def characters(self, row):
        return bytes(self.cells[(row * 80 + c) * 2] for c in range(80))

    def attributes(self, row):
        return bytes(self.cells[(row * 80 + c) * 2 + 1] for c in range(80))

    def text(self, row):
        return self.characters(row).decode("cp437")


@dataclass
class Snapshot:
    taken: int
    keys_left: int
    exit_code: int
    exit_type: int
    final: Screen
    at_time_read: Screen
    at_key_read: Screen


def parse_snapshot(data):
    if len(data) != SNAPSHOT_SIZE:
        raise ValueError("a snapshot of %d bytes, not %d" % (len(data), SNAPSHOT_SIZE))
    taken, keys_left, exit_code, exit_type = data[:4]
    screens = []
    for index in range(3):
        start = 4 + index * SCREEN_RECORD
        record = data[start:start + SCREEN_RECORD]
        screens.append(Screen(record[:SCREEN_BYTES], (record[4000], record[4001]), record[4002]))
    return Snapshot(taken, keys_left, exit_code, exit_type, *screens)


class Tools:
    """The built programs, named by the environment CTest passes."""

    def __init__(self):
        env = os.environ
        self.image = env["READER_COM"]
        self.elf = env["READER_ELF"]
        self.helpers = env["DOS_HELPERS"]
        self.expected = env["DOS_EXPECTED_SCREENS"]
        self.nm = env.get("NM", "nm")
        self.dosbox = shutil.which(env.get("DOSBOX", "dosbox"))
        self.timeout = shutil.which("timeout")

    def missing(self):
        if not self.dosbox:
            return "dosbox is not installed"
        if not self.timeout:
            return "timeout is not installed"
        return None

    def image_bytes(self):
        with open(self.image, "rb") as file:
            return file.read()

    def symbol_offset(self, name):
        """The image offset of a function, from the linked ELF's symbols."""
        listing = subprocess.run([self.nm, "-C", self.elf], check=True, capture_output=True,
                                 text=True).stdout
        for line in listing.splitlines():
            address, kind, symbol = line.split(" ", 2)
            if kind in "tT" and symbol.startswith(name + "("):
                return int(address, 16) - IMAGE_BASE
        raise LookupError("no function %s in %s" % (name, self.elf))


def patched_block(block, patches):
    block = bytearray(block)
    for name, value in patches.items():
        offset, width = FIELDS[name]
        if isinstance(value, int):
            value = value.to_bytes(width, "little")
        if len(value) > width:
            raise ValueError("%s holds %d bytes" % (name, width))
        block[offset:offset + width] = value.ljust(width, b"\0")
    return bytes(block)


def case_image(tools, case):
    image = bytearray(tools.image_bytes())
    image[BLOCK_OFFSET:BLOCK_OFFSET + BLOCK_SIZE] = patched_block(
        image[BLOCK_OFFSET:BLOCK_OFFSET + BLOCK_SIZE], case.block)
    if case.damage_symbol:
        image[tools.symbol_offset(case.damage_symbol)] ^= 0xFF
    return bytes(image)


def file_name(block):
    return block[6:21].split(b"\0")[0].decode("ascii")


def key_words(case):
    if len(case.keys) > BUFFER_KEYS:
        raise ValueError("%s: the keyboard buffer holds %d keys" % (case.name, BUFFER_KEYS))
    if not case.keys or case.keys[-1] != "Esc":
        raise ValueError("%s: a key script must end in Esc" % case.name)
    return list(case.keys)


def dosbox_config(drive, machine):
    return f"""[sdl]
fullscreen=false
output=surface
[dosbox]
machine={machine}
memsize=4
[cpu]
core=normal
cputype=386
cycles=fixed 30000
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[speaker]
pcspeaker=false
[serial]
serial1=disabled
serial2=disabled
[dos]
keyboardlayout=none
[autoexec]
mount c "{drive}"
c:
call RUN.BAT
exit
"""


class Batch:
    """One DOSBox run over several cases on one machine type."""

    def __init__(self, tools, cases, machine):
        self.tools = tools
        self.cases = cases
        self.machine = machine
        self.folder = tempfile.mkdtemp(prefix="reader-dos-")
        self.drive = os.path.join(self.folder, "c")
        self.log = ""
        self.status = None

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def prepare(self):
        os.makedirs(os.path.join(self.drive, "OUT"))
        for helper in ("KEYS.COM", "SNAP.COM"):
            shutil.copy(os.path.join(self.tools.helpers, helper), self.drive)
        lines = ["@echo off"]
        for case in self.cases:
            folder = os.path.join(self.drive, case.name)
            os.makedirs(folder)
            image = case_image(self.tools, case)
            with open(os.path.join(folder, "READER.COM"), "wb") as file:
                file.write(image)
            if case.text is not None:
                name = file_name(image[BLOCK_OFFSET:BLOCK_OFFSET + BLOCK_SIZE])
                with open(os.path.join(folder, name), "wb") as file:
                    file.write(case.text)
            flags = ("H" if case.hide_waiting else "") + ("M" if case.memory_short else "")
            lines += ["cd \\" + case.name,
                      "C:\\KEYS.COM " + " ".join(key_words(case)),
                      "C:\\SNAP.COM %d %s C:\\OUT\\%s.SCR READER.COM" % (case.read, flags or "-",
                                                                       case.name),
                      "cd \\"]
        with open(os.path.join(self.drive, "RUN.BAT"), "w", newline="\r\n") as file:
            file.write("\n".join(lines) + "\n")
        with open(os.path.join(self.folder, "dosbox.conf"), "w") as file:
            file.write(dosbox_config(self.drive, self.machine))

    def run(self):
        self.prepare()
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   HOME=self.folder)
        run = subprocess.run([self.tools.timeout, str(DOSBOX_SECONDS), self.tools.dosbox,
                              "-conf", os.path.join(self.folder, "dosbox.conf")],
                             cwd=self.folder, env=env, capture_output=True, text=True,
                             errors="replace")
        self.status = run.returncode
        self.log = run.stdout + run.stderr

    def faults(self):
        """What went wrong with DOSBox itself, or None."""
        if self.status == 124:
            return "DOSBox did not finish within %d s (a reader waiting for keys?)" % DOSBOX_SECONDS
        found = [line for line in self.log.splitlines() if any(f in line for f in LOG_FAULTS)]
        if found:
            return "DOSBox log:\n" + "\n".join(found)
        return None

    def snapshot(self, case):
        path = os.path.join(self.drive, "OUT", case.name + ".SCR")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as file:
            return parse_snapshot(file.read())

    def expected(self, case):
        """The Linux build's snapshot for the case."""
        image = case_image(self.tools, case)
        folder = os.path.join(self.folder, "expected", case.name)
        os.makedirs(folder)
        block_path = os.path.join(folder, "block.bin")
        with open(block_path, "wb") as file:
            file.write(image[BLOCK_OFFSET:BLOCK_OFFSET + BLOCK_SIZE])
        out = os.path.join(folder, "expected.scr")
        # DOSBox has no printer, and the keys are in the BIOS buffer before the
        # reader starts, unless the case hides them from its key checks.
        command = [self.tools.expected, "--format", "dos", "--block", block_path, "--out", out,
                   "--keys", ",".join(key_words(case)), "--read", str(case.read),
                   "--printer-times-out"]
        if case.text is not None:
            text_path = os.path.join(folder, "text.bin")
            with open(text_path, "wb") as file:
                file.write(case.text)
            command += ["--text", text_path]
        if self.machine == "hercules":
            command.append("--mono")
        if not case.hide_waiting:
            command.append("--keys-waiting")
        if case.damage_symbol:
            command.append("--damaged")
        subprocess.run(command, check=True)
        with open(out, "rb") as file:
            return parse_snapshot(file.read())


def screen_differences(label, dos, linux):
    """The rows where two screens differ, characters and attributes shown."""
    lines = []
    for row in range(25):
        if dos.characters(row) != linux.characters(row):
            lines.append("%s row %2d characters\n  DOS:   %r\n  Linux: %r"
                         % (label, row, dos.text(row), linux.text(row)))
        if dos.attributes(row) != linux.attributes(row):
            lines.append("%s row %2d attributes\n  DOS:   %s\n  Linux: %s"
                         % (label, row, dos.attributes(row).hex(" "),
                            linux.attributes(row).hex(" ")))
    if dos.cursor != linux.cursor:
        lines.append("%s cursor (row, column): DOS %s, Linux %s"
                     % (label, dos.cursor, linux.cursor))
    if dos.mode != linux.mode:
        lines.append("%s video mode: DOS %d, Linux %d" % (label, dos.mode, linux.mode))
    return lines


def differences(dos, linux):
    lines = []
    for name in ("taken", "keys_left", "exit_code", "exit_type"):
        if getattr(dos, name) != getattr(linux, name):
            lines.append("%s: DOS %d, Linux %d" % (name, getattr(dos, name), getattr(linux, name)))
    lines += screen_differences("final screen", dos.final, linux.final)
    if dos.taken & linux.taken & TAKEN_AT_TIME_READ:
        lines += screen_differences("banner screen", dos.at_time_read, linux.at_time_read)
    if dos.taken & linux.taken & TAKEN_AT_KEY_READ:
        lines += screen_differences("screen at key read", dos.at_key_read, linux.at_key_read)
    return lines
