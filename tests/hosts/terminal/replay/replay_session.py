"""The real reader in a pseudo-terminal of its own, every byte it writes fed
to a terminal emulator model as it arrives (and kept), keys sent as the
terminal type sends them. Every wait is bounded; a reader that does not end
when asked is killed."""

import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from terminal_keys import KeyForms  # noqa: E402
from terminal_model import ModelStream, TerminalModel, capabilities  # noqa: E402

COLUMNS = 80


class ReplaySession:
    def __init__(self, program, folder, term, lines, env=None, utf8=True):
        self.caps = capabilities(term)
        self.model = TerminalModel(COLUMNS, lines, bce=bool(self.caps.get("bce")))
        self.stream = ModelStream(self.model, utf8=utf8)
        # What a terminal shows before the reader starts: a shell's output,
        # which the reader must not take for a blank screen.
        shell = b"".join(b"\r\n$ ls -l    shell output %d, before the reader" % row for row in range(lines))
        self.stream.feed(shell + b"\r\n$ ")
        self.keys = KeyForms(term, fallback=True)
        self.log = bytearray()
        self.closed = False
        self.exit_status = None
        environment = {"PATH": "/usr/bin:/bin", "HOME": folder, "TERM": term,
                       "LC_ALL": "C.UTF-8" if utf8 else "C"}
        environment.update(env or {})
        pid, fd = pty.fork()
        if pid == 0:  # the child: the size is set before the reader can ask for it
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", lines, COLUMNS, 0, 0))
                os.chdir(folder)
                os.execve(program, [program], environment)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def _pump(self, timeout):
        """Reads what has arrived within `timeout` seconds; whether anything did."""
        if self.closed:
            return False
        ready, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.log += data
        self.keys.watch(data)
        self.stream.feed(data)
        while self.model.replies:  # a query's answer goes back as the terminal's input
            os.write(self.fd, self.model.replies.pop(0).encode("latin-1"))
        return True

    def settle(self, agrees, timeout, quiet=0.03):
        """Feeds output until `agrees()` holds once the output has been quiet
        for `quiet` seconds, or `timeout` seconds pass; returns whether it held."""
        deadline = time.monotonic() + timeout
        while True:
            if not self._pump(quiet):
                if agrees():
                    return True
                if self.closed and not agrees():
                    return False
            if time.monotonic() > deadline:
                return agrees()

    def press(self, name):
        """Sends a key; the offset in the log where its response starts."""
        start = len(self.log)
        os.write(self.fd, self.keys.bytes_for(name))
        return start

    def wait_exit(self, timeout=5.0):
        """Feeds the rest of the output until the reader has ended; its exit
        status, or None when it had to be killed."""
        deadline = time.monotonic() + timeout
        while not self.closed and time.monotonic() < deadline:
            self._pump(0.05)
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.exit_status = os.waitstatus_to_exitcode(status)
                return self.exit_status
            time.sleep(0.02)
        return None

    def close(self):
        if self.exit_status is None:
            try:
                done, status = os.waitpid(self.pid, os.WNOHANG)
                if not done:
                    os.kill(self.pid, signal.SIGKILL)
                    os.waitpid(self.pid, 0)
            except ChildProcessError:
                pass
        os.close(self.fd)
