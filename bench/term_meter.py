#!/usr/bin/env python3
"""Terminal meter: runs a program in a pseudo-terminal (80x25 unless told),
waits until its output is quiet, sends scripted keys one at a time and records
the bytes it writes in response to each; at the end it reports the program's
CPU time and peak memory. Every wait is bounded, and a program that does not
leave when asked is killed."""

import argparse
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from terminal_keys import KEY_CAPABILITIES, LITERAL_KEYS, KeyForms  # noqa: E402


@dataclass
class Burst:
    first: float  # seconds from the start to the first byte
    last: float  # ... and to the last byte
    size: int
    data: bytes = b""


@dataclass
class KeyResponse:
    name: str
    sent: bytes
    size: int
    latency: float  # seconds from the key to the last byte of the response
    cpu: float = 0.0  # the program's CPU seconds from the key to the end of its response
    data: bytes = b""


@dataclass
class Measurement:
    start: list = field(default_factory=list)  # Bursts before the first key
    keys: list = field(default_factory=list)  # KeyResponses
    key_cpu_seconds: float = 0.0  # CPU the program used while the keys ran
    cpu_seconds: float = 0.0  # user + system CPU of the whole run
    peak_rss_kib: int = 0  # VmHWM just before the program is asked to leave
    wall_origin: float = 0.0  # wall-clock time that Burst times count from
    key_window: tuple = (0.0, 0.0)  # wall-clock times of the first key and of the last response's end
    exit_status: object = None
    killed: bool = False
    wall_seconds: float = 0.0


class Pty:
    """The master side, read with bounded waits; keeps every byte's arrival."""

    def __init__(self, fd, keys, keep):
        self.fd, self.keys, self.keep = fd, keys, keep
        self.closed = False
        self.origin = time.monotonic()
        self.wall_origin = time.time()  # the same instant on the wall clock

    def read_until_quiet(self, quiet, first_wait, limit):
        """Reads until quiet seconds pass without output after the first byte
        (or first_wait pass with none), never longer than limit seconds."""
        chunks = []
        start = time.monotonic()
        first = last = None
        while not self.closed:
            now = time.monotonic()
            if now - start >= limit:
                break
            wait = (first_wait - (now - start)) if last is None else (quiet - (now - last))
            if wait <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], min(wait, limit - (now - start)))
            if not ready:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                self.closed = True
                break
            last = time.monotonic()
            first = first if first is not None else last
            self.keys.watch(data)
            chunks.append(data)
        data = b"".join(chunks)
        if first is None:
            return None
        return Burst(first - self.origin, last - self.origin, len(data), data if self.keep else b"")


def _proc_field(pid, name, field_name):
    try:
        with open("/proc/%d/%s" % (pid, name)) as source:
            text = source.read()
    except OSError:
        return None
    if field_name is None:
        return text
    match = re.search(r"^%s:\s+(\d+)" % field_name, text, re.M)
    return int(match.group(1)) if match else None


def cpu_seconds_so_far(pid):
    """The program's CPU time so far, from the scheduler's nanosecond count
    where there is one, else from the clock ticks of /proc/<pid>/stat."""
    schedstat = _proc_field(pid, "schedstat", None)
    if schedstat:
        return int(schedstat.split()[0]) / 1e9
    stat = _proc_field(pid, "stat", None)
    if not stat:
        return 0.0
    fields = stat.rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(argv, script, cwd=".", env=None, rows=25, columns=80, forms="terminal", quit_keys=("Esc",),
        start_bursts=1, start_quiet=0.3, start_limit=10.0, burst_gap=4.0, quiet=0.03,
        first_wait=0.5, key_limit=3.0, keep_data=False):
    """Measures one run of argv with the keys of script (names of KEY_CAPABILITIES
    or LITERAL_KEYS). start_bursts is how many separate bursts of output the
    program writes before it takes keys (the reader: its banner, then after its
    settle delay the viewer)."""
    env = dict(env if env is not None else os.environ)
    term = env.setdefault("TERM", "xterm-256color")
    keys = KeyForms(term, forms)
    began = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:  # the child: the size is set before the program can ask for it
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        finally:
            os._exit(127)
    terminal = Pty(fd, keys, keep_data)
    measured = Measurement(wall_origin=terminal.wall_origin)
    try:
        burst = terminal.read_until_quiet(start_quiet, start_limit, start_limit)
        if burst:
            measured.start.append(burst)
        while burst and len(measured.start) < start_bursts:
            burst = terminal.read_until_quiet(start_quiet, burst_gap, start_limit)
            if burst:
                measured.start.append(burst)
        cpu_before = cpu_seconds_so_far(pid)
        cpu_at = cpu_before
        first_key_at = time.time()
        for name in script:
            sent = keys.bytes_for(name)
            if terminal.closed:
                break
            try:
                os.write(fd, sent)
            except OSError:  # the program has gone
                break
            at = time.monotonic()
            burst = terminal.read_until_quiet(quiet, first_wait, key_limit)
            size = burst.size if burst else 0
            latency = (burst.last + terminal.origin - at) if burst else 0.0
            cpu_now = cpu_seconds_so_far(pid)
            measured.keys.append(KeyResponse(name, sent, size, latency, cpu_now - cpu_at,
                                             burst.data if burst else b""))
            cpu_at = cpu_now
        measured.key_cpu_seconds = cpu_at - cpu_before
        measured.key_window = (first_key_at, time.time())
        measured.peak_rss_kib = _proc_field(pid, "status", "VmHWM") or 0
        for name in quit_keys:
            if terminal.closed:
                break
            try:
                os.write(fd, keys.bytes_for(name))
            except OSError:
                break
            terminal.read_until_quiet(0.2, 0.5, 2.0)
        measured.exit_status, usage = _reap(pid, deadline=3.0)
        measured.killed = measured.exit_status is None
        if usage is not None:
            measured.cpu_seconds = usage.ru_utime + usage.ru_stime
    finally:
        if measured.exit_status is None and not measured.killed:
            _reap(pid, deadline=0.0)
        os.close(fd)
    measured.wall_seconds = time.monotonic() - began
    return measured


def _reap(pid, deadline):
    """Waits up to deadline seconds for the program, then kills it; returns its
    exit status (None when it had to be killed) and its resource usage."""
    end = time.monotonic() + deadline
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status), usage
        if time.monotonic() >= end:
            break
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    _, _, usage = os.wait4(pid, 0)
    return None, usage


def parse_script(text):
    """"PgDn*5,Down*20,End" to a list of key names."""
    script = []
    for item in text.split(","):
        name, _, count = item.strip().partition("*")
        if name not in KEY_CAPABILITIES and name not in LITERAL_KEYS:
            raise ValueError("unknown key " + name)
        script += [name] * int(count or 1)
    return script


def summary(measured):
    """Per key name: (presses, mean bytes, min, max, mean CPU seconds), in the
    order first pressed."""
    by_key = {}
    for response in measured.keys:
        by_key.setdefault(response.name, []).append(response)
    return {name: (len(r), sum(x.size for x in r) / len(r), min(x.size for x in r),
                   max(x.size for x in r), sum(x.cpu for x in r) / len(r))
            for name, r in by_key.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--keys", default="PgDn*5,Down*20,Up*10,PgUp*3,Right*3,End,Home")
    parser.add_argument("--quit", default="Esc", help="keys that make the program leave, e.g. q")
    parser.add_argument("--forms", choices=("terminal", "terminfo"), default="terminal")
    parser.add_argument("--start-bursts", type=int, default=1)
    parser.add_argument("--quiet", type=float, default=0.03, help="seconds of silence that end a response")
    parser.add_argument("--first-wait", type=float, default=0.5,
                        help="seconds a key waits for the first byte of its response")
    parser.add_argument("--dump", help="write each key's response to this file, escaped")
    parser.add_argument("--check", action="store_true",
                        help="fail unless every key got an answer and the program left cleanly")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    env = dict(os.environ)
    env.setdefault("TERM", "xterm-256color")
    script = parse_script(args.keys)
    if "/" in args.program[0]:  # a path names the program from here, not from --cwd
        args.program[0] = os.path.abspath(args.program[0])
    measured = run(args.program, script, args.cwd, env, forms=args.forms,
                   quit_keys=parse_script(args.quit), start_bursts=args.start_bursts,
                   quiet=args.quiet, first_wait=args.first_wait, keep_data=bool(args.dump))
    for index, burst in enumerate(measured.start):
        print(f"start burst {index + 1}: {burst.size} bytes, {burst.first * 1000:.1f} to {burst.last * 1000:.1f} ms")
    for name, (count, mean, low, high, cpu) in summary(measured).items():
        print(f"{name:6} x{count:3}: {mean:8.1f} bytes/key (min {low}, max {high}), {cpu * 1e6:6.0f} us CPU/key")
    keys = max(len(measured.keys), 1)
    print(f"cpu: {measured.cpu_seconds:.3f} s in all, {measured.key_cpu_seconds * 1000 / keys * 1000:.1f} ms"
          f" per 1000 keys; peak rss: {measured.peak_rss_kib} KiB; exit: {measured.exit_status}")
    if args.dump:
        with open(args.dump, "w") as out:
            for response in measured.keys:
                out.write(f"{response.name} {response.size}: {response.data!r}\n")
    if args.check:
        problems = [f"{r.name} (key {i + 1}) got no answer" for i, r in enumerate(measured.keys) if r.size == 0]
        if len(measured.keys) < len(script):
            problems.append(f"only {len(measured.keys)} of {len(script)} keys were taken")
        if len(measured.start) < args.start_bursts:
            problems.append(f"{len(measured.start)} of {args.start_bursts} start bursts")
        if measured.exit_status != 0:
            problems.append(f"exit status {measured.exit_status}")
        for problem in problems:
            print("check failed: " + problem, file=sys.stderr)
        return 1 if problems else 0
    return 0 if measured.exit_status is not None else 1


if __name__ == "__main__":
    sys.exit(main())
