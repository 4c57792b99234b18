"""The fault matrix: the real reader handed odd, damaged or hostile text
files, printers that fail, signals, a resize and configuration blocks patched
past their limits; every case checks that it goes on working (or shows the text
file error), loses no byte and gives the terminal back as it found it."""

import fcntl
import os
import random
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import harness
from harness import KEY_HELP, PRINTER_NOT_READY, PRINTING, ReaderRun, error_screen

MAX_TEXT_BYTES = 65535
PIPE_SIZE = 4096
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


# ---------------------------------------------------------------- fixtures


def text_of(data):
    """What the reader keeps of a file: its first 65,535 bytes up to and with
    the last line feed among them."""
    return data[: data.rfind(b"\n", 0, MAX_TEXT_BYTES) + 1]


def split_lines(text):
    """The text's lines, each with its line feed; only LF ends a line."""
    return [line + b"\n" for line in text.split(b"\n")[:-1]]


def lines_filling(size):
    """Numbered lines of 20 to 99 bytes, the last one padded so that the whole
    is exactly `size` bytes and ends in a line feed."""
    lines, total, number = [], 0, 0
    while size - total >= 200:
        number += 1
        line = (b"Line %05d " % number + b"abcdefghijklmnopqrstuvwxyz0123456789" * 3)[
            : 19 + (number * 37) % 80
        ] + b"\n"
        lines.append(line)
        total += len(line)
    number += 1
    last = b"Line %05d " % number
    lines.append(last + b"z" * (size - total - len(last) - 1) + b"\n")
    return lines


def cr_lf_lines(count):
    return [line.replace(b"\n", b"\r\n") for line in harness.numbered_lines(count, width=60)]


def notice_of(test, row):
    notice = row.rstrip()
    test.assertIn("Mavrolin Ent", notice)
    return notice



def stripped(rows):
    return [row.rstrip() for row in rows]


def frame_and_window_cells(window_attribute=0x0A):
    """(row, column, attribute) of rows 1-23: the frame in 1Fh and the window's
    inside in its own attribute, whatever the text held."""
    cells = [(row, column, 0x1F) for row in (1, 23) for column in range(80)]
    for row in range(2, 23):
        cells += [(row, column, 0x1F) for column in (0, 1, 78, 79)]
        cells += [(row, column, window_attribute) for column in range(2, 78)]
    return cells


def assert_terminal_restored(test, run):
    test.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
    test.assertEqual(run.modes(), harness.RESTORED_MODES)


def leave(test, run, screen=None, stderr=""):
    """Esc from the viewer: exit status 0, the last screen one row higher, the
    terminal as it was and on stderr nothing (or `stderr`)."""
    run.keys("Escape")
    test.assertEqual(run.wait_exit(), 0)
    if screen is not None:
        run.wait_for_screen(harness.shifted_up(screen, "EXIT=0"), "the viewer one row higher")
    assert_terminal_restored(test, run)
    test.assertEqual(run.stderr(), stderr)


# ------------------------------------------------------------------- files


class TextFiles(unittest.TestCase):
    def test_files_that_give_the_text_file_error(self):
        prefix = harness.unprivileged_prefix()

        def unreadable(run):
            os.chmod(run.root, 0o755)
            os.chmod(os.path.join(run.work, "README.DAT"), 0)

        lines = b"".join(harness.numbered_lines(20))
        # name: (files, before_start, command prefix); None when it can't run here.
        cases = {
            "unreadable README.DAT (mode 000, an unprivileged user)": (
                {"README.DAT": lines}, unreadable, prefix,
            ),
            "one byte, not a line feed": ({"README.DAT": b"A"}, None, []),
            "the first line feed past 65,535 bytes": (
                {"README.DAT": b"x" * 70000 + b"\nafter\n"}, None, [],
            ),
        }
        runs = {
            name: ReaderRun(self, files=files, before_start=make, command_prefix=words)
            for name, (files, make, words) in cases.items()
            if words is not None
        }
        for name in cases:
            with self.subTest(name):
                if name not in runs:
                    self.skipTest("running as root and no way to run the reader as another user")
                run = runs[name]
                self.assertEqual(run.wait_exit(), 0)
                rows = run.wait_for(lambda rows: rows[harness.PROMPT_ROW].startswith("EXIT=0"),
                                  "the prompt below the message")
                self.assertEqual(stripped(rows), error_screen(notice_of(self, rows[2])))
                assert_terminal_restored(self, run)

    def test_files_that_load_whatever_their_size_or_case(self):
        lines = harness.numbered_lines(30)
        prefix = harness.unprivileged_prefix()

        def readable_to_all(run):
            os.chmod(run.root, 0o755)

        # name: (files, lines shown, before_start, command prefix)
        cases = {
            "one byte, a line feed": ({"README.DAT": b"\n"}, [b"\n"], None, []),
            "readme.dat for README.DAT": ({"readme.dat": b"".join(lines)}, lines, None, []),
            "ReadMe.Dat for README.DAT": ({"ReadMe.Dat": b"".join(lines)}, lines, None, []),
            # The same user as the unreadable case, so that its error comes from
            # the file's mode alone.
            "README.DAT readable to an unprivileged user": (
                {"README.DAT": b"".join(lines)}, lines, readable_to_all, prefix,
            ),
        }
        runs = {
            name: ReaderRun(self, files=files, before_start=make, command_prefix=words)
            for name, (files, _, make, words) in cases.items()
            if words is not None
        }
        for name, (_, shown, _, _) in cases.items():
            with self.subTest(name):
                if name not in runs:
                    self.skipTest("running as root and no way to run the reader as another user")
                run = runs[name]
                screen = harness.viewer_screen(shown, 0)
                run.wait_for_screen(screen)
                # The keys that move go no further than the text.
                run.keys("End", "NPage", "Down", "Down")
                screen = harness.viewer_screen(shown, max(0, len(shown) - 19))
                run.wait_for_screen(screen, "the last page")
                leave(self, run, screen)


class LongFiles(unittest.TestCase):
    """Offsets are 16 bits: the text is at most 65,535 bytes, ends at the last
    line feed among them, and every byte of it shows and prints."""

    def test_the_text_ends_at_the_last_line_feed_within_65535_bytes(self):
        exact = b"".join(lines_filling(MAX_TEXT_BYTES))
        long = b"".join(lines_filling(200000))
        self.assertEqual(len(exact), MAX_TEXT_BYTES)
        self.assertNotEqual(long[MAX_TEXT_BYTES - 1], 0x0A, "a line runs across the limit")
        cases = {"exactly 65,535 bytes": exact, "200,000 bytes": long}
        harness.away_from_minute_turn()
        runs = {
            name: ReaderRun(self, files={"README.DAT": data}, env={"READER_PRINTER": "../printer.out"})
            for name, data in cases.items()
        }
        for name, run in runs.items():
            lines = split_lines(text_of(cases[name]))
            with self.subTest(name, check="the banner's count"):
                count = "    Lines: %d" % len(lines)
                run.wait_for(lambda rows: rows[8].rstrip() == count, count)
        for name, run in runs.items():
            text = text_of(cases[name])
            lines = split_lines(text)
            last_top = len(lines) - 19
            with self.subTest(name, check="viewer and printer"):
                run.wait_for_screen(harness.viewer_screen(lines, 0), "the first page")
                run.keys("End")
                last_page = harness.viewer_screen(lines, last_top)
                run.wait_for_screen(last_page, "the last full page")
                run.keys("NPage", "Down", "F9")
                stream = harness.printer_stream(b"".join(lines[last_top:]))
                path = os.path.join(run.root, "printer.out")
                self.assertEqual(harness.wait_for_length(path, len(stream)), stream)
                run.keys("Up")
                run.wait_for_screen(harness.viewer_screen(lines, last_top - 1), "one line up")
                run.keys("Home", "F10")
                stream += harness.printer_stream(text)
                self.assertEqual(harness.wait_for_length(path, len(stream)), stream)
                first_page = harness.viewer_screen(lines, 0)
                run.wait_for_screen(first_page, "the first page after printing")
                # Once the terminal is the shell's again, a line says how much
                # of a longer file was shown.
                whole = cases[name]
                all_lines = whole.count(b"\n") + (0 if whole.endswith(b"\n") else 1)
                cut = "" if len(whole) <= MAX_TEXT_BYTES else (
                    "reader: showed lines 1 to {:,} of {:,} of 'README.DAT' (the first {:,} bytes "
                    "of the text): the reader reads 65,535 bytes at most and shows them up to the "
                    "last line end\n"
                ).format(len(lines), all_lines, len(text))
                leave(self, run, first_page, stderr=cut)
                self.assertEqual(harness.file_bytes(path), stream)


class HostileBytes(unittest.TestCase):
    """Bytes no read-me should hold: only printable cells change, only inside
    the window, and the printer gets every byte as it stands."""

    def check_file(self, data, moves):
        text = text_of(data)
        lines = split_lines(text)
        run = ReaderRun(self, files={"README.DAT": data}, env={"READER_PRINTER": "../printer.out"})
        for keys, top, start_column, skip_count in moves:
            with self.subTest(keys=keys):
                if keys:
                    run.keys(*keys)
                screen = harness.viewer_screen(lines, top, start_column, skip_count)
                run.wait_for_screen(screen, "top %d after %s" % (top, keys))
                wrong = harness.colour_mismatches(run.styled(), frame_and_window_cells())
                self.assertEqual(wrong, [], "attributes outside the window's own")
        with self.subTest("printed"):
            page_top = moves[-1][1]
            path = os.path.join(run.root, "printer.out")
            stream = b""
            # One at a time: a key typed while a job runs is taken by the job.
            for key, job in (("F9", b"".join(lines[page_top : page_top + 19])), ("F10", text)):
                run.keys(key)
                stream += harness.printer_stream(job)
                self.assertEqual(harness.wait_for_length(path, len(stream)), stream)
            run.wait_for_screen(screen, "the viewer after printing")
        leave(self, run, screen)

    def test_random_binary_bytes(self):
        data = random.Random(437).randbytes(24000)
        text = text_of(data)
        last_top = len(split_lines(text)) - 19
        self.assertGreater(last_top, 19)
        moves = [
            ((), 0, 4, 1),
            (("Right", "Right", "Right"), 0, 4, 4),
            (("NPage",), 19, 4, 4),
            (("End", "Left", "Left", "Left", "Left"), last_top, 5, 1),
            (("Home",), 0, 5, 1),
        ]
        self.check_file(data, moves)

    def test_nul_bytes_are_dropped_on_screen_and_printed_as_they_stand(self):
        lines = harness.numbered_lines(40)
        lines[0] = b"\0Line 001 \0with\0\0 NUL bytes\0\n"
        lines[1] = b"\0" * 200 + b"\n"
        lines[2] = b"Line 003 " + b"\0ab" * 40 + b"\r\n"
        lines[3] = b"\0\r\0\n"
        data = b"".join(lines) + b"\0\0 after the last line feed"
        moves = [((), 0, 4, 1), (("Right", "Right"), 0, 4, 3), (("Down",), 1, 4, 3)]
        self.check_file(data, moves)


# ----------------------------------------------------------------- printer


def wait_for_status_row(run, text, what):
    return run.wait_for(lambda rows: rows[24].rstrip() == text.rstrip(), what)


class FailingPrinters(unittest.TestCase):
    def test_no_printer_device_prompts_enter_retries_esc_gives_up(self):
        if os.path.exists("/dev/lp0"):
            self.skipTest("/dev/lp0 exists here; the missing printer is tried with a missing folder")
        lines = cr_lf_lines(30)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, count_bells=True)
        page = harness.viewer_screen(lines, 0)
        run.wait_for_screen(page)
        for print_key in ("F9", "F10"):
            with self.subTest(print_key):
                bells = run.bells()
                run.keys(print_key)
                wait_for_status_row(run, PRINTER_NOT_READY, "the printer prompt")
                run.wait_for(lambda rows: run.bells() == bells + 1, "the prompt's beep")
                run.keys("Enter")
                run.wait_for(lambda rows: run.bells() == bells + 2, "the beep of the retry")
                self.assertEqual(run.screen()[24].rstrip(), PRINTER_NOT_READY.rstrip())
                run.keys("Escape")
                run.wait_for_screen(page, "the key help back and the window as it was")
        self.assertFalse(os.path.exists("/dev/lp0"), "the default device is never created")
        leave(self, run, page)

    def test_the_readers_own_terminal_as_printer_is_never_written_to(self):
        # Printed there, the job would land over the viewer, which would not
        # know it was drawn over: refused as a printer that fails, and said
        # after the exit.
        lines = cr_lf_lines(30)
        names = ["/dev/tty", "/proc/self/fd/1", "/dev/stdin"]
        runs = {name: ReaderRun(self, files={"README.DAT": b"".join(lines)}, count_bells=True,
                                env={"READER_PRINTER": name}) for name in names}
        page = harness.viewer_screen(lines, 0)
        for name, run in runs.items():
            with self.subTest(name):
                run.wait_for_screen(page)
                for print_key in ("F9", "F10"):
                    bells = run.bells()
                    run.keys(print_key)
                    wait_for_status_row(run, PRINTER_NOT_READY, "the printer prompt")
                    run.wait_for(lambda rows: run.bells() == bells + 1, "the prompt's beep")
                    run.keys("Enter")
                    run.wait_for(lambda rows: run.bells() == bells + 2, "the beep of the retry")
                    self.assertEqual(run.screen()[:24], page[:24], "the screen under the prompt")
                    run.keys("Escape")
                    run.wait_for_screen(page, "the key help back and the window as it was")
                leave(self, run, page, stderr="reader: nothing was printed: the printer, %s, "
                                              "is the reader's own terminal\n" % name)

    def test_a_fifo_whose_reader_goes_away_mid_job_loses_no_byte(self):
        """The byte refused when the printer's FIFO loses its reader is sent
        again after Enter. The reader holds the FIFO for the whole job, so the
        bytes its buffer held are kept too: the new reader gets the whole job."""
        fifo_path = None
        fifo = []

        def make_fifo(run):
            nonlocal fifo_path
            fifo_path = os.path.join(run.root, "printer.fifo")
            os.mkfifo(fifo_path)
            fifo.append(os.open(fifo_path, os.O_RDONLY | os.O_NONBLOCK))
            fcntl.fcntl(fifo[0], F_SETPIPE_SZ, PIPE_SIZE)

        def close_fifo():
            if fifo:
                os.close(fifo.pop())

        self.addCleanup(close_fifo)
        lines = cr_lf_lines(300)
        stream = harness.printer_stream(b"".join(lines))
        run = ReaderRun(
            self, files={"README.DAT": b"".join(lines)}, env={"READER_PRINTER": "../printer.fifo"},
            before_start=make_fifo, count_bells=True,
        )
        run.wait_for_viewer()
        run.keys("F10")
        deadline = time.monotonic() + harness.WAIT_SECONDS
        while pending(fifo[0]) < PIPE_SIZE:
            self.assertLess(time.monotonic(), deadline, "the printer's buffer never filled")
            time.sleep(harness.POLL_SECONDS)
        wait_for_status_row(run, PRINTING, "the printing notice while the printer is busy")
        # The printer goes away with a full buffer, which the held FIFO keeps.
        close_fifo()
        wait_for_status_row(run, PRINTER_NOT_READY, "the prompt once the printer has gone")
        run.wait_for(lambda rows: run.bells() == 1, "the prompt's beep")
        run.keys("Enter")
        run.wait_for(lambda rows: run.bells() == 2, "the beep of a retry with no printer")
        fifo.append(os.open(fifo_path, os.O_RDONLY | os.O_NONBLOCK))
        run.keys("Enter")
        received = b""
        deadline = time.monotonic() + harness.WAIT_SECONDS
        while run.screen()[24] != KEY_HELP and time.monotonic() < deadline:
            received += drain(fifo[0])
            time.sleep(0.001)
        received += drain(fifo[0])
        self.assertEqual(received, stream)
        leave(self, run, harness.viewer_screen(lines, 0))


class PrinterHeldForTheJob(unittest.TestCase):
    """Keys pressed during a job once made the reader close and reopen the
    printer at every key check, so a FIFO's reader restarted mid-job and bytes
    went missing. Now the printer is held for the whole job."""

    def test_a_restarting_fifo_reader_and_300_enters_get_what_a_file_printer_gets(self):
        lines = cr_lf_lines(1000)
        text = b"".join(lines)
        stream = harness.printer_stream(text)
        loop = []

        def start_fifo_reader(run):
            os.mkfifo(os.path.join(run.root, "printer.fifo"))
            # The FIFO's reader as a user would run it; each run of cat ends
            # when the FIFO has no writer left, and writes a line to "runs".
            script = "while :; do cat printer.fifo >> fifo.out; echo >> runs; done"
            loop.append(subprocess.Popen(["sh", "-c", script], cwd=run.root, start_new_session=True))
            self.addCleanup(stop_fifo_reader)

        def stop_fifo_reader():
            os.killpg(loop[0].pid, signal.SIGTERM)
            loop[0].wait(5)

        fifo_run = ReaderRun(self, files={"README.DAT": text}, before_start=start_fifo_reader,
                             env={"READER_PRINTER": "../printer.fifo"})
        file_run = ReaderRun(self, files={"README.DAT": text}, env={"READER_PRINTER": "../printer.out"})
        fifo_out = os.path.join(fifo_run.root, "fifo.out")
        page = harness.viewer_screen(lines, 0)
        # F10, then 300 Enters while the job runs: each is taken and dropped by
        # a key check between two bytes. The file printer's job is quick: its
        # Enters come with the F10, so they too wait for the job.
        file_run.wait_for_screen(page)
        file_run.keys("F10", *["Enter"] * 300)
        fifo_run.wait_for_screen(page)
        fifo_run.keys("F10")
        wait_for_status_row(fifo_run, PRINTING, "the printing notice")
        fifo_run.keys(*["Enter"] * 300)
        sent_at = len(harness.file_bytes(fifo_out))
        for name, run in (("FIFO", fifo_run), ("file", file_run)):
            with self.subTest(name):
                wait_for_status_row(run, KEY_HELP, "the key help after the job")
                run.wait_for_screen(page, "the window as it was: the Enters did nothing")
        printed = harness.file_bytes(os.path.join(file_run.root, "printer.out"))
        self.assertEqual(printed, stream)
        self.assertLess(sent_at, len(stream) // 2, "the Enters came in the middle of the job")
        self.assertEqual(harness.wait_for_length(fifo_out, len(stream)), printed,
                         "the FIFO printer got what the file printer got")
        runs = fifo_run.wait_for_file("runs")
        self.assertEqual(runs, "\n", "one job, one run of cat")
        for run in (fifo_run, file_run):
            leave(self, run, page)


class FileSizeLimit(unittest.TestCase):
    """Printing to a file past `ulimit -f` once ended the reader by SIGXFSZ
    with the terminal left raw. Now the write fails: out of paper, the
    prompt, and Esc gives up the job."""

    def test_printing_past_the_limit_prompts_and_esc_then_leaves_with_status_0(self):
        lines = cr_lf_lines(200)
        text = b"".join(lines)
        stream = harness.printer_stream(text)
        run = ReaderRun(self, files={"README.DAT": text}, env={"READER_PRINTER": "../printer.out"},
                        shell_setup="ulimit -f 4", count_bells=True)
        page = harness.viewer_screen(lines, 0)
        run.wait_for_screen(page)
        run.keys("F10")
        wait_for_status_row(run, PRINTER_NOT_READY, "the prompt at the file size limit")
        run.wait_for(lambda rows: run.bells() == 1, "the prompt's beep")
        run.keys("Enter")
        run.wait_for(lambda rows: run.bells() == 2, "the beep of the retry, still at the limit")
        run.keys("Escape")
        run.wait_for_screen(page, "the key help back and the window as it was")
        printed = harness.file_bytes(os.path.join(run.root, "printer.out"))
        self.assertGreater(len(printed), 0)
        self.assertLess(len(printed), len(stream))
        self.assertEqual(len(printed) % 512, 0, "the file stops at the limit")
        self.assertEqual(printed, stream[: len(printed)], "nothing lost or doubled before it")
        leave(self, run, page)


def pending(descriptor):
    return struct.unpack("i", fcntl.ioctl(descriptor, termios.FIONREAD, b"\0\0\0\0"))[0]


def drain(descriptor):
    try:
        return os.read(descriptor, 1 << 20)
    except BlockingIOError:
        return b""


# ---------------------------------------------------------------- terminal


def core_files(folder):
    return [
        os.path.join(where, name)
        for where, _, names in os.walk(folder)
        for name in names
        if name == "core" or name.startswith("core.")
    ]


class Signals(unittest.TestCase):
    """Each ending signal at the banner and in the viewer: the terminal comes
    back and the shell sees the signal. WaysOut covers SIGTERM at the banner,
    Ctrl-C and SIGHUP in the viewer."""

    def test_every_ending_signal_where_the_others_leave_off(self):
        lines = harness.numbered_lines(40)
        files = {"README.DAT": b"".join(lines)}
        # (name, where, how: a signal number or a key typed, exit status)
        cases = [
            ("SIGHUP at the banner", "banner", signal.SIGHUP, 129),
            ("SIGINT at the banner", "banner", signal.SIGINT, 130),
            ("SIGQUIT at the banner", "banner", signal.SIGQUIT, 131),
            ("SIGTERM in the viewer", "viewer", signal.SIGTERM, 143),
            ("SIGINT in the viewer, sent", "viewer", signal.SIGINT, 130),
            ("SIGQUIT in the viewer, Ctrl-\\ typed", "viewer", "C-\\", 131),
        ]
        harness.away_from_minute_turn()
        # Cores allowed as far as this machine lets the shell: SIGQUIT raised
        # again as it stands would dump one into the text's folder.
        allow_cores = 'ulimit -c "$(ulimit -H -c)" 2>/dev/null'
        runs = [ReaderRun(self, files=files, shell_setup=allow_cores) for _ in cases]
        for (name, where, how, _), run in zip(cases, runs):
            if where == "banner":
                run.wait_for(lambda rows: rows[8].startswith("    Lines: 40"), "the banner")
            else:
                run.wait_for_viewer()
            if isinstance(how, str):
                run.keys(how)
            else:
                os.kill(run.reader_pid(), how)
        for (name, _, _, status), run in zip(cases, runs):
            with self.subTest(name):
                self.assertEqual(run.wait_exit(), status)
                assert_terminal_restored(self, run)
                self.assertEqual(core_files(run.root), [])


def notice_for(width, height):
    def shown(rows):
        text = " ".join("".join(rows).split())
        return "80 columns and 24 rows" in text and "%d by %d" % (width, height) in text

    return shown


class ResizeAndBack(unittest.TestCase):
    def test_60x20_and_back_redraws_the_viewer_and_the_printer_prompt(self):
        lines = cr_lf_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, env={"READER_PRINTER": "/dev/full"})
        run.wait_for_viewer()
        run.keys("NPage", "Right", "Right")
        page = harness.viewer_screen(lines, 19, 4, 3)
        run.wait_for_screen(page)
        run.resize(60, 20)
        run.wait_for(notice_for(60, 20), "the notice of the size needed")
        run.resize(80, 25)
        run.wait_for_screen(page, "the viewer redrawn")
        run.keys("F9")
        prompt = page[:24] + [PRINTER_NOT_READY]
        run.wait_for_screen(prompt, "the printer prompt")
        run.resize(60, 20)
        run.wait_for(notice_for(60, 20), "the notice over the prompt")
        run.resize(80, 25)
        run.wait_for_screen(prompt, "the prompt redrawn")
        run.keys("Escape")
        run.wait_for_screen(page, "the key help back")
        self.assertEqual(harness.colour_mismatches(run.styled(), harness.VIEWER_COLOUR_CELLS), [])
        leave(self, run, page)


# ----------------------------------------------------- configuration block


def red_cells(styled, row):
    return [column for column in range(80) if styled[row][column][1].pc_colours()[1] == 4]


class PatchedBlock(unittest.TestCase):
    def copy_folder(self):
        folder = tempfile.mkdtemp(prefix="reader-e2e-copy-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_titles_past_their_limits(self):
        long_title = bytes(range(0x21, 0x21 + 79))  # 79 distinct characters, no escape
        shown = long_title.decode()
        frame_top = "╒" + "═" * 78 + "╕"
        # name: (titleLength, title or None for the default, row 0, row 1,
        # red cells of rows 0 and 1)
        cases = {
            "titleLength 255, the default title": (
                255, None, " " + harness.DEFAULT_TITLE, frame_top, (list(range(80)), []),
            ),
            "a 79-byte title from column 31 runs onto row 1": (
                17, long_title, " " * 31 + shown[:49], shown[49:] + frame_top[30:],
                (list(range(30, 80)), list(range(30))),
            ),
            "titleLength 255 and a 79-byte title fill row 0": (
                255, long_title, " " + shown, frame_top, (list(range(80)), []),
            ),
        }
        lines = harness.numbered_lines(25)
        runs = {}
        for name, (length, title, _, _, _) in cases.items():
            binary = harness.patched_copy(self.copy_folder(), title=title, title_length=length)
            runs[name] = ReaderRun(self, files={"README.DAT": b"".join(lines)}, binary=binary)
        for name, (_, _, row0, row1, (red0, red1)) in cases.items():
            with self.subTest(name):
                run = runs[name]
                screen = harness.viewer_screen(lines, 0)
                screen[0], screen[1] = row0.ljust(80), row1
                run.wait_for_screen(screen)
                styled = run.styled()
                self.assertEqual((red_cells(styled, 0), red_cells(styled, 1)), (red0, red1))
                below_row_1 = [cell for cell in frame_and_window_cells() if cell[0] != 1]
                self.assertEqual(harness.colour_mismatches(styled, below_row_1), [])
                leave(self, run, screen)

    def test_an_unterminated_file_name_is_its_15_characters(self):
        name = b"ABCDEFGHIJKLMNO"
        binary = harness.patched_block_copy(self.copy_folder(), {harness.FILE_NAME_OFFSET: name})
        lines = harness.numbered_lines(30)
        decoy = b"not this file\n"
        files = {
            name.decode(): b"".join(lines),
            "README.DAT": decoy,
            name[:14].decode(): decoy,
            # The byte after the field, titleLength 17, read as part of the name.
            name.decode() + "\x11": decoy,
        }
        harness.away_from_minute_turn()
        run = ReaderRun(self, files=files, binary=binary)
        rows = run.wait_for(lambda rows: rows[8].startswith("    Lines: 30"), "the banner")
        self.assertEqual(rows[5].rstrip(), "Loading text data: ABCDEFGHIJKLMNO")
        screen = harness.viewer_screen(lines, 0)
        run.wait_for_screen(screen)
        leave(self, run, screen)


if __name__ == "__main__":
    unittest.main()
