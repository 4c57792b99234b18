"""What the terminal host shows for the emulated PC video: each cell's glyph
and look for a terminal type, locale and NO_COLOR, the rows a terminal of 25
or 24 rows shows, and where the cursor is; and the comparison of a terminal
model's screen (terminal_model.TerminalModel) with that, cell by cell.

A cell is compared by what a user can see: its glyph (outside a UTF-8
locale a line may be its line-drawing glyph or its ASCII fallback); for a blank its
background (after reverse) and underline; for any other glyph also its
foreground, bold and blink. The normal attribute 07h may be shown in the
terminal's own colours or in explicit white on black: that is what the
terminal's own colours stand for. Every other colour must be the one the
attribute gives, and no colour at all is allowed in the monochrome looks.
"""

from dataclasses import dataclass

import pyte

# PC colour numbers (1 blue, 4 red) to the terminal's (1 red, 4 blue) and back.
PC_TO_TERMINAL = [0, 4, 2, 6, 1, 5, 3, 7]
BLANKS = {" ", "\u00a0"}
# The DEC line-drawing set, as a terminal shows each letter in it.
DEC_LINE_GLYPHS = {"a": "▒", "j": "┘", "k": "┐", "l": "┌", "m": "└", "n": "┼", "q": "─",
                   "t": "├", "u": "┤", "v": "┴", "w": "┬", "x": "│", "0": "█"}
# On 24 rows the host leaves out this PC row, a blank margin until the shutdown.
DROPPED_ROW = 22
PC_ROWS, PC_COLUMNS = 25, 80


@dataclass(frozen=True)
class Glyphs:
    """The host's glyph table (from the expected-screens generator): per code
    page 437 code its Unicode code point, VT100 line-set letter (or None) and
    ASCII fallback."""
    unicode: tuple
    line: tuple
    ascii: tuple


def colour_mode(caps, monochrome_requested):
    """"mono", "eight" or "sixteen": how the host shows colours on a terminal
    with these capabilities (the equipment word says monochrome exactly when
    this is "mono")."""
    colours = caps.get("colors", -1)
    pairs = caps.get("pairs", -1)
    settable = ("setaf" in caps and "setab" in caps)
    if monochrome_requested or not settable or colours < 8 or pairs < 0:
        return "mono"
    if colours >= 16 and pairs >= 129:
        return "sixteen"
    if pairs >= 64:
        return "eight"
    return "mono"


def visible(data, fg, bg, bold, underline, blink, reverse):
    """What a user sees of a cell; None stands for the terminal's own colour
    ("fg"/"bg" tokens keep its two kinds apart when reverse swaps them)."""
    fg = "fg" if fg is None else fg
    bg = "bg" if bg is None else bg
    if reverse:
        fg, bg = bg, fg
    if data in BLANKS:
        return (data, None, bg, False, underline, False)
    return (data, fg, bg, bold, underline, blink)


def visible_cell(cell):
    return visible(cell.data, cell.fg, cell.bg, cell.bold, cell.underscore, cell.blink, cell.reverse)


class HostLooks:
    """The host's picture of PC cells on one terminal type."""

    def __init__(self, caps, glyphs, utf8=True, monochrome_requested=False):
        self.caps = caps
        self.glyphs = glyphs
        self.utf8 = utf8
        self.mode = colour_mode(caps, monochrome_requested)
        acsc = caps.get("acsc", "") if "smacs" in caps else ""
        self.line_letters = set(acsc[0::2])
        self._cache = {}

    @property
    def monochrome(self):
        return self.mode == "mono"

    def glyph(self, code):
        """The glyph the host shows for a code: its Unicode glyph in a UTF-8
        locale; otherwise the terminal's line-drawing glyph where the code is
        a line the terminal's set has, else the ASCII fallback."""
        return self.glyphs_for(code)[0]

    def glyphs_for(self, code):
        """Every glyph that may show the code. Outside UTF-8 a line may also
        be shown by its ASCII fallback ('-', '|', '+', '=')."""
        if self.utf8:
            return (chr(self.glyphs.unicode[code]),)
        ascii_ = chr(self.glyphs.ascii[code])
        letter = self.glyphs.line[code]
        if letter is not None and letter in self.line_letters:
            return (DEC_LINE_GLYPHS[letter], ascii_)
        return (ascii_,)

    def looks(self, attribute):
        """(hidden, [(fg, bg, bold, underline, blink, reverse), ...]): every
        look the host may give the attribute."""
        foreground, background = attribute & 0x0F, (attribute >> 4) & 0x07
        blink = bool(attribute & 0x80)
        if self.mode == "mono":
            base = foreground & 0x07
            hidden = background == 0 and base == 0
            reverse = background != 0 and base == 0
            underline = background == 0 and base == 1
            bold = bool(foreground & 0x08) and not hidden
            return hidden, [(None, None, bold, underline, blink, reverse)]
        bg = PC_TO_TERMINAL[background]
        if self.mode == "sixteen":
            fg, bold = PC_TO_TERMINAL[foreground & 7] + (foreground & 8), False
        else:
            fg, bold = PC_TO_TERMINAL[foreground & 7], bool(foreground & 8)
        # 07h and its bright and blinking forms may take the terminal's own
        # colours; the terminal's own foreground is never bright by itself.
        fgs, bgs = [fg], [bg]
        if foreground & 7 == 7 and background == 0:
            bgs.append(None)
            if self.mode == "eight" or not foreground & 8:
                fgs.append(None)
        options = [(f, b, bold, False, blink, False) for f in fgs for b in bgs]
        return False, options

    def expected(self, code, attribute):
        """The set of visible forms (see visible()) that show this PC cell."""
        key = (code, attribute)
        if key not in self._cache:
            hidden, options = self.looks(attribute)
            glyphs = (" ",) if hidden else self.glyphs_for(code)
            self._cache[key] = {visible(data, *look) for data in glyphs for look in options}
        return self._cache[key]


@dataclass
class PcScreen:
    """One emulated screen: cells[row][column] = (code, attribute)."""
    cells: list
    cursor: tuple
    beeps: int
    kind: str  # "key": the core waits for a key; "exit": it has ended

    def text(self, row, looks):
        return "".join(looks.glyph(code) for code, _ in self.cells[row])


def shown_rows(lines):
    """The PC row each terminal row shows while the reader runs: on 24 rows
    row 22 is left out."""
    rows = [row for row in range(PC_ROWS) if lines >= PC_ROWS or row != DROPPED_ROW]
    return rows[:lines]


def expected_cursor(screen, lines):
    """(terminal row, column) where the cursor must be while the reader waits,
    or None when the host hides it."""
    row, column = screen.cursor
    if row >= PC_ROWS or column >= PC_COLUMNS:
        return None
    rows = shown_rows(lines)
    return (rows.index(row), column) if row in rows else None


def _describe(look):
    data, fg, bg, bold, underline, blink = look
    parts = ["%r" % data, "fg %s" % fg if fg is not None else "", "bg %s" % bg,
             "bold" if bold else "", "underline" if underline else "", "blink" if blink else ""]
    return " ".join(p for p in parts if p)


def row_differences(model, screen, looks, pairs, limit_rows=6, limit_cells=4):
    """Lines saying how the model's rows differ from the screen's, for pairs
    of (terminal row, PC row); empty when they agree."""
    problems = ["the terminal model does not know %s" % unknown for unknown in model.unmodelled]
    bad_rows = 0
    for terminal_row, pc_row in pairs:
        wrong = []
        for column in range(PC_COLUMNS):
            code, attribute = screen.cells[pc_row][column]
            got = visible_cell(model.cell(terminal_row, column))
            want = looks.expected(code, attribute)
            if got not in want:
                wrong.append((column, got, attribute, sorted(want, key=str)[0]))
        if not wrong:
            continue
        bad_rows += 1
        if bad_rows > limit_rows:
            continue
        shown = "".join(model.cell(terminal_row, c).data for c in range(PC_COLUMNS))
        problems.append("row %d (PC row %d):\n    terminal %r\n    expected %r" % (
            terminal_row, pc_row, shown, screen.text(pc_row, looks)))
        for column, got, attribute, want in wrong[:limit_cells]:
            problems.append("    column %d: shows %s; %02Xh wants %s" % (
                column, _describe(got), attribute, _describe(want)))
        if len(wrong) > limit_cells:
            problems.append("    ... %d cells differ in this row" % len(wrong))
    if bad_rows > limit_rows:
        problems.append("... %d rows differ in all" % bad_rows)
    return problems


def differences(model, screen, looks):
    """How the model's screen differs from the screen the core shows while it
    waits for a key, cursor included (its visibility where the terminal type
    can hide it); empty when they agree."""
    lines = model.lines
    problems = row_differences(model, screen, looks, list(enumerate(shown_rows(lines))))
    cursor = expected_cursor(screen, lines)
    can_hide = "civis" in looks.caps
    at = (model.cursor.y, model.cursor.x)
    if cursor is not None:
        if at != cursor:
            problems.append("cursor at %s, expected %s" % (at, cursor))
        if can_hide and model.cursor.hidden:
            problems.append("cursor hidden, expected shown at %s" % (cursor,))
    elif can_hide and not model.cursor.hidden:
        problems.append("cursor shown at %s, expected hidden" % (at,))
    return problems


def exit_differences(model, screen, looks):
    """How the model's screen differs from the shutdown's screen (already
    moved up one row; its key-help row is PC row 23). The rows above the
    key-help row must be there, either where the shutdown left them or, on a
    terminal too short for the key-help row and the row below it, one row
    higher; a 25-row terminal keeps its bottom row blank; the cursor is shown
    at the start of the key-help row or of the row below it. Which of those
    two the host gives, and the key-help row itself on 24 rows, are the exit
    row's own tests (tests/e2e)."""
    lines = model.lines
    help_row = PC_ROWS - 2
    shifts = [0] if lines >= PC_ROWS else [0, 1]
    best = None
    for shift in shifts:
        pairs = [(row - shift, row) for row in range(shift, help_row)]
        if lines >= PC_ROWS:
            pairs += [(help_row, help_row), (PC_ROWS - 1, PC_ROWS - 1)]
        elif shift == 1:
            pairs.append((help_row - 1, help_row))
        problems = row_differences(model, screen, looks, pairs)
        if best is None or len(problems) < len(best[1]):
            best = (shift, problems)
    shift, problems = best
    at = (model.cursor.y, model.cursor.x)
    rows = {help_row - shift, help_row - shift + 1} & set(range(lines))
    if at[1] != 0 or at[0] not in rows:
        problems.append("cursor at %s after the shutdown, expected column 0 of row %s" % (
            at, " or ".join(map(str, sorted(rows)))))
    if "civis" in looks.caps and model.cursor.hidden:
        problems.append("cursor hidden after the shutdown")
    return problems


def left_as_found(model, looks):
    """How the terminal is left other than as a shell found it: the normal
    screen, no scroll region, normal attributes, the ASCII character set, the
    cursor shown."""
    problems = []
    if model.alternate:
        problems.append("left on the alternate screen")
    if model.margins is not None:
        problems.append("left with the scroll region %d-%d" % model.margins)
    attrs = model.cursor.attrs
    if (attrs.fg, attrs.bg, attrs.bold, attrs.underscore, attrs.reverse, attrs.blink) != \
            (None, None, False, False, False, False):
        problems.append("left with attributes set: %r" % (attrs,))
    charset = model.g1_charset if model.charset else model.g0_charset
    if charset is not pyte.charsets.LAT1_MAP:
        problems.append("left in the line-drawing character set")
    if "civis" in looks.caps and model.cursor.hidden:
        problems.append("left with the cursor hidden")
    return problems
