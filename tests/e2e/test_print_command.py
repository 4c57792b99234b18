"""READER_PRINTER='|command': each print job handed to a command run by
/bin/sh -c on its standard input. It gets exactly the bytes a file printer
gets; one that exits at once, never reads or floods output leaves the reader
responsive, with the not-ready prompt where no byte was taken, its output off
the screen, and no process of it left behind."""

import os
import signal
import time
import unittest

import harness
from harness import KEY_HELP, PRINTER_NOT_READY, ReaderRun


def cr_lf_lines(count):
    return [line.replace(b"\n", b"\r\n") for line in harness.numbered_lines(count, width=60)]


def wait_for_status_row(run, text, what):
    return run.wait_for(lambda rows: rows[24].rstrip() == text.rstrip(), what)


def processes_with(marker):
    """Pids of processes whose command line holds `marker`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                if marker.encode() in cmdline.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


def leave(test, run, page):
    run.keys("Escape")
    test.assertEqual(run.wait_exit(), 0)
    run.wait_for_screen(harness.shifted_up(page, "EXIT=0"), "the viewer one row higher")
    test.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
    test.assertEqual(run.modes(), harness.RESTORED_MODES)
    test.assertEqual(run.stderr(), "", "nothing of the command on the reader's stderr")


class PrintCommand(unittest.TestCase):
    def test_a_command_and_a_file_printer_get_the_same_bytes_with_keys_pressed_during_the_job(self):
        lines = cr_lf_lines(400)
        lines[4] = b"Line 005 tab\there \x0c form feed \x80\x81\xdb\xf8 high, NUL \x00\r\n"
        text = b"".join(lines)
        page = harness.viewer_screen(lines, 0)
        printers = {"command": "|cat > ../command.out", "file": "../file.out"}
        runs = {name: ReaderRun(self, files={"README.DAT": text}, env={"READER_PRINTER": printer})
                for name, printer in printers.items()}
        # Keys typed with F10 wait in the input and are taken, one before each
        # byte, by the job: none of them moves the window.
        during = ["Enter", "a", "Down", "NPage", "F9", "End", "Right"] * 20
        for run in runs.values():
            run.wait_for_screen(page)
            run.keys("F10", *during)
        stream = harness.printer_stream(text)
        received = {}
        for name, run in runs.items():
            with self.subTest(name):
                wait_for_status_row(run, KEY_HELP, "the key help after the job")
                run.wait_for_screen(page, "the window as it was")
                received[name] = harness.wait_for_length(os.path.join(run.root, name + ".out"),
                                                         len(stream))
        self.assertEqual(received["file"], stream)
        self.assertEqual(received["command"], received["file"])
        for run in runs.values():
            leave(self, run, page)

    def test_commands_that_take_no_byte_bring_the_prompt_and_leave_nothing_behind(self):
        lines = cr_lf_lines(40)
        page = harness.viewer_screen(lines, 0)
        # (name, command, the marker its processes carry, if any)
        cases = [
            ("exits at once", "|exit 3", None),
            ("can't be found", "|no-such-print-command-anywhere", None),
            ("never reads", "|exec sleep 987.654", "987.654"),
            ("floods output and never reads", "|exec yes reader-e2e-flood", "reader-e2e-flood"),
        ]
        runs = [ReaderRun(self, files={"README.DAT": b"".join(lines)},
                          env={"READER_PRINTER": command}, count_bells=True)
                for _, command, _ in cases]
        for run in runs:
            run.wait_for_screen(page)
            run.keys("F9")
        for (name, _, marker), run in zip(cases, runs):
            with self.subTest(name):
                prompt = page[:24] + [PRINTER_NOT_READY]
                run.wait_for_screen(prompt, "the prompt, the screen otherwise untouched")
                run.wait_for(lambda rows: run.bells() == 1, "the prompt's beep")
                run.keys("Enter")
                run.wait_for(lambda rows: run.bells() == 2, "the beep of the retry")
                run.wait_for_screen(prompt, "the prompt again")
                run.keys("Escape")
                run.wait_for_screen(page, "the key help back and the window as it was")
                if marker:
                    deadline = time.monotonic() + harness.WAIT_SECONDS
                    while processes_with(marker) and time.monotonic() < deadline:
                        time.sleep(harness.POLL_SECONDS)
                    self.assertEqual(processes_with(marker), [], "the job given up stops it")
                leave(self, run, page)

    def test_a_command_that_floods_output_while_it_reads_prints_everything_off_screen(self):
        lines = cr_lf_lines(300)
        text = b"".join(lines)
        page = harness.viewer_screen(lines, 0)
        command = "|tee ../tee.out; seq 1 200000; seq 1 200000 >&2"
        run = ReaderRun(self, files={"README.DAT": text}, env={"READER_PRINTER": command})
        run.wait_for_screen(page)
        run.keys("F10")
        stream = harness.printer_stream(text)
        self.assertEqual(harness.wait_for_length(os.path.join(run.root, "tee.out"), len(stream)),
                         stream)
        wait_for_status_row(run, KEY_HELP, "the key help after the job")
        run.wait_for_screen(page, "nothing of the command's output on the screen")
        leave(self, run, page)

    def test_a_command_that_ignores_sigterm_does_not_outlive_its_job(self):
        """F10 to a command that never reads and ignores SIGTERM, the prompt,
        Esc, Esc: neither the shell nor what it runs is left."""
        lines = cr_lf_lines(40)
        page = harness.viewer_screen(lines, 0)
        marker = "300.25"
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)},
                        env={"READER_PRINTER": "|trap '' TERM; sleep %s" % marker})
        run.wait_for_screen(page)
        run.keys("F10")
        run.wait_for_screen(page[:24] + [PRINTER_NOT_READY], "the prompt after the time-out")
        self.assertNotEqual(processes_with(marker), [])
        run.keys("Escape")
        run.wait_for_screen(page, "the key help back")
        leave(self, run, page)
        deadline = time.monotonic() + 1.0
        while processes_with(marker) and time.monotonic() < deadline:
            time.sleep(harness.POLL_SECONDS)
        self.assertEqual(processes_with(marker), [], "the command left running")

    def test_a_signal_in_the_middle_of_a_job_leaves_no_command_behind(self):
        """A signal that ends the reader while a command that ignores SIGTERM
        holds the job: the terminal back, the signal's exit status, and the
        command stopped, whether it came during the time-out or at the prompt."""
        lines = cr_lf_lines(40)
        page = harness.viewer_screen(lines, 0)
        cases = [
            ("SIGTERM during the time-out", signal.SIGTERM, False, "301.5"),
            ("SIGINT at the prompt", signal.SIGINT, True, "302.5"),
            ("SIGHUP at the prompt", signal.SIGHUP, True, "303.5"),
        ]
        runs = [ReaderRun(self, files={"README.DAT": b"".join(lines)},
                          env={"READER_PRINTER": "|trap '' TERM INT HUP; sleep %s" % marker})
                for _, _, _, marker in cases]
        for run in runs:
            run.wait_for_screen(page)
            run.keys("F10")
        for (name, number, at_prompt, marker), run in zip(cases, runs):
            with self.subTest(name):
                if at_prompt:
                    run.wait_for_screen(page[:24] + [PRINTER_NOT_READY], "the prompt")
                else:
                    run.wait_for(lambda rows: rows[24].startswith(harness.PRINTING), "printing")
                self.assertNotEqual(processes_with(marker), [])
                os.kill(run.reader_pid(), number)
                self.assertEqual(run.wait_exit(), 128 + number)
                self.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
                self.assertEqual(run.modes(), harness.RESTORED_MODES)
                deadline = time.monotonic() + 1.0
                while processes_with(marker) and time.monotonic() < deadline:
                    time.sleep(harness.POLL_SECONDS)
                self.assertEqual(processes_with(marker), [], "the command left running")

    def test_a_command_that_fails_after_taking_its_job_is_told_after_the_exit(self):
        lines = cr_lf_lines(40)
        page = harness.viewer_screen(lines, 0)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)},
                        env={"READER_PRINTER": "|cat >/dev/null; exit 1"})
        run.wait_for_screen(page)
        run.keys("F9")
        wait_for_status_row(run, KEY_HELP, "the key help after the job")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        taken = len(harness.printer_stream(b"".join(lines[:19])))
        self.assertEqual(run.stderr(), "reader: print job 1 failed: its command exited with "
                         "status 1 after taking {:,} bytes\n".format(taken))
        self.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
        self.assertEqual(run.modes(), harness.RESTORED_MODES)

    def test_the_exit_waits_a_little_for_a_command_still_at_work_and_names_it(self):
        """At the exit the reader waits up to the time-out for a command that
        has its whole job; a SIGTERM in that wait ends it as SIGTERM does."""
        lines = cr_lf_lines(40)
        page = harness.viewer_screen(lines, 0)
        marker = "7.125"
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)},
                        env={"READER_PRINTER": "|cat >/dev/null; sleep %s" % marker})
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in processes_with(marker)])
        run.wait_for_screen(page)
        run.keys("F9")
        wait_for_status_row(run, KEY_HELP, "the key help after the job")
        pid = run.reader_pid()
        run.keys("Escape")
        run.wait_for_screen(harness.shifted_up(page, ""), "the last screen, the reader waiting")
        time.sleep(0.5)
        self.assertFalse(os.path.exists(os.path.join(run.root, "exit.status")), "it waits")
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(run.wait_exit(), 143)
        # The shell's own "Terminated" may follow the reader's line.
        self.assertEqual(run.stderr().splitlines()[0], "reader: print job 1 is still with its "
                         "command, which goes on after the reader")
        self.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty settings")
        self.assertEqual(run.modes(), harness.RESTORED_MODES)


if __name__ == "__main__":
    unittest.main()
