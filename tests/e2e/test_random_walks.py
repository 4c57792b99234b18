"""Random key walks in tmux under several terminal types: after every key the
whole screen, characters and every cell's colours, must be what a model of the
viewer says, whatever the terminal's own way of moving rows."""
import random
import unittest

import harness
from harness import ReaderRun

KEYS = ["NPage", "PPage", "Down", "Up", "Right", "Left", "Home", "End"]

def model(lines, state, key):
    n = len(lines); t, start, skip = state
    if key == "NPage":
        if t + 19 < n:
            t = t + 19
            if t + 19 > n: t = max(0, n - 19)
    elif key == "PPage":
        t = max(0, t - 19)
    elif key == "Down":
        if t + 19 < n: t += 1
    elif key == "Up":
        if t > 0: t -= 1
    elif key == "Home":
        t = 0
    elif key == "End":
        t = max(0, n - 19)
    elif key == "Right":
        if start != 4: start -= 1
        elif skip < 77: skip += 1
    elif key == "Left":
        if start < 76:
            if skip > 1: skip -= 1
            else: start += 1
    return (t, start, skip)

def expected_attribute(r, c):
    if r == 0:
        return 0x4F if 30 <= c <= 48 else 0x1F
    if r in (1, 23):
        return 0x1F
    if 2 <= r <= 22:
        return 0x1F if c in (0, 1, 78, 79) else 0x0A
    return None

def looks(styled, height):
    out = []
    for r, row in enumerate(styled):
        pr = r if height == 25 or r < 22 else r + 1
        cells = []
        for c, (ch, l) in enumerate(row):
            fg, bg = l.pc_colours()
            if l.reverse: fg, bg = bg, fg
            want = expected_attribute(pr, c)
            if want is None:
                cells.append((ch == " ", fg if ch != " " else None, bg))
            else:
                cells.append("ok" if (bg == (want >> 4) and (ch == " " or fg == want & 15)) else ("bad", ch, fg, bg, hex(want)))
        out.append(cells)
    return out

class Walk(unittest.TestCase):
    def walk(self, term, seed, steps=60, width=80, height=25, env=None):
        rng = random.Random(seed)
        lines = []
        for i in range(120):
            roll = rng.random()
            if roll < 0.2:
                body = b""
            elif roll < 0.3:
                body = b"=" * 20  # rows that look alike tempt a wrong row move
            else:
                body = (b"L%03d " % i) + bytes(rng.choice(b"abcdefgh ") for _ in range(rng.randint(0, 110)))
            lines.append(body + b"\n")
        run = ReaderRun(self, files={"README.DAT": b"".join(lines)}, term=term, width=width, height=height, env=env)
        state = (0, 4, 1)
        expected = harness.viewer_screen(lines, 0)
        if height == 24:
            expected = expected[:22] + expected[23:]
        run.wait_for_screen(expected, "first page")
        reference = looks(run.styled(), height)
        coloured = term != "vt100" and not env
        for step in range(steps):
            key = rng.choice(KEYS)
            run.keys(key)
            state = model(lines, state, key)
            expected = harness.viewer_screen(lines, *state)
            if height == 24:
                expected = expected[:22] + expected[23:]
            run.wait_for_screen(expected, "step %d %s state %s" % (step, key, state))
            if coloured:
                now = looks(run.styled(), height)
                bad = [(r, c, reference[r][c], now[r][c]) for r in range(height) for c in range(width)
                       if reference[r][c] != now[r][c]]
                self.assertEqual(bad[:5], [], "colours differ after step %d %s (%s)" % (step, key, term))


class WalksUnderColourTerminals(Walk):
    def test_walks(self):
        for seed, term in enumerate(("xterm-256color", "tmux-256color", "screen-256color", "linux")):
            with self.subTest(term=term):
                self.walk(term, seed)


class WalksUnderPlainTerminals(Walk):
    def test_walks(self):
        for seed, term in enumerate(("screen", "xterm", "xterm-color", "vt100"), start=10):
            with self.subTest(term=term):
                self.walk(term, seed)


class WalksInMonochromeAndOn24Rows(Walk):
    def test_walks(self):
        self.walk("xterm-256color", 20, env={"NO_COLOR": "1"})
        self.walk("tmux-256color", 21, height=24)


if __name__ == "__main__":
    unittest.main()
