"""The ways out of the reader under every terminal type: the exit row (the last
screen stands, the shell's prompt on the row below it, on 24 rows after one
more scroll), no padding marks ("$<..>") ever shown, and every signal whose
default action ends the process leaving the terminal as it was and reaching
the shell as that signal."""

import os
import signal
import unittest

import harness
from harness import ReaderRun

TERMS = ["xterm-256color", "xterm", "vt100", "vt220", "xterm-mono", "linux", "screen",
         "screen-256color", "tmux-256color", "rxvt-unicode"]


def padding_shown(rows):
    return [row for row, text in enumerate(rows) if "$<" in text]


class ExitRowUnderEveryTerminal(unittest.TestCase):
    """After Esc the shell (the harness's printf, as an echo would) writes at
    the start of the row below the last screen: on 25 rows row 24 under the
    whole key-help row; on 24 rows the last row, the terminal having scrolled
    once more so that the key-help row stays whole above it."""

    def test_the_prompt_starts_below_the_key_help_row(self):
        for height in (25, 24):
            self.check_height(height)

    def check_height(self, height):
        lines = harness.numbered_lines(40)
        files = {"README.DAT": b"".join(lines)}
        runs = {term: ReaderRun(self, files=files, term=term, height=height) for term in TERMS}
        viewer = harness.viewer_screen(lines, 19)
        for term, run in runs.items():
            with self.subTest(term=term, height=height):
                run.wait_for(lambda rows: rows[height - 1] == harness.KEY_HELP.ljust(80),
                             "the viewer's key help")
                self.assertEqual(padding_shown(run.screen()), [], "padding shown as text")
                run.keys("NPage")
                shown = viewer if height == 25 else viewer[:22] + viewer[23:]
                run.wait_for_screen(shown, "the second page")
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                expected = harness.exit_rows(harness.shifted_up(viewer, "EXIT=0"), height)
                rows = run.wait_for_screen(expected, "the last screen with the prompt below it")
                self.assertEqual(run.cursor()[:2], (height - 1, len("EXIT=0")))
                self.assertEqual(padding_shown(rows), [])
                self.assertEqual(run.read("stty.after"), run.read("stty.before"))
                self.assertEqual(run.modes(), harness.RESTORED_MODES)


class KeypadTransmitMode(unittest.TestCase):
    """While the reader runs the keys' application forms are on (the entry's
    smkx: st sends Shift+Home and Shift+End as keys only then), off while it
    is suspended and after it ends (rmkx); the signals' table checks the same
    for every ending signal."""

    TERMS = ["tmux-256color", "xterm-256color", "st-256color", "screen-256color"]
    ON = {"keypad_cursor_flag": "1", "keypad_flag": "1"}
    OFF = {"keypad_cursor_flag": "0", "keypad_flag": "0"}

    def keypad(self, run):
        return dict(zip(self.ON, run.pane(*self.ON)))

    def test_on_while_the_reader_runs_and_off_on_every_way_out(self):
        lines = harness.numbered_lines(50)
        files = {"README.DAT": b"".join(lines)}
        runs = {term: ReaderRun(self, files=files, term=term, job_control=True)
                for term in self.TERMS}
        for term, run in runs.items():
            with self.subTest(term=term):
                run.wait_for_viewer()
                run.wait_for(lambda rows: self.keypad(run) == self.ON, "the keypad mode on")
                run.raw(b"\x1b[1;2F")  # Shift+End as st then sends it
                run.wait_for_screen(harness.viewer_screen(lines, 31), "Shift+End")
                run.raw(b"\x1b[1;2H")
                run.wait_for_screen(harness.viewer_screen(lines, 0), "Shift+Home")
                run.keys("C-z")
                run.wait_for_file("stty.stopped")
                self.assertEqual(self.keypad(run), self.OFF, "suspended")
                open(os.path.join(run.root, "resume"), "w").close()
                run.wait_for_screen(harness.viewer_screen(lines, 0), "the page repainted after fg")
                self.assertEqual(self.keypad(run), self.ON, "after fg")
                run.keys("Down")
                run.wait_for_screen(harness.viewer_screen(lines, 1), "Down, as ESC O B")
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(run.modes(), harness.RESTORED_MODES)


# Signals whose default action ends the process, by request or by a limit, and
# those of a fault (the default action dumps a core: ulimit -c 0 keeps it out).
# SIGPIPE among them: the reader lets go only the one the kernel sends for its
# own write to a print command that has gone.
ENDING = ["SIGTERM", "SIGHUP", "SIGINT", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGALRM",
          "SIGXCPU", "SIGPROF", "SIGVTALRM", "SIGIO", "SIGSYS", "SIGTRAP", "SIGPWR", "SIGSTKFLT",
          "SIGPIPE"]
FAULTS = ["SIGSEGV", "SIGABRT", "SIGBUS", "SIGFPE", "SIGILL"]


class SignalTable(unittest.TestCase):
    def test_every_ending_signal_restores_the_terminal_and_reaches_the_shell(self):
        numbers = [(name, getattr(signal, name)) for name in ENDING + FAULTS if hasattr(signal, name)]
        numbers.append(("SIGRTMIN+3", signal.SIGRTMIN + 3))
        lines = harness.numbered_lines(40)
        files = {"README.DAT": b"".join(lines)}
        runs = {name: ReaderRun(self, files=files, shell_setup="ulimit -c 0") for name, _ in numbers}
        for name, number in numbers:
            runs[name].wait_for_viewer()
            os.kill(runs[name].reader_pid(), number)
        for name, number in numbers:
            with self.subTest(name):
                run = runs[name]
                self.assertEqual(run.wait_exit(), 128 + number)
                self.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty -g")
                self.assertEqual(run.modes(), harness.RESTORED_MODES)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        # As under nohup: the shell ignores the signals before it starts the reader.
        lines = harness.numbered_lines(40)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)},
                        shell_setup="trap '' USR1 ALRM HUP")
        run.wait_for_viewer()
        for number in (signal.SIGUSR1, signal.SIGALRM, signal.SIGHUP):
            os.kill(run.reader_pid(), number)
        run.keys("NPage")
        run.wait_for_screen(harness.viewer_screen(lines, 19), "the viewer still there")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.read("stty.after"), run.read("stty.before"))


if __name__ == "__main__":
    unittest.main()
