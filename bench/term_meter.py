#!/usr/bin/env python3
"""Terminal meter: runs a program in an 80x25 pseudo-terminal, sends scripted
keys one at a time and records the bytes the program writes in response to
each. Every wait is bounded."""
import argparse
import fcntl
import os
import pty
import resource
import select
import signal
import struct
import sys
import termios
import time

KEYS = {
    "PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~", "Down": b"\x1b[B", "Up": b"\x1b[A",
    "Right": b"\x1b[C", "Left": b"\x1b[D", "Home": b"\x1b[H", "End": b"\x1b[F",
    "Esc": b"\x1b", "q": b"q",
}


def drain(fd, quiet_s, limit_s):
    """Reads until the program has been quiet for quiet_s, at most limit_s."""
    total = 0
    start = time.monotonic()
    last = start
    while True:
        now = time.monotonic()
        if now - last >= quiet_s or now - start >= limit_s:
            return total
        ready, _, _ = select.select([fd], [], [], min(quiet_s - (now - last), 0.05))
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return total
            if not data:
                return total
            total += len(data)
            last = time.monotonic()


def run(argv, script, cwd, env, rows=25, cols=80, settle_s=3.0, quiet_s=0.15):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    start = time.monotonic()
    first = drain(fd, max(settle_s, quiet_s), settle_s + 5)
    results = []
    for name in script:
        os.write(fd, KEYS[name])
        results.append((name, drain(fd, quiet_s, 5)))
    for name in ("Esc", "q"):
        try:
            os.write(fd, KEYS[name])
        except OSError:
            break
        drain(fd, 0.2, 1)
    deadline = time.monotonic() + 3
    status = None
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.05)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    os.close(fd)
    return first, results, usage, time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--keys", default="PgDn*5,Down*20,Up*10,PgUp*3,Right*3,End,Home")
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    script = []
    for item in args.keys.split(","):
        name, _, count = item.partition("*")
        script += [name] * int(count or 1)
    env = dict(os.environ, TERM=os.environ.get("TERM", "xterm-256color"))
    first, results, usage, _ = run(args.program, script, args.cwd, env)
    print(f"start: {first} bytes")
    by_key = {}
    for name, count in results:
        by_key.setdefault(name, []).append(count)
    for name, counts in by_key.items():
        print(f"{name:6} x{len(counts):3}: {sum(counts) / len(counts):8.1f} bytes/key (min {min(counts)}, max {max(counts)})")
    print(f"cpu: {usage.ru_utime + usage.ru_stime:.3f} s, peak rss: {usage.ru_maxrss} KiB")


if __name__ == "__main__":
    sys.exit(main())
