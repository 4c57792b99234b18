"""The viewer in a real terminal: paging and scrolling with real key
sequences, every terminal's forms of the keys, a lone Esc, and terminals of
other sizes."""

import os
import time
import unittest

import harness
from harness import ReaderRun

ESC = b"\x1b"


def fixture_lines():
    """50 lines, most longer than the window; one holds code page 437 bytes above
    7Fh, a tab and control bytes, one ends in CR LF."""
    lines = harness.numbered_lines(50)
    lines[1] = b"Line 002 \x80\x81\xe1\xf8\xfb \xb0\xb1\xb2\xdb \xc9\xcd\xbb tab\there \x01\x1a dropped\n"
    lines[2] = lines[2].replace(b"\n", b"\r\n")
    return lines


class PagingAndScrolling(unittest.TestCase):
    def test_keys_move_through_the_text_and_sideways(self):
        lines = fixture_lines()
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)})
        # (keys, top line index, startColumn, skipCount) after the keys.
        steps = [
            ((), 0, 4, 1),
            (("NPage",), 19, 4, 1),
            (("NPage",), 31, 4, 1),  # the last full page, overlapping the one before
            (("NPage",), 31, 4, 1),
            (("Down",), 31, 4, 1),
            (("Up",), 30, 4, 1),
            (("PPage",), 11, 4, 1),
            (("PPage",), 0, 4, 1),
            (("PPage", "Up"), 0, 4, 1),
            (("Down",), 1, 4, 1),
            (("Down",), 2, 4, 1),
            (("End",), 31, 4, 1),
            (("End",), 31, 4, 1),
            (("Home",), 0, 4, 1),
            (("Right", "Right", "Right"), 0, 4, 4),
            (("NPage",), 19, 4, 4),  # the shift stays across page moves
            (("Left", "Left", "Left"), 19, 4, 1),
            (("Left", "Left"), 19, 6, 1),
            (("Up",), 18, 6, 1),  # and across line moves
            (("Right", "Right"), 18, 4, 1),
            # Keys outside the command table change nothing.
            (("x", "Enter", "Tab", "Space", "F1", "BSpace", "Down"), 19, 4, 1),
        ]
        for keys, top, start_column, skip_count in steps:
            with self.subTest(keys=keys):
                if keys:
                    run.keys(*keys)
                expected = harness.viewer_screen(lines, top, start_column, skip_count)
                run.wait_for_screen(expected, "top %d after %s" % (top, keys))
        last = harness.viewer_screen(lines, 19)
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        run.wait_for_screen(harness.shifted_up(last, "EXIT=0"), "the viewer one row higher")


# What each key form must do, from the first page with no shift: (name, what is
# sent, top line index, skipCount) after it. Names are tmux's key names; bytes
# are sent raw.
KEY_FORMS = [
    ("PgDn", "NPage", 19, 1),
    ("PgUp", "PPage", 0, 1),
    ("ESC [ 6 ~", b"[6~", 19, 1),
    ("ESC [ 5 ~", b"[5~", 0, 1),
    ("rxvt Shift-PgDn ESC [ 6 $", b"[6$", 19, 1),
    ("rxvt Shift-PgUp ESC [ 5 $", b"[5$", 0, 1),
    ("xterm Shift-PgDn ESC [ 6 ; 2 ~", b"[6;2~", 19, 1),
    ("xterm Shift-PgUp ESC [ 5 ; 2 ~", b"[5;2~", 0, 1),
    ("Down", "Down", 1, 1),
    ("ESC [ B", b"[B", 2, 1),
    ("application mode Down ESC O B", b"OB", 3, 1),
    ("xterm Shift-Down ESC [ 1 ; 2 B", b"[1;2B", 4, 1),
    ("rxvt Shift-Down ESC [ b", b"[b", 5, 1),
    ("Up", "Up", 4, 1),
    ("ESC [ A", b"[A", 3, 1),
    ("application mode Up ESC O A", b"OA", 2, 1),
    ("xterm Shift-Up ESC [ 1 ; 2 A", b"[1;2A", 1, 1),
    ("xterm Ctrl-Up ESC [ 1 ; 5 A, another scan code on a PC", b"[1;5A", 1, 1),
    ("Down after Ctrl-Up", "Down", 2, 1),
    ("End", "End", 31, 1),
    ("Home", "Home", 0, 1),
    ("xterm End ESC [ F", b"[F", 31, 1),
    ("xterm Home ESC [ H", b"[H", 0, 1),
    ("application mode End ESC O F", b"OF", 31, 1),
    ("application mode Home ESC O H", b"OH", 0, 1),
    ("Linux console End ESC [ 4 ~", b"[4~", 31, 1),
    ("Linux console Home ESC [ 1 ~", b"[1~", 0, 1),
    ("rxvt End ESC [ 8 ~", b"[8~", 31, 1),
    ("rxvt Home ESC [ 7 ~", b"[7~", 0, 1),
    ("Right", "Right", 0, 2),
    ("ESC [ C", b"[C", 0, 3),
    ("application mode Right ESC O C", b"OC", 0, 4),
    ("Left", "Left", 0, 3),
    ("ESC [ D", b"[D", 0, 2),
    ("application mode Left ESC O D", b"OD", 0, 1),
    ("keypad Enter ESC O M, not a command", b"OM", 0, 1),
]

# The print keys, with the printer a file: (name, what is sent, True for the
# whole text or False for the page).
PRINT_FORMS = [
    ("F9", "F9", False),
    ("F9 ESC [ 20 ~", b"[20~", False),
    ("F10", "F10", True),
    ("F10 ESC [ 21 ~", b"[21~", True),
]


class KeysUnderEachTerminal(unittest.TestCase):
    TERMS = ["xterm-256color", "screen-256color", "linux"]

    def send(self, run, form):
        if isinstance(form, bytes):
            run.raw(ESC + form)
        else:
            run.keys(form)

    def test_every_form_of_every_key_and_a_lone_esc(self):
        lines = harness.numbered_lines(50)
        text = b"".join(lines)
        runs = {
            term: ReaderRun(
                self, files={"README.DAT": text}, term=term, env={"READER_PRINTER": "../printer.out"}
            )
            for term in self.TERMS
        }
        for term, run in runs.items():
            run.wait_for_viewer()
            with self.subTest(term=term, check="colours"):
                run.wait_for_screen(harness.viewer_screen(lines, 0))
                self.assertEqual(harness.colour_mismatches(run.styled(), harness.VIEWER_COLOUR_CELLS), [])
            for name, form, top, skip_count in KEY_FORMS:
                with self.subTest(term=term, key=name):
                    self.send(run, form)
                    run.wait_for_screen(harness.viewer_screen(lines, top, 4, skip_count), name)
            printed = b""
            for name, form, whole in PRINT_FORMS:
                with self.subTest(term=term, key=name):
                    self.send(run, form)
                    printed += harness.printer_stream(text if whole else b"".join(lines[:19]))
                    self.assertEqual(harness.wait_for_length("%s/printer.out" % run.root, len(printed)), printed)
                    run.wait_for_screen(harness.viewer_screen(lines, 0))
            with self.subTest(term=term, key="lone Esc"):
                started = time.monotonic()
                run.keys("Escape")
                self.assertEqual(run.wait_exit(), 0)
                self.assertLess(time.monotonic() - started, 1.0, "a lone Esc must leave at once")


class AltWithSpecialKeys(unittest.TestCase):
    def test_esc_before_a_whole_key_sequence_is_that_key_with_alt_and_does_nothing(self):
        """urxvt sends Alt+Down as ESC before Down's own sequence: a key the
        reader does not use, never Esc (which would end it) and then the key."""
        lines = harness.numbered_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)},
                        env={"READER_PRINTER": "../printer.out"})
        run.wait_for_viewer()
        for sequence in (b"[B", b"[6~", b"[20~", b"[21~", b"OB"):
            with self.subTest(sequence=sequence):
                run.raw(ESC + ESC + sequence)
                time.sleep(0.2)
                self.assertFalse(os.path.exists("%s/exit.status" % run.root), "the reader left")
                run.wait_for_screen(harness.viewer_screen(lines, 0))
        self.assertFalse(os.path.exists("%s/printer.out" % run.root), "nothing printed")
        run.keys("NPage")
        run.wait_for_screen(harness.viewer_screen(lines, 19))
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)


class LoneEsc(unittest.TestCase):
    def test_escdelay_sets_how_long_a_lone_esc_waits(self):
        lines = harness.numbered_lines(30)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, env={"ESCDELAY": "800"})
        run.wait_for_viewer()
        # 200 ms apart, past the usual 50 ms but within the delay: still PgDn.
        run.raw(b"\x1b")
        time.sleep(0.2)
        run.raw(b"[6~")
        run.wait_for_screen(harness.viewer_screen(lines, 11))
        started = time.monotonic()
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        self.assertGreaterEqual(time.monotonic() - started, 0.75)


    def test_escdelay_0_gives_an_instant_esc_and_every_key_still_works(self):
        # tmux writes each key's sequence at once: read whole, it is that key
        # however short the delay; only the Esc left alone at the end waits it.
        lines = harness.numbered_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, env={"ESCDELAY": "0"})
        run.wait_for_viewer()
        for key, top in (("NPage", 19), ("Down", 20), ("End", 31), ("Up", 30), ("Home", 0)):
            run.keys(key)
            run.wait_for_screen(harness.viewer_screen(lines, top), "the page after " + key)
        run.raw(b"\x1bOB\x1b[6~")  # Down and PgDn in one write
        run.wait_for_screen(harness.viewer_screen(lines, 20), "Down and PgDn sent together")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)

class NonUtf8Locale(unittest.TestCase):
    def test_the_c_locale_gets_ascii_and_line_drawing_never_raw_bytes(self):
        lines = fixture_lines()[:25]
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, env={"LC_ALL": "C"})
        run.wait_for(lambda rows: rows[24].startswith("  ^v><-Scroll  HOME-Go top"), "the key help in ASCII")
        rows = run.screen()
        not_ascii = [r for r, row in enumerate(rows) if any(not " " <= ch <= "~" for ch in row)]
        self.assertEqual(not_ascii, [], "only ASCII")
        self.assertTrue(rows[3].startswith("x   Line 001 "), rows[3])
        self.assertTrue(rows[4].startswith("x   Line 002 ") and "tabhere" in rows[4], rows[4])
        # The frame in the terminal's line-drawing set (shifted out with SO).
        styled = run.tmux("capture-pane", "-p", "-e", "-t", "reader").split("\n")
        frame = styled[1].rstrip()
        self.assertTrue(frame.startswith("\x0elqqq") and frame.endswith("qqk"), repr(frame[:20]))
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)


class TerminalSizes(unittest.TestCase):
    def test_24_rows_show_the_screen_without_row_22(self):
        lines = harness.numbered_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, height=24)
        viewer = harness.viewer_screen(lines, 0)
        run.wait_for_screen(viewer[:22] + viewer[23:])
        self.assertFalse(run.cursor()[2], "the cursor parked on row 22 is hidden")
        run.keys("NPage")
        viewer = harness.viewer_screen(lines, 19)
        run.wait_for_screen(viewer[:22] + viewer[23:])
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)
        # After the shutdown the screen moved up one row and the terminal
        # scrolled once more: the key help stays whole above the prompt.
        run.wait_for_screen(harness.exit_rows(harness.shifted_up(viewer, "EXIT=0"), 24))
        self.assertEqual(run.cursor()[:2], (23, len("EXIT=0")))

    def test_a_small_terminal_shows_a_notice_and_a_resize_redraws(self):
        lines = harness.numbered_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, width=60, height=20)

        def notice_shown(rows):
            text = " ".join("".join(rows).split())
            return "80 columns and 24 rows" in text and "60 by 20" in text

        run.wait_for(notice_shown, "the notice of the size needed")
        # Typed while the notice shows, acted on by the viewer as a PC keeps
        # keys typed ahead.
        run.keys("NPage")
        run.resize(80, 25)
        viewer = harness.viewer_screen(lines, 19)
        run.wait_for_screen(viewer, "the viewer redrawn at 80x25")
        run.resize(80, 24)
        run.wait_for_screen(viewer[:22] + viewer[23:], "the viewer at 80x24")
        run.resize(100, 30)
        run.wait_for_screen(viewer + [""] * 5, "the viewer in the top-left corner of 100x30")
        run.resize(70, 22)
        run.wait_for(lambda rows: "70 by 22" in " ".join("".join(rows).split()), "the notice again at 70x22")
        run.keys("Down")
        run.resize(80, 25)
        run.wait_for_screen(harness.viewer_screen(lines, 20), "the viewer back at 80x25")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)

    def test_resizes_in_quick_succession_while_waiting_end_in_the_last_size(self):
        # Each resize's signal lands wherever the wait for a key is: before
        # its read, during it or just after. No key follows, so the screen
        # must follow the last size on its own.
        lines = harness.numbered_lines(50)
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)})
        viewer = harness.viewer_screen(lines, 0)
        run.wait_for_screen(viewer)
        for size in [(60, 20), (80, 25)] * 20:
            run.resize(*size)
        run.wait_for_screen(viewer, "the viewer redrawn at 80x25, no key pressed")
        run.resize(80, 24)
        run.wait_for_screen(viewer[:22] + viewer[23:], "the viewer at 80x24")
        run.keys("Escape")
        self.assertEqual(run.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
