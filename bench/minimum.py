#!/usr/bin/env python3
"""This screen's minimum: the smallest stream this script can build that turns
the terminal's screen before a key into the screen after it, from the
terminfo strings of the terminal type, with the cursor left where the reader
leaves it. Each stream is fed to the terminal emulator model
(tests/support/terminal_model.py) and must give exactly the screen after the
key (tests/support/terminal_looks.py), or the script stops: a minimum is never
reported that the model did not confirm.

What a stream may use: cursor moves (cup, hpa, vpa, relative moves, cr, home,
tabs, the line feed, and rewriting the cells in between), attribute changes
(sgr0, sgr, setaf, setab, op, bold, blink, rev, smul, rmul) with the current
attribute tracked, a scroll region (csr) set when first needed and kept, with
ind/ri or indn/rin, the line edits il/dl, the erases ech and el with the
background they fill in on a bce terminal, rep, and rows shifted sideways:
characters deleted (dch, dch1) at one end of a row's text and as many
inserted at the other (ich, ich1, or written in insert mode, smir/rmir,
moving in it where the entry has mir), all the deletes first and then all
the inserts, for the rows the shift spares cells in. The cells are written
rows in order from the top or from the cursor's row, and each row's from any
run of its changed cells round to the one before, as the reader may paint
them; a row move may be made in the current attribute with only its
background changed. The states before and after a key
chain: the minimum for a key starts where the minimum for the key before it
left the terminal (cursor, attribute, scroll region). Blanks are judged as the
replay walks judge them: by their background and underline only.

    /usr/bin/python3 bench/minimum.py --generator build/tests/expected_screens \\
        --term xterm-256color --text README.DAT --keys PgDn*5,Down*20
"""

import argparse
import bisect
import collections
import heapq
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
sys.dont_write_bytecode = True
import curses  # noqa: E402

from terminal_looks import (HostLooks, PC_COLUMNS, differences, shown_rows,  # noqa: E402
                            expected_cursor, visible, visible_cell)
from terminal_model import ModelStream, TerminalModel, capabilities, without_padding  # noqa: E402

Pen = collections.namedtuple("Pen", "fg bg bold underline blink reverse")
PLAIN = Pen(None, None, False, False, False, False)
# Rewriting cells between two changes stands in for a move over at most this many.
REWRITE_SPAN = 6
# Row moves tried for a key: the blocks that spare the most rows.
ROW_MOVE_CANDIDATES = 2
# Sideways shifts tried: by up to this many columns, keeping at least this
# many cells of a row.
SHIFT_COLUMNS = 8
SHIFT_KEPT = 6

_tparm_ready = False


def tparm(string, *args):
    global _tparm_ready
    if not _tparm_ready:
        curses.setupterm("dumb", os.open(os.devnull, os.O_RDWR))
        _tparm_ready = True
    return curses.tparm(string.encode("latin-1"), *args).decode("latin-1")


class Strings:
    """A terminal type's strings as the terminal gets them (padding acted on
    as tputs does at a pseudo-terminal's speed: no pad characters)."""

    def __init__(self, caps):
        self.caps = caps
        self._cache = {}

    def has(self, name):
        return isinstance(self.caps.get(name), str)

    def get(self, name, *args):
        key = (name, args)
        if key not in self._cache:
            value = self.caps.get(name)
            if not isinstance(value, str):
                self._cache[key] = None
            else:
                self._cache[key] = without_padding(tparm(value, *args) if args else value)
        return self._cache[key]


def cell_pen(cell):
    return Pen(cell.fg, cell.bg, cell.bold, cell.underscore, cell.blink, cell.reverse)


class Builder:
    """Builds and checks the minimal streams for one terminal type, in a chain."""

    def __init__(self, caps, looks, lines=25):
        self.s = Strings(caps)
        self.looks = looks
        self.bce = bool(caps.get("bce"))
        self.model = TerminalModel(PC_COLUMNS, lines, bce=self.bce)
        self.stream = ModelStream(self.model, utf8=True)
        self._pen_cache = {}
        self._move_cache = {}
        if not caps.get("msgr"):
            raise ValueError("moves with attributes set are not safe on this terminal type")

    # -- strings

    def pen_change(self, a, b):
        """The shortest string that turns attribute a into b."""
        key = (a, b)
        if key in self._pen_cache:
            return self._pen_cache[key]
        s = self.s
        options = []
        if a == b:
            options.append("")

        def colours(pen, base):
            out = ""
            if pen.fg != base.fg or pen.bg != base.bg:
                if (pen.fg is None and base.fg is not None) or (pen.bg is None and base.bg is not None):
                    if not s.has("op"):
                        return None
                    out += s.get("op")
                    base = base._replace(fg=None, bg=None)
                if pen.fg != base.fg:
                    if not s.has("setaf"):
                        return None
                    out += s.get("setaf", pen.fg)
                if pen.bg != base.bg:
                    if not s.has("setab"):
                        return None
                    out += s.get("setab", pen.bg)
            return out

        flags = [("bold", "bold"), ("blink", "blink"), ("reverse", "rev"), ("underline", "smul")]
        # From the normal attribute: sgr0, then each flag and the colours.
        if s.has("sgr0"):
            out = s.get("sgr0")
            ok = True
            for field, cap in flags:
                if getattr(b, field):
                    ok = ok and s.has(cap)
                    out += s.get(cap) or ""
            rest = colours(b, PLAIN)
            if ok and rest is not None:
                options.append(out + rest)
        # sgr sets every flag at once and leaves the colours normal.
        if s.has("sgr"):
            out = s.get("sgr", 0, int(b.underline), int(b.reverse), int(b.blink), 0, int(b.bold), 0, 0, 0)
            rest = colours(b, PLAIN)
            if rest is not None:
                options.append(out + rest)
        # From a: flags turned on, underline off, colours changed.
        if all(getattr(b, f) or not getattr(a, f) for f in ("bold", "blink", "reverse")):
            out, ok = "", True
            for field, cap in flags:
                if getattr(b, field) and not getattr(a, field):
                    ok = ok and s.has(cap)
                    out += s.get(cap) or ""
            if a.underline and not b.underline:
                ok = ok and s.has("rmul")
                out += s.get("rmul") or ""
            rest = colours(b, a)
            if ok and rest is not None:
                options.append(out + rest)
        if not options:
            raise ValueError("no way from %r to %r on this terminal type" % (a, b))
        self._pen_cache[key] = best = min(options, key=len)
        return best

    def _vertical(self, row, to, margins):
        """(string, clears the pending wrap) ways from row to row `to`."""
        s = self.s
        top, bottom = margins if margins else (0, self.model.lines - 1)
        out = []
        if to == row:
            return [("", False)]
        if s.has("vpa"):
            out.append((s.get("vpa", to), True))
        inside = top <= row <= bottom
        if to > row:
            n = to - row
            stops = inside and to > bottom  # CUD stops at the region's bottom
            if s.has("cud") and not stops:
                out.append((s.get("cud", n), True))
            if s.has("cud1"):
                one = s.get("cud1")
                if one == "\n":  # a line feed scrolls at the region's bottom
                    if not (row <= bottom < to):
                        out.append((one * n, True))
                elif not stops:
                    out.append((one * n, True))
        else:
            n = row - to
            stops = inside and to < top
            if s.has("cuu") and not stops:
                out.append((s.get("cuu", n), True))
            if s.has("cuu1"):
                one = s.get("cuu1")
                if one == "\x1bM":  # reverse index scrolls at the region's top
                    if not (to < top <= row):
                        out.append((one * n, True))
                elif not stops:
                    out.append((one * n, True))
        return out

    def _horizontal(self, column, pending, to):
        s = self.s
        out = []
        if column == to and not pending:
            return [""]
        if to == 0 and s.has("cr"):
            out.append(s.get("cr"))
        if s.has("hpa"):
            out.append(s.get("hpa", to))
        if s.has("cr") and to > 0:
            if s.has("cuf"):
                out.append(s.get("cr") + s.get("cuf", to))
            if s.has("cuf1") and to <= 8:
                out.append(s.get("cr") + s.get("cuf1") * to)
        if to > column and not pending:
            n = to - column
            if s.has("cuf"):
                out.append(s.get("cuf", n))
            if s.has("cuf1") and n <= 8:
                out.append(s.get("cuf1") * n)
            tabbed = self._tabs_forward(column, to)
            if tabbed is not None:
                out.append(tabbed)
        if s.has("cr") and to >= 8:
            tabbed = self._tabs_forward(0, to)
            if tabbed is not None:
                out.append(s.get("cr") + tabbed)
        if to < column and not pending and s.has("cbt") and self.caps_it():
            # Back to the stop at or after `to`, then left; or to the one
            # before it, then right.
            previous = (column - 1) // 8
            after = (to + 7) // 8
            if after <= previous:
                rest = after * 8 - to
                left = "" if rest == 0 else (s.get("cub1") * rest if s.has("cub1") and rest <= 8
                                             else s.get("cub", rest) if s.has("cub") else None)
                if left is not None:
                    out.append(s.get("cbt") * (previous - after + 1) + left)
            before = to // 8
            if before * 8 != to:
                right = self._tabs_forward(before * 8, to, tabs=False)
                if right is not None:
                    out.append(s.get("cbt") * (previous - before + 1) + right)
        if to < column or (pending and to < PC_COLUMNS - 1):
            n = (PC_COLUMNS - 1 if pending else column) - to
            if s.has("cub"):
                out.append(s.get("cub", n))
            if s.has("cub1") and n <= 8:
                out.append(s.get("cub1") * n)
        return out or [None]

    def _tabs_forward(self, column, to, tabs=True):
        """Tabs from `column` to the last stop at or before `to`, then right
        (by cuf1 or cuf); None where no tab is sent or the rest can't be."""
        s = self.s
        if tabs and not (s.has("ht") and self.caps_it()):
            return None
        sent, at = "", column
        while tabs and (at // 8 + 1) * 8 <= to and (at // 8 + 1) * 8 < PC_COLUMNS:
            at = (at // 8 + 1) * 8
            sent += s.get("ht")
        if tabs and not sent:
            return None
        rest = to - at
        if rest == 0:
            return sent
        if s.has("cuf1") and rest <= 2:
            return sent + s.get("cuf1") * rest
        return sent + s.get("cuf", rest) if s.has("cuf") else None

    def caps_it(self):
        return self.s.caps.get("it") == 8

    def move(self, row, column, pending, to_row, to_column, margins):
        """The cheapest string that takes the cursor from (row, column, pending
        wrap) to (to_row, to_column) with the scroll region `margins`."""
        key = (row, column, pending, to_row, to_column, margins)
        if key in self._move_cache:
            return self._move_cache[key]
        options = [self.s.get("cup", to_row, to_column)]
        if (to_row, to_column) == (0, 0) and self.s.has("home"):
            options.append(self.s.get("home"))
        for vertical, clears in self._vertical(row, to_row, margins):
            still_pending = pending and not clears
            for horizontal in self._horizontal(min(column, PC_COLUMNS - 1), still_pending, to_column):
                if horizontal is not None:
                    options.append(vertical + horizontal)
        self._move_cache[key] = best = min(options, key=len)
        return best

    # -- one screen

    def _targets(self, screen):
        lines = self.model.lines
        rows = shown_rows(lines)
        targets = []
        for terminal_row, pc_row in enumerate(rows):
            row = []
            for code, attribute in screen.cells[pc_row]:
                hidden, options = self.looks.looks(attribute)
                glyph = " " if hidden else self.looks.glyph(code)
                pens = [Pen(*look) for look in options]
                row.append((glyph, self.looks.expected(code, attribute), pens))
            targets.append(row)
        return targets

    def _erase_look(self, pen):
        if self.bce:
            return visible(" ", pen.fg, pen.bg, False, False, False, False)
        return visible(" ", None, None, False, False, False, False)

    def _cells(self, model, targets, final_cursor):
        """The cheapest stream of writes, erases and moves that makes every
        cell of `model` acceptable to `targets`, ending at final_cursor. The
        rows are visited from the top, or from the cursor's row round to the
        row above it; each row's cells from its first column or from any run
        of changed cells round to the column before it, as the reader paints
        a row's runs from the one the cursor is at or its look fits (the
        frame's left cells last, say)."""
        firsts = {0, model.cursor.y}
        texts = [self._cells_from(model, targets, final_cursor, row) for row in sorted(firsts)]
        return min(texts, key=lambda text: len(text.encode()))

    def _cells_from(self, model, targets, final_cursor, first_row):
        """_cells() with the rows visited from `first_row`. A position is a
        row's rank in that order, a lane (the column the row's visit starts
        at) and a step along the lane: lane k visits columns k..80 (80 is the
        pending wrap after the last column) and then 0..k-1; step 81 of a
        lane is its end, the cursor at column k."""
        s = self.s
        lines = model.lines
        width = PC_COLUMNS + 1
        steps = width + 1
        dirty_set = {(r, c) for r in range(lines) for c in range(PC_COLUMNS)
                     if visible_cell(model.cell(r, c)) not in targets[r][c][1]}
        order = [(first_row + rank) % lines for rank in range(lines)]
        lanes, lane_dirty = {}, {}
        for r in range(lines):
            cells = sorted(c for c in range(PC_COLUMNS) if (r, c) in dirty_set)
            if not cells:
                continue
            starts = [0] + [c for c in cells if c > 0 and c - 1 not in cells]
            lanes[r] = starts
            lane_dirty[r] = [sorted((c - k) % width for c in cells) for k in starts]
        ranks = [rank for rank, r in enumerate(order) if r in lanes]

        def encode(rank, lane, step):
            return (rank * steps + lane) * steps + step

        def decode(position):
            rest, step = divmod(position, steps)
            rank, lane = divmod(rest, steps)
            r = order[rank]
            k = lanes[r][lane]
            return rank, lane, step, r, k, (k + step) % width

        def row_starts(after_rank):
            """The first changed cell of each lane of the next row with any."""
            index = bisect.bisect_right(ranks, after_rank)
            if index == len(ranks):
                return []
            rank = ranks[index]
            r = order[rank]
            return [encode(rank, lane, lane_dirty[r][lane][0]) for lane in range(len(lanes[r]))]

        def successors(position):
            """Where the next changed cell may be: on in the lane, else each
            lane's first of the next row."""
            rank, lane, step, r, _, _ = decode(position)
            cells = lane_dirty[r][lane]
            index = bisect.bisect_left(cells, step)
            if index < len(cells):
                return [encode(rank, lane, cells[index])]
            return row_starts(rank)

        def same_lane(a, b):
            return a // steps == b // steps

        bottom_margin = (model.margins or (0, lines - 1))[1]
        start_pen = cell_pen(model.cursor.attrs)
        start = (model.cursor.y, model.cursor.x)
        final_row, final_column = final_cursor
        margins = model.margins

        def move_to(r, c, position):
            to_row, to_column = decode(position)[3], decode(position)[5]
            return self.move(r, min(c, PC_COLUMNS - 1), c >= PC_COLUMNS, to_row, to_column, margins)

        def finish_from(r, c):
            return self.move(r, min(c, PC_COLUMNS - 1), c >= PC_COLUMNS, final_row, final_column, margins)

        best = {}
        heap = []
        done = [None]
        serial = itertools.count()

        def relax(position, pen, cost, back):
            key = (position, pen)
            if key not in best or cost < best[key][0]:
                best[key] = (cost, back)
                heapq.heappush(heap, (position, cost, next(serial), pen))

        def finish(cost, back):
            if done[0] is None or cost < done[0][0]:
                done[0] = (cost, back)

        def after_erase(here, r, c, cost, text, pen, after):
            """On from an erase at (r, c), which leaves the cursor there."""
            if not after:
                tail = finish_from(r, c)
                finish(cost + len(text) + len(tail), (here, text + tail))
            for following in after:
                step = move_to(r, c, following)
                relax(following, pen, cost + len(text) + len(step), (here, text + step))

        firsts = row_starts(-1)
        if not firsts:
            return finish_from(*start)
        r0, c0 = start
        for first in firsts:
            relax(first, start_pen, len(move_to(r0, c0, first)), (None, move_to(r0, c0, first)))
        while heap:
            position, cost, _, pen = heapq.heappop(heap)
            if best[(position, pen)][0] != cost:
                continue
            rank, lane, step, r, k, c = decode(position)
            here = (position, pen)
            after = successors(position)
            if not after:
                text = finish_from(r, c)
                finish(cost + len(text), (here, text))
                continue
            if c == PC_COLUMNS and step < width:  # after the last column, the wrap pending
                for following in after:
                    relax(following, pen, cost + len(move_to(r, c, following)), (here, move_to(r, c, following)))
                # Writing on wraps to the next row's first column.
                next_row = r + 1
                if (s.caps.get("am") and next_row < lines and r != bottom_margin and k == 0
                        and rank + 1 < lines and order[rank + 1] == next_row and next_row in lanes
                        and lane_dirty[next_row][0][0] < 1 + REWRITE_SPAN and not same_lane(after[0], position)):
                    glyph = targets[next_row][0][0]
                    for q in self._writers(pen, targets[next_row][0]):
                        text = self.pen_change(pen, q) + glyph
                        relax(encode(rank + 1, 0, 1), q, cost + len(text.encode()), (here, text))
                continue
            is_dirty = step < width and (r, c) in dirty_set
            near = same_lane(after[0], position) and after[0] < position + REWRITE_SPAN
            if not is_dirty:
                for following in after:
                    move = move_to(r, c, following)
                    relax(following, pen, cost + len(move), (here, move))
                # Or to the tab stop before the next changed cell, the cells
                # from there written again.
                _, _, to_step, _, _, to_column = decode(after[0])
                stop = to_column // 8 * 8
                stop_step = (stop - k) % width
                if (s.has("ht") and self.caps_it() and same_lane(after[0], position)
                        and step < stop_step < to_step):
                    at_stop = position - step + stop_step
                    move = move_to(r, c, at_stop)
                    relax(at_stop, pen, cost + len(move), (here, move))
            if step >= width:
                continue  # the lane's end: no cell here
            if is_dirty or near:
                glyph = targets[r][c][0]
                for q in self._writers(pen, targets[r][c]):
                    text = self.pen_change(pen, q) + glyph
                    relax(position + 1, q, cost + len(text.encode()), (here, text))
            if not is_dirty:
                continue
            # Erases and repeats from a changed cell, over none of the lane's
            # cells visited before it.
            left = k - c if c < k else PC_COLUMNS - c
            for q in self._erasers(pen, targets[r][c]):
                erase = self._erase_look(q)
                run = 0
                while run < left and erase in targets[r][c + run][1]:
                    run += 1
                if run == 0:
                    continue
                change = self.pen_change(pen, q)
                if s.has("el") and c + run == PC_COLUMNS:
                    after_erase(here, r, c, cost, change + s.get("el"), q,
                                successors(position + PC_COLUMNS - c))
                if s.has("ech"):
                    last = max(d for d in range(c, c + run) if (r, d) in dirty_set)
                    for count in {run, last - c + 1}:
                        after_erase(here, r, c, cost, change + s.get("ech", count), q,
                                    successors(position + count))
            # Only ASCII is repeated, as the reader repeats it: a terminal
            # multiplexer that takes rep repeats no character of several bytes.
            if s.has("rep") and targets[r][c][0] < "\x80":
                glyph = targets[r][c][0]
                for q in self._writers(pen, targets[r][c]):
                    run = 0
                    while (run < left and targets[r][c + run][0] == glyph
                           and visible(glyph, *q) in targets[r][c + run][1]):
                        run += 1
                    if run < 3:
                        continue
                    tail = s.get("rep", ord("x"), run)[1:]  # the glyph, then CSI n b
                    text = self.pen_change(pen, q) + glyph + tail
                    relax(position + run, q, cost + len(text.encode()), (here, text))
        cost, back = done[0]
        pieces = []
        while back is not None:
            node, text = back
            pieces.append(text)
            back = best[node][1] if node is not None else None
        return "".join(reversed(pieces))

    def _writers(self, pen, target):
        glyph, accepted, pens = target
        out = [pen] if visible(glyph, *pen) in accepted else []
        # A blank also in the current pen with only the background changed,
        # as the reader writes it.
        if glyph == " ":
            out += [q for q in sorted({pen._replace(bg=p.bg) for p in pens}, key=str)
                    if q != pen and visible(glyph, *q) in accepted]
        return out + [p for p in pens if p != pen and p not in out]

    def _erasers(self, pen, target):
        _, accepted, pens = target
        out = [pen] if self._erase_look(pen) in accepted and not (pen.reverse or pen.underline) else []
        return out + [p for p in pens if p != pen and not (p.reverse or p.underline)]

    # -- row moves

    def _row_moves(self, model, targets):
        """Blocks of rows the terminal shows that the next screen shows a few
        rows higher or lower: (top, bottom, count), rows top..bottom of the
        region moving `count` rows up (down when negative)."""
        lines = model.lines
        now = [[visible_cell(model.cell(r, c)) for c in range(PC_COLUMNS)] for r in range(lines)]

        def same(row, source):
            return all(now[source][c] in targets[row][c][1] for c in range(PC_COLUMNS))

        changed = [not same(r, r) for r in range(lines)]
        found = []
        for count in list(range(1, lines)) + list(range(-1, -lines, -1)):
            row = max(0, -count)
            last = min(lines - 1, lines - 1 - count)
            while row <= last:
                if not (changed[row] and same(row, row + count)):
                    row += 1
                    continue
                first = row
                while row <= last and same(row, row + count):
                    row += 1
                gain = sum(changed[first:row])
                if count > 0:
                    block = (first, row - 1 + count, count)
                else:
                    block = (first + count, row - 1, count)
                found.append((gain, block))
        found.sort(key=lambda item: -item[0])
        blocks = [block for gain, block in found[:ROW_MOVE_CANDIDATES] if gain >= 2]
        # The same moves in the scroll region kept from an earlier key, which
        # costs no region to set (the reader keeps the window's).
        if model.margins is not None:
            top, bottom = model.margins
            blocks += [(top, bottom, count) for _, _, count in blocks
                       if (top, bottom, count) not in blocks and abs(count) <= bottom - top]
        return blocks

    def _move_prefixes(self, model, block, targets):
        """Ways to make a row move: (string,) for each."""
        s = self.s
        top, bottom, count = block
        pen = cell_pen(model.cursor.attrs)
        at = (model.cursor.y, model.cursor.x)
        opened = range(bottom - count + 1, bottom + 1) if count > 0 else range(top, top - count)
        pens = {pen}
        for r in opened:
            for c in (2, 40):
                pens.update(targets[r][c][2])
        # An erase fills with the background alone: the current pen with the
        # opened rows' background is a change of one colour, as the reader
        # makes it.
        if not pen.reverse:
            pens.update({pen._replace(bg=q.bg) for q in list(pens)})
        prefixes = []
        n = abs(count)
        for q in pens:
            change = self.pen_change(pen, q)
            # A scroll region kept from an earlier key, or set now.
            if s.has("csr"):
                region = "" if model.margins == (top, bottom) else s.get("csr", top, bottom)
                cursor = (0, 0) if region else at
                edge = bottom if count > 0 else top
                one, counted = ("ind", "indn") if count > 0 else ("ri", "rin")
                ways = []
                if s.has(one):
                    ways.append(s.get(one) * n)
                if s.has(counted):
                    ways.append(s.get(counted, n))
                # To the edge row's first column, or to the column the cursor
                # is in, which the scroll leaves it in.
                columns = {0} | ({cursor[1]} if cursor[1] < PC_COLUMNS else set())
                for column in columns if ways else ():
                    where = self.move(cursor[0], min(cursor[1], PC_COLUMNS - 1),
                                      cursor[1] >= PC_COLUMNS and not region, edge, column, (top, bottom))
                    prefixes.append(region + change + where + min(ways, key=len))
                # Or lines deleted (inserted) at the region's top: the rows
                # below move up (down) inside it alike.
                edit = self._counted("dl1", "dl", n) if count > 0 else self._counted("il1", "il", n)
                for column in columns if edit else ():
                    where = self.move(cursor[0], min(cursor[1], PC_COLUMNS - 1),
                                      cursor[1] >= PC_COLUMNS and not region, top, column, (top, bottom))
                    prefixes.append(region + change + where + edit)
            # Line edits: delete at one end of the block and insert at the other.
            delete = [s.get("dl1") * n] if s.has("dl1") else []
            insert = [s.get("il1") * n] if s.has("il1") else []
            if s.has("dl"):
                delete.append(s.get("dl", n))
            if s.has("il"):
                insert.append(s.get("il", n))
            if delete and insert and model.margins is None:
                first, second = (top, bottom - n + 1) if count > 0 else (bottom - n + 1, top)
                edits = (min(delete, key=len), min(insert, key=len))
                go = self.move(at[0], min(at[1], PC_COLUMNS - 1), at[1] >= PC_COLUMNS, first, 0, None)
                then = self.move(first, 0, False, second, 0, None)
                prefixes.append(change + go + edits[0] + then + edits[1])
        return prefixes

    # -- sideways shifts

    def _row_shift(self, now, targets, r):
        """(row, count, delete column or None, insert column or None, cells
        kept, cells that differ) for a row whose text moved sideways, or None."""
        row, wanted = now[r], targets[r]
        changed = [c for c in range(PC_COLUMNS) if row[c] not in wanted[c][1]]
        if len(changed) < SHIFT_KEPT:
            return None
        first = changed[0]
        kept, count, end = 0, 0, 0
        for n in range(1, SHIFT_COLUMNS + 1):
            at = first
            while at + n < PC_COLUMNS and row[at + n] in wanted[at][1]:
                at += 1
            if at - first > kept:
                kept, count, end = at - first, n, at - 1
            at = first + n
            while at < PC_COLUMNS and row[at - n] in wanted[at][1]:
                at += 1
            if at - first - n > kept:
                kept, count, end = at - first - n, -n, at - 1
        if kept < SHIFT_KEPT:
            return None
        n = abs(count)
        if count > 0:
            source = end + n
            delete_at, insert_at = first, (end + 1 if source < PC_COLUMNS - 1 else None)
        else:
            insert_at, delete_at = first, (end + 1 - n if end < PC_COLUMNS - 1 else None)
        return (r, n, delete_at, insert_at, kept, len(changed))

    def _counted(self, one, counted, n):
        s = self.s
        ways = []
        if s.has(one):
            ways.append(s.get(one) * n)
        if s.has(counted):
            ways.append(s.get(counted, n))
        return min(ways, key=len) if ways else None

    def _shift_prefixes(self, model, targets):
        """Ways to shift the rows whose text moved sideways: deletes, then
        inserts in insert mode or by ich (the cells they open drawn after)."""
        s = self.s
        lines = model.lines
        now = [[visible_cell(model.cell(r, c)) for c in range(PC_COLUMNS)] for r in range(lines)]
        edits = [e for e in (self._row_shift(now, targets, r) for r in range(lines)) if e]
        if not edits or not (s.has("dch") or s.has("dch1")):
            return []
        # Every row with a shift, and those where it keeps more than it costs.
        choices = [edits, [e for e in edits if e[4] > 10]]
        ways = []
        if s.has("smir") and s.has("rmir") and not s.caps.get("ip"):
            ways.append("mode")
        if s.has("ich") or s.has("ich1"):
            ways.append("ich")
        prefixes = []
        for rows in choices:
            if not rows:
                continue
            for way in ways:
                prefixes.append(self._shift(model, targets, rows, way))
        return prefixes

    def _shift(self, model, targets, rows, way):
        s = self.s
        margins = model.margins
        r, c = model.cursor.y, model.cursor.x
        pen = cell_pen(model.cursor.attrs)
        out = ""

        def go(to_row, to_column):
            nonlocal r, c, out
            out += self.move(r, min(c, PC_COLUMNS - 1), c >= PC_COLUMNS, to_row, to_column, margins)
            r, c = to_row, to_column

        for row, n, delete_at, insert_at, _, _ in rows:
            if delete_at is not None:
                go(row, delete_at)
                out += self._counted("dch1", "dch", n)
        inserting = False
        for row, n, delete_at, insert_at, _, _ in rows:
            if insert_at is None:
                continue
            if way == "ich":
                go(row, insert_at)
                out += self._counted("ich1", "ich", n)
                continue
            if inserting and not s.caps.get("mir"):
                out += s.get("rmir")
                inserting = False
            go(row, insert_at)
            if not inserting:
                out += s.get("smir")
                inserting = True
            for column in range(insert_at, insert_at + n):
                glyph = targets[row][column][0]
                q = self._writers(pen, targets[row][column])[0]
                out += self.pen_change(pen, q) + glyph
                pen = q
                c += 1
        if inserting:
            out += s.get("rmir")
        return out

    def transition(self, screen):
        """The minimal stream to `screen` from what the model shows; it is fed
        to the model, which must then show `screen`."""
        targets = self._targets(screen)
        cursor = expected_cursor(screen, self.model.lines)
        if cursor is None:
            raise ValueError("a hidden cursor is not handled here")
        visibility = ""
        if self.model.cursor.hidden:
            visibility = self.s.get("cnorm") or ""
        best = visibility + self._cells(self.model, targets, cursor)
        prefixes = [p for block in self._row_moves(self.model, targets)
                    for p in self._move_prefixes(self.model, block, targets)]
        prefixes += self._shift_prefixes(self.model, targets)
        for prefix in prefixes:
            trial = self.model.clone()
            ModelStream(trial, utf8=True).feed(prefix.encode())
            text = visibility + prefix + self._cells(trial, targets, cursor)
            if len(text.encode()) < len(best.encode()):
                best = text
        self.stream.feed(best.encode())
        problems = differences(self.model, screen, self.looks)
        if problems:
            raise AssertionError("the minimal stream %r does not give the screen:\n%s" % (
                best, "\n".join(problems)))
        return best.encode()


def chain(term, looks, screens):
    """The minimal stream for each screen after the first (the first painted
    on a cleared screen, not counted): a list of byte strings."""
    builder = Builder(capabilities(term), looks)
    builder.stream.feed(((builder.s.get("clear") or "") + (builder.s.get("sgr0") or "")).encode())
    builder.transition(screens[0])
    return [builder.transition(screen) for screen in screens[1:]]


def main():
    from expected_screens import expected_screens  # noqa: E402
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--text", required=True)
    parser.add_argument("--keys", default="PgDn*5,Down*20,Up*10,PgUp*3")
    parser.add_argument("--dump", action="store_true", help="print each key's stream")
    args = parser.parse_args()
    keys = []
    for item in args.keys.split(","):
        name, _, count = item.partition("*")
        keys += [name] * int(count or 1)
    with open(args.text, "rb") as source:
        text = source.read()
    caps = capabilities(args.term)
    looks = HostLooks(caps, None)
    looks.glyphs, screens = expected_screens(args.generator, text, keys + ["Esc"], monochrome=looks.monochrome)
    streams = chain(args.term, looks, screens[:-1])
    totals = collections.OrderedDict()
    for key, data in zip(keys, streams):
        totals.setdefault(key, []).append(len(data))
        if args.dump:
            print("%s %d: %r" % (key, len(data), data))
    for key, sizes in totals.items():
        print("%-6s x%3d: %7.1f bytes/key (min %d, max %d)" % (key, len(sizes), sum(sizes) / len(sizes),
                                                             min(sizes), max(sizes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
