"""A terminal emulator model that bytes written for a terminal type are
replayed through: pyte's screen (Debian's python3-pyte, 0.8), with the
standard sequences that the entries of our terminal types use and pyte 0.8
lacks or gets wrong put right here, each named below. A sequence the model
does not know is recorded in `unmodelled`, never silently dropped, so a
comparison can refuse to vouch for a screen it could not follow.

What pyte 0.8 lacks or gets wrong, and what this model does instead:
- SGR 5/25 (blink) are ignored by pyte: kept here as a cell flag.
- SGR 90-97/100-107 (the bright colours of setaf/setab 8-15) become the
  normal colour plus bold in pyte, so a later 3x keeps a bold that the
  terminal does not show: here they are colours 8-15 and leave bold alone.
- Back-colour erase: pyte erases with every attribute of the cursor (reverse
  and underline too), and line inserts, deletes and scrolls open default rows.
  A terminal with bce fills every cleared cell (erases, inserted and deleted
  lines, scrolls, inserted and deleted characters) with the current colours
  and no other attribute; one without bce with the default colours. ED in
  pyte also skips cells never written.
- DL in pyte leaves a row unchanged when the row that should move into it was
  never written; IL, DL and scrolls are done here on whole rows.
- Cursor up and down and IND/RI in pyte clamp to the scroll region even when
  the cursor is outside it (moving it into the region); outside the region
  they are bounded by the screen, as on xterm.
- DECSTBM with a missing bottom keeps pyte's old bottom; it means the last row.
- NEL (ESC E) is a line feed without carriage return in pyte; it is both.
- Missing: SU/SD (CSI S, CSI T: indn, rin), REP (CSI b: rep), CBT (CSI Z:
  cbt), CHT (CSI I), HPA (CSI `), the alternate screen (?1049, ?1047, ?47,
  and ?1048 cursor save), and BEL is not counted.
- The second character set (G1) starts as DEC line drawing in pyte; a VT100
  or xterm starts with ASCII there, so a program must designate it (enacs).
- DECRC in pyte also brings back the cursor's visibility; it does not on xterm.
- A pending wrap (after the last column) is cleared by cursor moves and erases
  and they act on the last column, as on xterm; pyte erases nothing there.
"""

import collections
import copy
import json
import subprocess
import sys
import unicodedata

import pyte
from pyte import modes as mo
from pyte.screens import StaticDefaultDict

# Sequences that change nothing on the screen, accepted without a model.
HARMLESS_PRIVATE_MODES = {
    1,  # cursor keys send application sequences (keypad transmit)
    12,  # cursor blinking
    1000, 1002, 1003, 1004, 1005, 1006, 1015,  # mouse and focus reports
    2004,  # bracketed paste
}
HARMLESS_ANSI_MODES = {
    34,  # screen's cursor visibility (its cnorm): the cursor stays shown
}


# Private modes as pyte keeps them (shifted), when pyte sets them itself.
_PYTE_OWN_MODES = {mo.DECCOLM, mo.DECSCNM, mo.DECOM, mo.DECAWM, mo.DECTCEM}


class Cell(collections.namedtuple(
        "Cell", "data fg bg bold italics underscore strikethrough reverse blink")):
    """pyte's Char with blink. Colours are None for the terminal's own
    (default) colour, else a colour number (0-7 normal, 8-15 bright, 16-255)."""
    __slots__ = ()

    def __new__(cls, data=" ", fg=None, bg=None, bold=False, italics=False, underscore=False,
                strikethrough=False, reverse=False, blink=False):
        return super().__new__(cls, data, fg, bg, bold, italics, underscore, strikethrough,
                               reverse, blink)


class TerminalModel(pyte.Screen):
    """One terminal of `columns` x `lines`. `bce`: whether the terminal type
    erases in the current background colour."""

    def __init__(self, columns, lines, bce):
        self.bce = bce
        self.bells = 0
        self.unmodelled = []
        self.alternate = False
        self._other_buffer = None
        self._last_graphic = None
        self.replies = []
        super().__init__(columns, lines)

    # -- cells

    @property
    def default_char(self):
        return Cell(reverse=mo.DECSCNM in getattr(self, "mode", ()))

    def erase_cell(self):
        if self.bce:
            return Cell(fg=self.cursor.attrs.fg, bg=self.cursor.attrs.bg)
        return Cell()

    def blank_line(self):
        return StaticDefaultDict(self.erase_cell())

    def cell(self, row, column):
        return self.buffer[row][column]

    def clone(self):
        """A copy whose changes leave this model as it is: to try a stream."""
        other = TerminalModel.__new__(TerminalModel)
        other.__dict__.update(self.__dict__)
        other.buffer = self._copy_buffer(self.buffer, other)
        if self._other_buffer is not None:
            other._other_buffer = self._copy_buffer(self._other_buffer, other)
        other.cursor = copy.copy(self.cursor)
        other.mode = set(self.mode)
        other.tabstops = set(self.tabstops)
        other.savepoints = list(self.savepoints)
        other.unmodelled = list(self.unmodelled)
        other.replies = []
        other.dirty = set()
        return other

    @staticmethod
    def _copy_buffer(buffer, owner):
        copied = collections.defaultdict(lambda: StaticDefaultDict(owner.default_char))
        for y, line in buffer.items():
            row = StaticDefaultDict(line.default)
            row.update(line)
            copied[y] = row
        return copied

    def note(self, what):
        if what not in self.unmodelled:
            self.unmodelled.append(what)

    def __getattr__(self, name):
        # The stream's handlers for sequences without a model (see ModelStream).
        if name.startswith("unmodelled_"):
            kind, _, final = name[len("unmodelled_"):].partition("_")

            def record(*params, **flags):
                prefix = "?" if flags.get("private") else ""
                shown = ";".join(str(p) for p in params)
                if kind == "csi":
                    self.note("CSI %s%s %s" % (prefix, shown, chr(int(final))))
                else:
                    self.note("ESC %s" % chr(int(final)))
            return record
        raise AttributeError(name)

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char
        self.g1_charset = pyte.charsets.LAT1_MAP

    # -- text

    def draw(self, data):
        for character in data:
            if unicodedata.category(character) == "Cc":
                self.note("a raw control character %02Xh" % ord(character))
        if data:
            self._last_graphic = data[-1]
        super().draw(data)

    def repeat_last(self, count=None):
        if self._last_graphic is not None:
            self.draw(self._last_graphic * (count or 1))

    def bell(self, *args):
        self.bells += 1

    def visual_bell(self):
        self.bells += 1

    def _leave_pending_wrap(self):
        if self.cursor.x >= self.columns:
            self.cursor.x = self.columns - 1

    # -- attributes

    def select_graphic_rendition(self, *attrs, **flags):
        if flags.get("private"):
            self.note("CSI ?%s m" % ";".join(map(str, attrs)))
            return
        values = list(attrs) or [0]
        look = self.cursor.attrs._asdict()
        index = 0
        while index < len(values):
            value = values[index]
            if value == 0:
                look.update(Cell()._asdict())
            elif value == 1:
                look["bold"] = True
            elif value == 4:
                look["underscore"] = True
            elif value == 5:
                look["blink"] = True
            elif value == 7:
                look["reverse"] = True
            elif value == 10:
                pass  # the Linux console's primary font: what is drawn already
            elif value == 22:
                look["bold"] = False
            elif value == 24:
                look["underscore"] = False
            elif value == 25:
                look["blink"] = False
            elif value == 27:
                look["reverse"] = False
            elif 30 <= value <= 37:
                look["fg"] = value - 30
            elif value == 39:
                look["fg"] = None
            elif 40 <= value <= 47:
                look["bg"] = value - 40
            elif value == 49:
                look["bg"] = None
            elif 90 <= value <= 97:
                look["fg"] = value - 90 + 8
            elif 100 <= value <= 107:
                look["bg"] = value - 100 + 8
            elif value in (38, 48) and index + 2 < len(values) and values[index + 1] == 5:
                look["fg" if value == 38 else "bg"] = values[index + 2]
                index += 2
            else:
                self.note("SGR %d" % value)
            index += 1
        look["data"] = " "
        self.cursor.attrs = Cell(**look)

    # -- erasing

    def erase_characters(self, count=None):
        self._leave_pending_wrap()
        line = self.buffer[self.cursor.y]
        for x in range(self.cursor.x, min(self.cursor.x + (count or 1), self.columns)):
            line[x] = self.erase_cell()
        self.dirty.add(self.cursor.y)

    def erase_in_line(self, how=0, private=False):
        self._leave_pending_wrap()
        spans = {0: range(self.cursor.x, self.columns), 1: range(self.cursor.x + 1),
                 2: range(self.columns)}
        if how not in spans:
            self.note("CSI %d K" % how)
            return
        line = self.buffer[self.cursor.y]
        for x in spans[how]:
            line[x] = self.erase_cell()
        self.dirty.add(self.cursor.y)

    def erase_in_display(self, how=0, private=False):
        self._leave_pending_wrap()
        if how == 0:
            rows = range(self.cursor.y + 1, self.lines)
        elif how == 1:
            rows = range(self.cursor.y)
        elif how in (2, 3):
            rows = range(self.lines)
        else:
            self.note("CSI %d J" % how)
            return
        for y in rows:
            self.buffer[y] = self.blank_line()
        self.dirty.update(rows)
        if how in (0, 1):
            self.erase_in_line(how)

    # -- lines

    def _region(self):
        return self.margins or pyte.screens.Margins(0, self.lines - 1)

    def _move_rows(self, top, bottom, count):
        """Rows top..bottom move `count` rows up (down when negative); the
        rows they leave are cleared."""
        rows = [self.buffer[y] for y in range(top, bottom + 1)]
        size = len(rows)
        count = max(-size, min(size, count))
        if count >= 0:
            moved = rows[count:] + [self.blank_line() for _ in range(count)]
        else:
            moved = [self.blank_line() for _ in range(-count)] + rows[:size + count]
        for y, line in zip(range(top, bottom + 1), moved):
            self.buffer[y] = line
        self.dirty.update(range(top, bottom + 1))

    def index(self):
        self._leave_pending_wrap()
        top, bottom = self._region()
        if self.cursor.y == bottom:
            self._move_rows(top, bottom, 1)
        elif self.cursor.y < self.lines - 1:
            self.cursor.y += 1

    def reverse_index(self):
        self._leave_pending_wrap()
        top, bottom = self._region()
        if self.cursor.y == top:
            self._move_rows(top, bottom, -1)
        elif self.cursor.y > 0:
            self.cursor.y -= 1

    def next_line(self):
        self.carriage_return()
        self.index()

    def scroll_up(self, count=None, *rest):
        if rest:
            self.note("CSI %s S" % ";".join(map(str, (count,) + rest)))
            return
        top, bottom = self._region()
        self._move_rows(top, bottom, count or 1)

    def scroll_down(self, count=None, *rest):
        if rest:  # with five parameters, xterm's mouse highlight tracking
            self.note("CSI %s T" % ";".join(map(str, (count,) + rest)))
            return
        top, bottom = self._region()
        self._move_rows(top, bottom, -(count or 1))

    def insert_lines(self, count=None):
        top, bottom = self._region()
        if top <= self.cursor.y <= bottom:
            self._move_rows(self.cursor.y, bottom, -(count or 1))
            self.carriage_return()

    def delete_lines(self, count=None):
        top, bottom = self._region()
        if top <= self.cursor.y <= bottom:
            self._move_rows(self.cursor.y, bottom, count or 1)
            self.carriage_return()

    def insert_characters(self, count=None):
        self._leave_pending_wrap()
        line = self.buffer[self.cursor.y]
        x0 = self.cursor.x
        cells = [line[x] for x in range(x0, self.columns)]
        count = min(count or 1, len(cells))
        cells = [self.erase_cell()] * count + cells[:len(cells) - count]
        for x, cell in zip(range(x0, self.columns), cells):
            line[x] = cell
        self.dirty.add(self.cursor.y)

    def delete_characters(self, count=None):
        self._leave_pending_wrap()
        line = self.buffer[self.cursor.y]
        x0 = self.cursor.x
        cells = [line[x] for x in range(x0, self.columns)]
        count = min(count or 1, len(cells))
        cells = cells[count:] + [self.erase_cell()] * count
        for x, cell in zip(range(x0, self.columns), cells):
            line[x] = cell
        self.dirty.add(self.cursor.y)

    def set_margins(self, top=None, bottom=None, *rest):
        top = (top or 1) - 1
        bottom = (bottom or self.lines) - 1
        bottom = min(bottom, self.lines - 1)
        if top < bottom:
            self.margins = None if (top, bottom) == (0, self.lines - 1) else \
                pyte.screens.Margins(top, bottom)
            self.cursor_position()

    # -- cursor

    def cursor_up(self, count=None):
        self._leave_pending_wrap()
        top, _ = self._region()
        limit = 0 if self.cursor.y < top else top
        self.cursor.y = max(self.cursor.y - (count or 1), limit)

    def cursor_down(self, count=None):
        self._leave_pending_wrap()
        _, bottom = self._region()
        limit = self.lines - 1 if self.cursor.y > bottom else bottom
        self.cursor.y = min(self.cursor.y + (count or 1), limit)

    def cursor_back_tab(self, count=None):
        self._leave_pending_wrap()
        for _ in range(count or 1):
            stops = [stop for stop in self.tabstops if stop < self.cursor.x]
            self.cursor.x = max(stops) if stops else 0

    def cursor_forward_tab(self, count=None):
        for _ in range(count or 1):
            self.tab()

    def restore_cursor(self):
        hidden = self.cursor.hidden
        super().restore_cursor()
        self.cursor.hidden = hidden

    def cursor_to_line(self, line=None):
        self._leave_pending_wrap()
        super().cursor_to_line(line)

    def window_operation(self, *params, **flags):
        pass  # window title stack, size reports: nothing on the screen

    def keypad_mode(self):
        pass  # what the keypad sends: nothing on the screen

    def write_process_input(self, data):
        self.replies.append(data)  # a terminal's answer to a query (DSR, DA)

    # -- modes

    def _switch_buffer(self, to_alternate, clear):
        if to_alternate == self.alternate:
            return
        if self._other_buffer is None:
            self._other_buffer = collections.defaultdict(lambda: StaticDefaultDict(self.default_char))
        self.buffer, self._other_buffer = self._other_buffer, self.buffer
        self.alternate = to_alternate
        if clear:
            for y in range(self.lines):
                self.buffer[y] = self.blank_line()
        self.dirty.update(range(self.lines))

    def _modes(self, modes, private, setting):
        """Acts on the modes this model adds; returns those left to pyte."""
        left = []
        for mode in modes:
            if not private and mode in _PYTE_OWN_MODES:
                left.append(mode)  # pyte calling itself (restore_cursor)
            elif private and mode == 1049:
                if setting:
                    self.save_cursor()
                    self._switch_buffer(True, clear=True)
                else:
                    self._switch_buffer(False, clear=False)
                    self.restore_cursor()
            elif private and mode == 1047:
                if not setting and self.alternate:
                    for y in range(self.lines):
                        self.buffer[y] = self.blank_line()
                self._switch_buffer(setting, clear=False)
            elif private and mode == 47:
                self._switch_buffer(setting, clear=False)
            elif private and mode == 1048:
                self.save_cursor() if setting else self.restore_cursor()
            elif private and mode in (5, 6, 7, 25):
                left.append(mode)
            elif private and mode in HARMLESS_PRIVATE_MODES:
                pass
            elif not private and mode in (4, 20):
                left.append(mode)
            elif not private and mode in HARMLESS_ANSI_MODES:
                pass
            else:
                self.note("CSI %s%d %s" % ("?" if private else "", mode, "h" if setting else "l"))
        return left

    def set_mode(self, *modes, **flags):
        left = self._modes(modes, flags.get("private"), True)
        if left:
            super().set_mode(*left, **flags)

    def reset_mode(self, *modes, **flags):
        left = self._modes(modes, flags.get("private"), False)
        if left:
            super().reset_mode(*left, **flags)


class ModelStream(pyte.ByteStream):
    """pyte's byte stream, with the sequences above dispatched to the model
    and every other final byte to a recorder of what was not modelled."""

    csi = dict(pyte.Stream.csi)
    csi.update({"S": "scroll_up", "T": "scroll_down", "b": "repeat_last",
                "Z": "cursor_back_tab", "I": "cursor_forward_tab", "`": "cursor_to_column",
                "t": "window_operation"})
    del csi["'"]  # pyte's HPA final; HPA is CSI `
    for _final in range(0x40, 0x7F):
        csi.setdefault(chr(_final), "unmodelled_csi_%d" % _final)
    escape = dict(pyte.Stream.escape)
    escape.update({"E": "next_line", "g": "visual_bell", "=": "keypad_mode", ">": "keypad_mode"})
    for _final in range(0x30, 0x7F):
        escape.setdefault(chr(_final), "unmodelled_esc_%d" % _final)
    del _final

    def __init__(self, screen, utf8=True):
        super().__init__(screen)
        if not utf8:
            self.select_other_charset("@")


# ------------------------------------------------------- terminal types

_CAPABILITY_SCRIPT = r"""
import curses, json, os, sys
curses.setupterm(sys.argv[1], os.open(os.devnull, os.O_RDWR))
names = sys.argv[2:]
out = {}
for name in names:
    value = curses.tigetstr(name)
    if value is not None:
        out[name] = value.decode("latin-1")
        continue
    number = curses.tigetnum(name)
    if number >= 0:
        out[name] = number
        continue
    flag = curses.tigetflag(name)
    if flag > 0:
        out[name] = True
print(json.dumps(out))
"""

CAPABILITY_NAMES = (
    "colors pairs bce am xenl msgr it acsc smacs rmacs enacs civis cnorm cvvis smcup rmcup sgr0 sgr "
    "setaf setab op bold blink rev smul rmul smso cup hpa vpa cuf cub cuu cud cuf1 cub1 cuu1 cud1 "
    "home cr nel ht cbt csr ind ri indn rin il il1 dl dl1 ich ich1 dch dch1 smir rmir mir ip ech el el1 "
    "ed rep bel "
    "flash kcud1 kcuu1 kcuf1 kcub1 khome kend knp kpp"
).split()

_capabilities = {}


def capabilities(term):
    """The terminfo entry of `term` as {name: string, number or True}; a
    capability the entry lacks is absent. (setupterm works once per process,
    so each type is read by a child process of its own.)"""
    if term not in _capabilities:
        done = subprocess.run([sys.executable, "-c", _CAPABILITY_SCRIPT, term, *CAPABILITY_NAMES],
                              capture_output=True, text=True, timeout=30, check=True)
        _capabilities[term] = json.loads(done.stdout)
    return _capabilities[term]


def without_padding(string):
    """A terminfo string as the terminal gets it when no pad characters are
    needed: the $<...> delays removed."""
    out, index = [], 0
    while index < len(string):
        if string.startswith("$<", index) and ">" in string[index:]:
            index = string.index(">", index) + 1
            continue
        out.append(string[index])
        index += 1
    return "".join(out)
