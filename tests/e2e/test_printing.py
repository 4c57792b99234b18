"""Printing from the real reader with READER_PRINTER set: the bytes that reach
a file, the not-ready prompt with /dev/full and with a printer that comes
ready, and a slow printer that fills up, times out and is stopped with Esc."""

import fcntl
import os
import struct
import termios
import time
import unittest

import harness
from harness import KEY_HELP, PRINTER_NOT_READY, PRINTING, ReaderRun


def cr_lf_lines(count):
    """CR LF lines, one holding a tab, a form feed and bytes above 7Fh, which
    go to the printer as they stand."""
    lines = [line.replace(b"\n", b"\r\n") for line in harness.numbered_lines(count, width=60)]
    lines[4] = b"Line 005 tab\there \x0c form feed \x80\x81\xdb\xf8 high\r\n"
    return lines



def wait_for_status_row(run, text, what):
    return run.wait_for(lambda rows: rows[24].rstrip() == text.rstrip(), what)


class PrintToFile(unittest.TestCase):
    def test_f9_and_f10_append_the_page_and_the_text_with_the_margins(self):
        lines = cr_lf_lines(30)
        text = b"".join(lines)
        earlier = b"an earlier job\r\n"
        files = {"README.DAT": text, "printer.out": earlier}
        run = ReaderRun(self, files=files, env={"READER_PRINTER": "printer.out"})
        path = os.path.join(run.work, "printer.out")
        run.wait_for_screen(harness.viewer_screen(lines, 0))

        expected = earlier
        # (keys, top line index of the window, what the job sends)
        steps = [
            (("F9",), 0, harness.printer_stream(b"".join(lines[:19]))),
            # The sideways shift hides nothing of what is printed.
            (("NPage", "Right", "F9"), 11, harness.printer_stream(b"".join(lines[11:]))),
            (("F10",), 11, harness.printer_stream(text)),
        ]
        for keys, top, job in steps:
            with self.subTest(keys=keys):
                run.keys(*keys)
                expected += job
                self.assertEqual(harness.wait_for_length(path, len(expected)), expected)
                run.wait_for_screen(harness.viewer_screen(lines, top, 4, 1 if top == 0 else 2))
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(harness.file_bytes(path), expected)


class PrinterNotReady(unittest.TestCase):
    def test_dev_full_prompts_enter_retries_esc_gives_up(self):
        lines = cr_lf_lines(30)
        files = {"README.DAT": b"".join(lines)}
        run = ReaderRun(self, files=files, env={"READER_PRINTER": "/dev/full"}, count_bells=True)
        viewer = harness.viewer_screen(lines, 0)
        run.wait_for_screen(viewer)
        run.keys("F9")
        wait_for_status_row(run, PRINTER_NOT_READY, "the printer prompt")
        run.wait_for(lambda rows: run.bells() == 1, "the prompt's beep")
        # Enter and the keypad's Enter (ESC O M) try again: the prompt and a beep
        # each time.
        run.keys("Enter")
        run.wait_for(lambda rows: run.bells() == 2, "a beep after Enter")
        run.raw(b"\x1bOM")
        run.wait_for(lambda rows: run.bells() == 3, "a beep after the keypad's Enter")
        self.assertEqual(run.screen()[24].rstrip(), PRINTER_NOT_READY.rstrip())
        # Other keys do nothing at the prompt, not even later in the viewer.
        run.keys("x", "NPage", "Down")
        run.keys("Escape")
        run.wait_for_screen(viewer, "the key help back and the window as it was")
        time.sleep(0.3)  # the bell hook runs apart from the pane
        self.assertEqual(run.bells(), 3)
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)

    def test_enter_after_the_printer_becomes_ready_prints_every_byte_once(self):
        lines = cr_lf_lines(30)
        text = b"".join(lines)
        run = ReaderRun(self, files={"README.DAT": text}, env={"READER_PRINTER": "../spool/printer.out"})
        run.wait_for_viewer()
        run.keys("F10")
        wait_for_status_row(run, PRINTER_NOT_READY, "the prompt: the printer's folder is missing")
        os.mkdir(os.path.join(run.root, "spool"))
        run.keys("Enter")
        path = os.path.join(run.root, "spool", "printer.out")
        stream = harness.printer_stream(text)
        self.assertEqual(harness.wait_for_length(path, len(stream)), stream)
        wait_for_status_row(run, KEY_HELP, "the key help after the job")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(harness.file_bytes(path), stream)


PIPE_SIZE = 4096
F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


class SlowPrinter(unittest.TestCase):
    """A FIFO whose reader, the test, reads only when it wants: the reader shows
    the printing notice while it waits, reports a time-out with the prompt when
    no byte goes for a few seconds, and stops the job on Esc."""

    def setUp(self):
        self.lines = cr_lf_lines(400)
        self.stream = harness.printer_stream(b"".join(self.lines))
        self.fifo = None

        def make_fifo(run):
            path = os.path.join(run.root, "printer.fifo")
            os.mkfifo(path)
            self.fifo = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
            self.addCleanup(os.close, self.fifo)
            fcntl.fcntl(self.fifo, F_SETPIPE_SZ, PIPE_SIZE)

        self.run_ = ReaderRun(
            self,
            files={"README.DAT": b"".join(self.lines)},
            env={"READER_PRINTER": "../printer.fifo"},
            before_start=make_fifo,
        )

    def pending(self):
        return struct.unpack("i", fcntl.ioctl(self.fifo, termios.FIONREAD, b"\0\0\0\0"))[0]

    def drain(self, limit=1 << 20):
        try:
            return os.read(self.fifo, limit)
        except BlockingIOError:
            return b""

    def wait_until_full(self):
        deadline = time.monotonic() + harness.WAIT_SECONDS
        while self.pending() < PIPE_SIZE:
            self.assertLess(time.monotonic(), deadline, "the printer's buffer never filled")
            time.sleep(harness.POLL_SECONDS)

    def test_time_out_prompt_then_enter_resumes_without_losing_a_byte(self):
        run = self.run_
        run.wait_for_viewer()
        run.keys("F10")
        self.wait_until_full()
        wait_for_status_row(run, PRINTING, "the printing notice while the printer is busy")
        wait_for_status_row(run, PRINTER_NOT_READY, "the prompt after the time-out")
        received = self.drain()
        run.keys("Enter")
        self.wait_until_full()
        self.assertEqual(
            run.screen()[24].rstrip(), PRINTER_NOT_READY.rstrip(), "the prompt stays until the job ends"
        )
        deadline = time.monotonic() + harness.WAIT_SECONDS
        while len(received) < len(self.stream) and time.monotonic() < deadline:
            received += self.drain()
            time.sleep(0.001)
        wait_for_status_row(run, KEY_HELP, "the key help after the job")
        received += self.drain()
        self.assertEqual(received, self.stream)

    def test_esc_while_printing_stops_the_job_and_a_second_esc_leaves(self):
        run = self.run_
        run.wait_for_screen(harness.viewer_screen(self.lines, 0))
        run.keys("F10")
        self.wait_until_full()
        wait_for_status_row(run, PRINTING, "the printing notice")
        run.keys("Escape")
        # Read slowly, so that the job is still far from its end when the Esc
        # is taken.
        received = b""
        deadline = time.monotonic() + harness.WAIT_SECONDS
        while run.screen()[24] != KEY_HELP and time.monotonic() < deadline:
            received += self.drain(256)
            time.sleep(0.01)
        run.wait_for_screen(harness.viewer_screen(self.lines, 0), "the key help and the window as before")
        received += self.drain()
        self.assertTrue(self.stream.startswith(received), "what went out is the start of the job")
        self.assertGreaterEqual(len(received), PIPE_SIZE)
        self.assertLess(len(received), len(self.stream) // 2)
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
