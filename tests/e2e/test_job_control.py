"""The reader under an interactive shell's job control, typed as a user types
it: Ctrl-Z, bg, fg, kill -CONT, a start with &, the stop signals sent from
outside and a resize while it is stopped. Whenever it stops the terminal is
the shell's again (its stty settings, no keypad mode, the normal screen); in
the background it never draws, but stops for its terminal; back in the
foreground it takes its modes again, reads the size again and repaints, and
every key works."""

import os
import signal
import unittest

import harness
from harness import ShellRun


def lines_and_files():
    # Lines that fit the window, so that the FILE is shown as it stands (a
    # wider one would be laid out for the window first).
    lines = harness.numbered_lines(60, width=70)
    return lines, {"long.txt": b"".join(lines)}


def assert_shells_terminal(test, run):
    """The terminal as the shell had it: its modes and screen."""
    test.assertEqual(run.modes(), harness.RESTORED_MODES)
    run.type("stty -g > ../stty.tmp && mv ../stty.tmp ../stty.now")
    test.assertEqual(run.wait_for_file("stty.now"), run.read("stty.before"), "stty -g")
    os.remove(os.path.join(run.root, "stty.now"))


def leave(test, run):
    run.keys("Escape")
    test.assertEqual(run.finish(), 0)
    test.assertEqual(run.read("stty.after"), run.read("stty.before"), "stty -g after the end")
    test.assertEqual(run.modes(), harness.RESTORED_MODES)


def wait_stopped(run):
    """Until the shell has the terminal again: its screen back, and the job
    reported stopped (what is typed from then on goes to the shell)."""
    run.wait_for(lambda rows: run.modes()["alternate_on"] == "0" and any("Stopped" in row for row in rows),
                 "the shell's screen and the job reported stopped")


class WaysBack(unittest.TestCase):
    def test_every_key_works_after_bg_and_fg_kill_cont_and_a_start_with_and(self):
        lines, files = lines_and_files()
        # How the reader goes into the background, each followed by fg.
        ways = {
            "Ctrl-Z, bg": ("C-z", "bg"),
            "Ctrl-Z, kill -CONT %1": ("C-z", "kill -CONT %1"),
            "started with &": (None, None),
            "Ctrl-Z, bg, TERM=xterm-256color": ("C-z", "bg"),
            "Ctrl-Z, kill -CONT %1, TERM=screen": ("C-z", "kill -CONT %1"),
        }
        runs = {name: ShellRun(self, files=files, term=name.partition("TERM=")[2] or harness.DEFAULT_TERM)
                for name in ways}
        for name, (stop, background) in ways.items():
            run = runs[name]
            if stop is None:
                run.type("reader long.txt &")
                continue
            run.type("reader long.txt")
            run.wait_for_viewer()
            run.keys("Down")
            run.wait_for_screen(harness.viewer_screen(lines, 1), "Down")
            run.keys(stop)
        for name, (stop, background) in ways.items():
            with self.subTest(name):
                run = runs[name]
                if stop is not None:
                    wait_stopped(run)
                    assert_shells_terminal(self, run)
                    run.type(background)
                # Continued in the background it stops for its terminal, and
                # meanwhile draws nothing over the shell.
                run.job_state("Stopped (tty output)")
                self.assertFalse(any("Mavrolin" in row for row in run.screen()), "drawn in the background")
                assert_shells_terminal(self, run)
                run.type("fg")
                top = 0 if stop is None else 1
                if stop is None:
                    run.wait_for_viewer()
                run.wait_for_screen(harness.viewer_screen(lines, top), "the viewer repainted after fg")
                for key, top in (("Down", top + 1), ("NPage", top + 20), ("End", 41), ("Home", 0)):
                    run.keys(key)
                    run.wait_for_screen(harness.viewer_screen(lines, top), "the page after " + key)
                leave(self, run)


class ResizeWhileStopped(unittest.TestCase):
    def test_the_size_is_read_again_at_fg(self):
        lines, files = lines_and_files()
        run = ShellRun(self, files=files)
        run.type("reader long.txt")
        run.wait_for_viewer()
        run.keys("NPage")
        viewer = harness.viewer_screen(lines, 19)
        run.wait_for_screen(viewer, "the second page")
        # 24 rows: the screen without its blank row 22.
        run.keys("C-z")
        wait_stopped(run)
        run.resize(80, 24)
        run.type("fg")
        run.wait_for_screen(viewer[:22] + viewer[23:], "the 24-row layout after fg")
        # Smaller than the screen: the notice of the size needed, then the
        # screen again once the terminal is large enough.
        run.keys("C-z")
        wait_stopped(run)
        run.resize(60, 20)
        run.type("fg")

        def notice_shown(rows):
            text = " ".join("".join(rows).split())
            return "80 columns and 24 rows" in text and "60 by 20" in text

        run.wait_for(notice_shown, "the notice of the size needed")
        run.resize(80, 25)
        run.wait_for_screen(viewer, "the viewer at 80x25")
        run.keys("Down")
        run.wait_for_screen(harness.viewer_screen(lines, 20), "Down")
        leave(self, run)


class StopSignals(unittest.TestCase):
    def test_ttou_and_ttin_restore_the_terminal_before_the_stop(self):
        lines, files = lines_and_files()
        run = ShellRun(self, files=files)
        run.type("reader long.txt")
        run.wait_for_viewer()
        top = 0
        for number, state in ((signal.SIGTTOU, "Stopped (tty output)"),
                              (signal.SIGTTIN, "Stopped (tty input)"),
                              (signal.SIGTSTP, "Stopped")):
            with self.subTest(signal.Signals(number).name):
                os.kill(run.reader_pid(), number)
                wait_stopped(run)
                run.job_state(state)
                assert_shells_terminal(self, run)
                run.type("fg")
                run.wait_for_screen(harness.viewer_screen(lines, top), "the viewer repainted after fg")
                top += 1
                run.keys("Down")
                run.wait_for_screen(harness.viewer_screen(lines, top), "Down after fg")
        leave(self, run)


if __name__ == "__main__":
    unittest.main()
