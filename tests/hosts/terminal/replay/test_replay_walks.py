"""Random key walks replayed through a terminal emulator model: the real
reader runs in a pseudo-terminal, every byte it writes goes through the model
of the terminal type (tests/support/terminal_model.py), and after every key
the model's screen (glyphs, colours and attributes as the host maps them, the
cursor) must be the emulated screen the core shows for the same text and keys
against the test fake, and after Esc the shutdown's screen with the terminal
left as found. Any difference is a fault. Walks are seeded: a failure names
the seed and the key, shows the rows that differ and the bytes of the key's
response; REPLAY_SEED=<seed> and REPLAY_KEYS=<count> rerun one walk."""

import os
import random
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from expected_screens import config_block, expected_screens  # noqa: E402
from terminal_looks import HostLooks, differences, exit_differences, left_as_found  # noqa: E402
from replay_session import ReplaySession  # noqa: E402

# Keys and how often a walk presses them: line moves most, since they are
# where a display moves rows; "a" is a key the viewer does nothing for.
KEY_WEIGHTS = {"Down": 6, "Up": 5, "PgDn": 3, "PgUp": 2, "Right": 3, "Left": 2, "Home": 1,
               "End": 1, "a": 1}
STEPS = int(os.environ.get("REPLAY_KEYS", "70"))
FIRST_SCREEN_SECONDS = 15.0  # the banner and its settle delay come first
KEY_SECONDS = 5.0


def walk_text(rng, short=False):
    """A text of rows that differ and rows that look alike, empty rows, rows
    past the window's width, and every byte value but the line ends; a short
    one fits in the window."""
    count = 12 if short else rng.choice([45, 70, 160])
    ending = rng.choice([b"\n", b"\r\n"])
    words = [b"alpha", b"beta", b"gamma", b"delta", b"omega", b"reader", b"frame"]
    lines = []
    for number in range(count):
        roll = rng.random()
        if roll < 0.15:
            body = b""
        elif roll < 0.25:
            body = b"=" * 30  # rows alike tempt a wrong row move
        elif roll < 0.45:
            body = bytes(rng.choice([b for b in range(256) if b not in (0x0A, 0x0D)])
                         for _ in range(rng.randint(1, 120)))
        else:
            body = b"%03d " % number
            while len(body) < rng.randint(10, 160):
                body += rng.choice(words) + b" "
        lines.append(body + ending)
    return b"".join(lines)


def walk_keys(rng, steps):
    names = list(KEY_WEIGHTS)
    return rng.choices(names, weights=[KEY_WEIGHTS[n] for n in names], k=steps) + ["Esc"]


def escaped(data, limit=1500):
    text = repr(bytes(data))[2:-1]
    return text if len(text) <= limit else text[:limit] + "..."


class Walks(unittest.TestCase):
    """Each test method walks under one terminal type and setting."""

    def walk(self, term, seed, lines=25, env=None, utf8=True, short=False):
        seed = int(os.environ.get("REPLAY_SEED", seed))
        reader = os.environ["READER_BINARY"]
        generator = os.environ["EXPECTED_SCREENS"]
        rng = random.Random(seed)
        text = walk_text(rng, short)
        keys = walk_keys(rng, STEPS)
        where = "TERM=%s, %d rows%s%s, seed %d" % (
            term, lines, "".join(", %s=%s" % item for item in (env or {}).items()),
            "" if utf8 else ", LC_ALL=C", seed)
        with tempfile.TemporaryDirectory(prefix="reader-replay-") as folder:
            with open(os.path.join(folder, "README.DAT"), "wb") as out:
                out.write(text)
            session = ReplaySession(reader, folder, term, lines, env=env, utf8=utf8)
            self.addCleanup(session.close)
            looks = HostLooks(session.caps, None, utf8=utf8,
                              monochrome_requested=bool((env or {}).get("NO_COLOR")))
            glyphs, screens = expected_screens(generator, text, keys, block=config_block(reader),
                                               monochrome=looks.monochrome)
            looks.glyphs = glyphs
            self.assertEqual(len(screens), len(keys) + 1, "one screen per key read and the last")
            model = session.model

            def check(screen, what, start):
                agrees = lambda: not differences(model, screen, looks)  # noqa: E731
                ok = session.settle(agrees, FIRST_SCREEN_SECONDS if start == 0 else KEY_SECONDS)
                if not ok:
                    self.fail("%s: %s differs:\n%s\nbytes since the key: %s" % (
                        where, what, "\n".join(differences(model, screen, looks)),
                        escaped(session.log[start:])))

            check(screens[0], "the first viewer screen", 0)
            bells = model.bells
            for index, key in enumerate(keys[:-1]):
                start = session.press(key)
                screen = screens[index + 1]
                check(screen, "after key %d (%s)" % (index, key), start)
                rung = model.bells - bells
                wanted = screen.beeps - screens[index].beeps
                self.assertEqual(rung, wanted, "%s: after key %d (%s) %d beeps, expected %d" % (
                    where, index, key, rung, wanted))
                bells = model.bells
            start = session.press("Esc")
            status = session.wait_exit()
            self.assertEqual(status, 0, "%s: the reader's exit status after Esc" % where)
            problems = exit_differences(model, screens[-1], looks) + left_as_found(model, looks)
            self.assertEqual(problems, [], "%s: after the shutdown:\n%s\nbytes since Esc: %s" % (
                where, "\n".join(problems), escaped(session.log[start:])))

    def walks(self, term, seed, env=None, utf8=True, heights=(25, 24)):
        for offset, lines in enumerate(heights):
            with self.subTest(term=term, lines=lines):
                self.walk(term, seed + offset, lines=lines, env=env, utf8=utf8)


class XtermColours(Walks):
    def test_xterm_256color(self):
        self.walks("xterm-256color", 100)

    def test_a_text_shorter_than_the_window(self):
        self.walk("xterm-256color", 150, short=True)


class XtermPlain(Walks):
    def test_xterm(self):
        self.walks("xterm", 200)


class LinuxConsole(Walks):
    def test_linux(self):
        self.walks("linux", 300)


class Screen(Walks):
    def test_screen(self):
        self.walks("screen", 400)


class Vt100(Walks):
    def test_vt100(self):
        self.walks("vt100", 500)


class Vt220(Walks):
    def test_vt220(self):
        self.walks("vt220", 600)


class NoColor(Walks):
    def test_no_color_under_colour_terminals(self):
        self.walks("xterm-256color", 700, env={"NO_COLOR": "1"})
        self.walks("linux", 710, env={"NO_COLOR": "1"}, heights=(25,))


class NonUtf8(Walks):
    """The line-drawing set instead of UTF-8 glyphs, in the C locale."""

    def test_line_drawing_set(self):
        for seed, term in enumerate(("xterm-256color", "vt100", "linux", "screen"), start=800):
            self.walks(term, seed, utf8=False, heights=(25,))


if __name__ == "__main__":
    unittest.main()
