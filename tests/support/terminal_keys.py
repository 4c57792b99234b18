"""The bytes a terminal sends for a key, from its terminfo entry: the strings
(kcud1, knp, ...) an xterm-like terminal sends as ESC O x only once a program
has turned the cursor-key application mode on (it watches the program's
output for that), and ESC [ x until then."""

import re
import subprocess

# Key names to terminfo capabilities: the strings the terminal sends.
KEY_CAPABILITIES = {
    "Down": "kcud1", "Up": "kcuu1", "Right": "kcuf1", "Left": "kcub1",
    "Home": "khome", "End": "kend", "PgDn": "knp", "PgUp": "kpp",
}
LITERAL_KEYS = {"Esc": b"\x1b", "q": b"q", "x": b"x", "a": b"a", "Enter": b"\r", "Space": b" "}
# What a terminal emulator sends for a key that the entry of the TERM it runs
# under lacks (vt100 has no PgDn, vt220 no Home): the xterm forms.
XTERM_FORMS = {
    "Down": b"\x1b[B", "Up": b"\x1b[A", "Right": b"\x1b[C", "Left": b"\x1b[D",
    "Home": b"\x1b[H", "End": b"\x1b[F", "PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~",
}

# DEC private modes set (h) or reset (l): mode 1 is the cursor-key mode that
# keypad transmit (smkx) turns on on xterm-like terminals.
_PRIVATE_MODE = re.compile(rb"\x1b\[\?([0-9;]*)([hl])")


def terminfo_string(term, capability):
    done = subprocess.run(["tput", "-T", term, capability], capture_output=True, timeout=5)
    return done.stdout if done.returncode == 0 else b""


class KeyForms:
    """What the terminal sends for each key. With "terminal" forms a key whose
    terminfo string is ESC O x is sent as ESC [ x until the program turns the
    cursor-key mode on, as an xterm does; "terminfo" forms always send the
    terminfo strings. With fallback, a key the entry lacks is sent in its
    xterm form; without, asking for it is an error."""

    def __init__(self, term, forms="terminal", fallback=False):
        self.forms = forms
        self.fallback = fallback
        self.application = False
        self.strings = {name: terminfo_string(term, cap) for name, cap in KEY_CAPABILITIES.items()}

    def watch(self, data):
        for match in _PRIVATE_MODE.finditer(data):
            if b"1" in match.group(1).split(b";"):
                self.application = match.group(2) == b"h"

    def bytes_for(self, name):
        if name in LITERAL_KEYS:
            return LITERAL_KEYS[name]
        sent = self.strings.get(name) or b""
        if not sent and self.fallback:
            sent = XTERM_FORMS[name]
        if not sent:
            raise ValueError("the terminal type has no string for " + name)
        if self.forms == "terminal" and not self.application and sent.startswith(b"\x1bO"):
            sent = b"\x1b[" + sent[2:]
        return sent
