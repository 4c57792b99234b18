"""READER.EXE's figures: its size and what it imports, and the time from its
start under Wine to its first screen in a tmux pane, beside the Linux
reader's from its start to the same screen in the same pane. Writes
bench/WINDOWS_RESULTS.md (or --out FILE).

    /usr/bin/python3 bench/windows_bench.py --exe build/windows/READER.EXE \\
        --reader build/reader --runs 20

A fresh Wine prefix is made for the run (in a temporary folder) and its
wineserver kept up, as it is once a Windows session runs; one start with the
prefix's server still to come up is told apart."""

import argparse
import datetime
import itertools
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "hosts", "windows"))

import wine_harness  # noqa: E402
import wine_prefix  # noqa: E402

BANNER = "TEXT FILE READER"
SIZE_TARGET = 150 * 1024
SYSTEM_DLLS = {"KERNEL32.dll", "msvcrt.dll"}


def imports(exe):
    headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True,
                             text=True, check=True).stdout
    return sorted(re.findall(r"^\tDLL Name: (\S+)", headers, re.M))


_runs = itertools.count()


def first_screen_seconds(command, folder, env, timeout=60.0):
    """Seconds from the pane's start of `command` to the banner in it."""
    # A socket of its own each time: a server just killed still holds its own.
    socket = os.path.join(folder, "tmux-bench-%d" % next(_runs))
    base = ["tmux", "-S", socket, "-f", "/dev/null"]
    environment = dict(os.environ)
    environment.pop("TMUX", None)
    environment["LC_ALL"] = "C.UTF-8"
    assignments = " ".join("%s='%s'" % item for item in env.items())
    started = time.monotonic()
    subprocess.run(base + ["new-session", "-d", "-x", "80", "-y", "25", "-c", folder,
                           "env %s %s; sleep 30" % (assignments, command)],
                   env=environment, check=True)
    try:
        while time.monotonic() - started < timeout:
            shown = subprocess.run(base + ["capture-pane", "-p"], env=environment,
                                   capture_output=True, text=True).stdout
            if BANNER in shown:
                return time.monotonic() - started
            time.sleep(0.002)
        raise RuntimeError("no banner within %.0f s of %s" % (timeout, command))
    finally:
        subprocess.run(base + ["kill-server"], env=environment, stderr=subprocess.DEVNULL)


def milliseconds(values):
    ordered = sorted(values)
    return "median %.0f ms, min %.0f ms, max %.0f ms" % (
        statistics.median(ordered) * 1000, ordered[0] * 1000, ordered[-1] * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--exe", default=os.path.join(HERE, "..", "build", "windows", "READER.EXE"))
    parser.add_argument("--reader", default=os.path.join(HERE, "..", "build", "reader"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--out", default=os.path.join(HERE, "WINDOWS_RESULTS.md"))
    arguments = parser.parse_args()
    sample = os.path.join(HERE, "..", "README.DAT")

    size = os.path.getsize(arguments.exe)
    dlls = imports(arguments.exe)
    with tempfile.TemporaryDirectory(prefix="reader-exe-bench-") as folder:
        prefix = os.path.join(folder, "prefix")
        started = time.monotonic()
        if wine_prefix.create(prefix) != 0:
            sys.exit("could not make the Wine prefix")
        prefix_seconds = time.monotonic() - started
        shutil.copy(arguments.exe, os.path.join(folder, "READER.EXE"))
        shutil.copy(sample, os.path.join(folder, "README.DAT"))
        wine_env = wine_harness.wine_environment(prefix)
        # Once with the prefix's server still to start, as the first
        # program of a session finds it; then with it up.
        subprocess.run(["wineserver", "-k"], env=wine_env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wine_env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        cold = first_screen_seconds("wine READER.EXE", folder, wine_env)
        subprocess.run(["wineserver", "-p"], env=wine_env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       start_new_session=True)
        wine = [first_screen_seconds("wine READER.EXE", folder, wine_env)
                for _ in range(arguments.runs)]
        linux = [first_screen_seconds(os.path.abspath(arguments.reader), folder,
                                      {"TERM": "tmux-256color"})
                 for _ in range(arguments.runs)]
        wine_prefix.remove(prefix)

    load = os.getloadavg()
    compiler = subprocess.run(["x86_64-w64-mingw32-g++-posix", "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]
    wine_version = subprocess.run(["wine", "--version"], capture_output=True,
                                  text=True).stdout.strip()
    lines = [
        "# READER.EXE under Wine",
        "",
        "Generated by `bench/windows_bench.py` on %s (load average %.1f %.1f %.1f); "
        "do not edit by hand." % (datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), *load),
        "",
        "    /usr/bin/python3 bench/windows_bench.py --runs %d" % arguments.runs,
        "",
        "- %s, %s; %s" % (platform.machine(), compiler, wine_version),
        "- The time to the first screen runs from the tmux pane's start of the",
        "  program to the first capture of the pane that shows the banner",
        "  (polled every 2 ms), in an 80x25 pane, with the sample read-me; the",
        "  Wine prefix is made once for the run (%.1f s) and its wineserver kept" % prefix_seconds,
        "  up for the runs; one start before them finds no server and starts it.",
        "",
        "| Figure | Target | Measured |",
        "|---|---|---|",
        "| READER.EXE's size | under 150 KB | %s bytes (%.1f KiB): %s |" % (
            format(size, ","), size / 1024, "met" if size < SIZE_TARGET else "MISSED"),
        "| DLLs it imports | the system's only | %s: %s |" % (
            ", ".join(dlls), "met" if set(dlls) <= SYSTEM_DLLS else "MISSED"),
        "| start to first screen, READER.EXE under Wine | | %s (%d runs) |" % (
            milliseconds(wine), len(wine)),
        "| start to first screen, READER.EXE under Wine, its server to start | | %.0f ms "
        "(1 run) |" % (cold * 1000),
        "| start to first screen, the Linux reader | | %s (%d runs) |" % (
            milliseconds(linux), len(linux)),
        "| Wine's start against the Linux reader's | | %.0f times as long (medians) |" % (
            statistics.median(wine) / statistics.median(linux)),
        "",
    ]
    with open(arguments.out, "w") as out:
        out.write("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
