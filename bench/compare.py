#!/usr/bin/env python3
"""The reader against less on the 65,000-byte benchmark text in an 80x25
pseudo-terminal, under several terminal types, in one run: bytes per key for
each key of the script beside less's and beside this screen's minimum
(bench/minimum.py, checked in the terminal emulator model), CPU per key,
system calls per key (strace) and peak resident memory beside less's, and the
targets met or missed. Writes bench/RESULTS.md (or --out). One command, under
the system's Python (Debian's python3-pyte):

    /usr/bin/python3 bench/compare.py

or `cmake --build build --target bench`, which also runs the core's in-process
benchmarks into the same file.
"""

import argparse
import concurrent.futures
import datetime
import json
import math
import os
import platform
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import term_meter  # noqa: E402

try:
    import minimum  # noqa: E402
    from expected_screens import config_block, expected_screens  # noqa: E402
    from terminal_looks import HostLooks  # noqa: E402
    from terminal_model import capabilities  # noqa: E402
except ImportError as problem:  # pyte is Debian's python3-pyte
    sys.exit("compare.py: %s; run it with the system's Python, /usr/bin/python3, "
             "with python3-pyte installed" % problem)

TEXT_BYTES = 65000
TERMS = ("xterm-256color", "xterm", "linux", "screen")
SCRIPT = [("PgDn", 20), ("Down", 40), ("Up", 40), ("PgUp", 20), ("Right", 10), ("Left", 10),
          ("End", 1), ("Home", 1)]
SMOKE_SCRIPT = [("PgDn", 2), ("Down", 3), ("Up", 2), ("PgUp", 1)]
# The key-echo program's answer to each key: about what the reader writes
# for a key of the script on average.
ECHO_BYTES = 300
# A key whose response is at most this many bytes did nothing on the screen.
NO_EFFECT_BYTES = 40

WORDS = (
    "the reader shows one text file page at a time and a user can move line by line or "
    "look past the right edge of long lines installation notes changes support files "
    "printer keyboard screen colour frame window title configuration block distributor "
    "copy program folder terminal banner count settle delay scrambled mask byte offset"
).split()


def generate_text(ending=b"\n", size=TEXT_BYTES, seed=8):
    """Lines of words, most 20-72 columns, some empty, some up to 160 columns
    (longer than the terminal), cut so the text is exactly `size` bytes and
    ends in a line ending."""
    rng = random.Random(seed)
    out = bytearray()
    while True:
        roll = rng.random()
        if roll < 0.12:
            width = 0
        elif roll < 0.80:
            width = rng.randint(20, 72)
        elif roll < 0.90:
            width = rng.randint(73, 80)
        else:
            width = rng.randint(81, 160)
        line = ""
        while len(line) < width:
            line += rng.choice(WORDS) + " "
        line = line[:width].rstrip().encode()
        if len(out) + len(line) + len(ending) > size:
            break
        out += line + ending
    room = size - len(out)
    if room >= len(ending):  # a last short line makes the size exact
        out += b"x" * (room - len(ending)) + ending
    elif room > 0:  # or the last line grows by a byte
        out[-len(ending):-len(ending)] = b"x" * room
    assert len(out) == size, len(out)
    return bytes(out)


PROGRAMS = {
    # name: (argv given the reader and the text's path, start bursts, quit keys)
    "reader": (lambda reader, path: [reader], 2, ("Esc",)),
    "less": (lambda reader, path: ["less", path], 1, ("q",)),
}


def script_keys(script):
    return [name for name, count in script for _ in range(count)]


# ------------------------------------------------------------- measuring


def program_environment(folder, term):
    """What every measured program runs with: the text's folder as its home,
    the TERM, a UTF-8 locale, and no history file for less."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "TERM": term,
            "LC_ALL": "C.UTF-8", "LESSHISTFILE": "-"}


def measure(program, reader, folder, term, script, trace=None):
    """One run of a program on the text; with `trace` (a log path) under
    strace, for its system calls."""
    make_argv, bursts, quit_keys = PROGRAMS[program]
    argv = make_argv(reader, os.path.join(folder, "README.DAT"))
    if trace:
        argv = ["strace", "-f", "-qq", "-ttt", "-o", trace, "--"] + argv
    env = program_environment(folder, term)
    return term_meter.run(argv, script_keys(script), cwd=folder, env=env, quit_keys=quit_keys,
                          start_bursts=bursts, keep_data=False)


def echo_cpu_per_key(echo, folder, term, script):
    """CPU per key of the key-echo program answering each key of the script
    with one write of ECHO_BYTES bytes: the floor a key costs any program."""
    env = program_environment(folder, term)
    keys = script_keys(script)
    measured = term_meter.run([echo, str(ECHO_BYTES)], keys, cwd=folder, env=env,
                              quit_keys=("Esc",), start_bursts=1, keep_data=False)
    if len(measured.keys) < len(keys):
        raise SystemExit("the key-echo program under %s took only %d keys" % (term, len(measured.keys)))
    return measured.key_cpu_seconds / len(measured.keys)


def instructions(program, reader, folder, term, keys):
    """The user instructions a program runs with `keys` (names), from its
    start to its end, counted by callgrind (which the machine's load does not
    move)."""
    make_argv, bursts, quit_keys = PROGRAMS[program]
    out = os.path.join(folder, "callgrind-%s-%s-%d" % (term, program, len(keys)))
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "-q", "--"] + \
        make_argv(reader, os.path.join(folder, "README.DAT"))
    env = program_environment(folder, term)
    measured = term_meter.run(argv, keys, cwd=folder, env=env, quit_keys=quit_keys,
                              start_bursts=bursts, keep_data=False, quiet=0.1, start_limit=30.0)
    if measured.exit_status != 0 or len(measured.keys) < len(keys):
        raise SystemExit("%s under callgrind took %d of %d keys (exit %s)" % (
            program, len(measured.keys), len(keys), measured.exit_status))
    with open(out) as data:
        for line in data:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise SystemExit("no totals in %s" % out)


def instructions_per_key(program, reader, folder, term, script):
    """User instructions per key: a run with the script's keys less a run
    with none, so the start and the quit are left out."""
    keys = script_keys(script)
    return (instructions(program, reader, folder, term, keys) -
            instructions(program, reader, folder, term, [])) / len(keys)


_STRACE_LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()")


def count_calls(trace, window):
    """{system call: count} in an strace -f -ttt log, of the calls that began
    within the wall-clock window (a call split by another process's counts once)."""
    counts = {}
    begin, end = window
    with open(trace, errors="replace") as log:
        for line in log:
            match = _STRACE_LINE.match(line)
            if not match or match.group(3):
                continue
            if begin <= float(match.group(2)) <= end:
                counts[match.group(4)] = counts.get(match.group(4), 0) + 1
    return counts


def figures(measured, script):
    """The per-run numbers the report takes medians of."""
    out = {}
    index = 0
    for name, count in script:
        responses = measured.keys[index:index + count]
        index += count
        out[name] = sum(r.size for r in responses) / len(responses) if responses else float("nan")
        out["cpu_" + name] = sum(r.cpu for r in responses) / len(responses) if responses else float("nan")
    keys = len(measured.keys)
    out["keys"] = keys
    out["cpu_per_key"] = measured.key_cpu_seconds / keys if keys else float("nan")
    out["peak_kib"] = measured.peak_rss_kib
    out["exit"] = measured.exit_status
    return out


def median(values):
    values = [v for v in values if v is not None and not (isinstance(v, float) and math.isnan(v))]
    return statistics.median(values) if values else float("nan")


def minimum_figures(term, screens_program, reader, text, script):
    """This screen's minimum bytes per key for each key of the script."""
    caps = capabilities(term)
    looks = HostLooks(caps, None)
    looks.glyphs, screens = expected_screens(screens_program, text, script_keys(script) + ["Esc"],
                                             block=config_block(reader), monochrome=looks.monochrome)
    streams = minimum.chain(term, looks, screens[:-1])
    out, index = {}, 0
    for name, count in script:
        sizes = [len(s) for s in streams[index:index + count]]
        index += count
        out[name] = sum(sizes) / len(sizes)
    return out


# ------------------------------------------------------------- the report


def ratio(a, b):
    return a / b if b and not math.isnan(b) and not math.isnan(a) else float("nan")


def verdict(ok):
    return "met" if ok else "**missed**"


# Bytes per key against less's: (TERM or None for every TERM, key, limit).
LESS_TARGETS = [
    ("xterm-256color", "PgDn", 0.85), ("xterm-256color", "PgUp", 0.85),
    ("xterm-256color", "Down", 1.15), ("xterm-256color", "Up", 1.05),
    ("xterm", "Down", 1.15), ("xterm", "Up", 1.05), ("linux", "Down", 1.15), ("linux", "Up", 1.05),
    ("screen", "Down", 1.5), ("screen", "Up", 1.3),
]
# Bytes per key against the minimum.
MINIMUM_TARGETS = [("xterm-256color", "PgDn", 1.05)] + [
    (term, key, 1.05) for term in TERMS for key in ("Down", "Up", "Right", "Left")]
# Bytes per key at most.
BYTE_TARGETS = [(term, key, 160) for term in TERMS for key in ("Right", "Left")]
CPU_TARGET = 0.7  # x less's CPU per key
INSTRUCTION_TARGET = 75000  # user instructions per key


def byte_table(term, med, least, script):
    lines = ["| Key | reader bytes/key | less bytes/key | reader/less | minimum | reader/minimum | target |",
             "|---|---:|---:|---:|---:|---:|---|"]
    for name, count in script:
        reader, less = med["reader"][name], med["less"][name]
        floor = least.get(name, float("nan"))
        targets = []
        for target_term, key, limit in LESS_TARGETS:
            if target_term == term and key == name:
                targets.append("<= %.2f x less: %s" % (limit, verdict(ratio(reader, less) <= limit)))
        for target_term, key, limit in MINIMUM_TARGETS:
            if target_term == term and key == name:
                targets.append("<= %.2f x minimum: %s" % (limit, verdict(ratio(reader, floor) <= limit)))
        for target_term, key, limit in BYTE_TARGETS:
            if target_term == term and key == name:
                targets.append("<= %d bytes: %s" % (limit, verdict(reader <= limit)))
        less_ratio = "did nothing" if less <= NO_EFFECT_BYTES else "%.2f" % ratio(reader, less)
        lines.append("| %s x%d | %.1f | %.1f | %s | %.1f | %.2f | %s |" % (
            name, count, reader, less, less_ratio, floor, ratio(reader, floor), "; ".join(targets) or "-"))
    return lines


def run_table(results, calls, instructions, terms):
    lines = ["| TERM | CPU us/key reader | less | reader/less | instructions/key reader | less "
             "| system calls/key reader | less | peak RSS KiB reader | less | reader/less |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for term in terms:
        r, l = results[term]["reader"], results[term]["less"]
        cr, cl = calls.get((term, "reader")), calls.get((term, "less"))
        ir, il = instructions.get((term, "reader")), instructions.get((term, "less"))
        lines.append("| %s | %.0f | %.0f | %.2f | %s | %s | %s | %s | %.0f | %.0f | %.2f |" % (
            term, r["cpu_per_key"] * 1e6, l["cpu_per_key"] * 1e6, ratio(r["cpu_per_key"], l["cpu_per_key"]),
            "%.0f" % ir if ir else "-", "%.0f" % il if il else "-",
            "%.2f" % cr[0] if cr else "-", "%.2f" % cl[0] if cl else "-",
            r["peak_kib"], l["peak_kib"], ratio(r["peak_kib"], l["peak_kib"])))
    return lines


def run_spread(results, floors, term):
    """How far apart the single runs under one TERM came out: the noise the
    medians are taken over."""
    def span(values, scale):
        return "%.0f-%.0f" % (min(values) * scale, max(values) * scale)
    cpu = {p: [r["cpu_per_key"] for r in results[term][p]] for p in PROGRAMS}
    peak = {p: [r["peak_kib"] for r in results[term][p]] for p in PROGRAMS}
    floor = ", the floor %s" % span(floors[term], 1e6) if floors.get(term) else ""
    return ("The %d runs under %s, lowest to highest: CPU us/key reader %s, less %s%s; "
            "peak RSS KiB reader %s, less %s." % (
                len(cpu["reader"]), term, span(cpu["reader"], 1e6), span(cpu["less"], 1e6), floor,
                span(peak["reader"], 1), span(peak["less"], 1)))


def floor_lines(results, floors, terms):
    """The floor a key costs any program (the key-echo program), and each
    program's CPU per key above it: what its own work costs."""
    lines = ["The floor: `bench/key_echo.cpp` answers each key at once with one write of %d "
             "bytes, so its CPU per key is the pseudo-terminal's and the kernel's part of any "
             "answer (the read, the sleep until the key, the write). Above it, what each "
             "program's own work costs:" % ECHO_BYTES, "",
             "| TERM | floor us/key | reader above it | less above it | reader/less above it |",
             "|---|---:|---:|---:|---:|"]
    for term in terms:
        if term not in floors:
            continue
        floor = median(floors[term])
        r = results[term]["reader"]["cpu_per_key"] - floor
        l = results[term]["less"]["cpu_per_key"] - floor
        lines.append("| %s | %.0f | %.0f | %.0f | %.2f |" % (term, floor * 1e6, r * 1e6, l * 1e6, ratio(r, l)))
    return lines


def call_breakdown(calls, terms):
    lines = []
    for term in terms:
        for program in ("reader", "less"):
            entry = calls.get((term, program))
            if not entry:
                continue
            per_key, counts, keys = entry
            top = [item for item in sorted(counts.items(), key=lambda item: -item[1])
                   if item[1] / keys >= 0.005][:6]
            lines.append("- %s, %s: %s" % (term, program, ", ".join(
                "%s %.2f" % (name, count / keys) for name, count in top)))
    return lines


def linked_libraries(reader):
    done = subprocess.run(["ldd", reader], capture_output=True, text=True)
    return sorted({line.split()[0] for line in done.stdout.splitlines() if "=>" in line})


def machine_lines(reader):
    def first_line(command):
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=10)
            return (done.stdout or done.stderr).strip().splitlines()[0]
        except (OSError, IndexError, subprocess.TimeoutExpired):
            return "?"

    model = "?"
    try:
        with open("/proc/cpuinfo") as info:
            model = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    debian = "?"
    if os.path.exists("/etc/debian_version"):
        with open("/etc/debian_version") as version:
            debian = version.read().strip()
    import pyte
    return [
        "- %s, %d CPUs (%s); Debian %s, kernel %s" % (model, os.cpu_count(), platform.machine(), debian,
                                                     platform.release()),
        "- %s; %s; %s" % (first_line(["c++", "--version"]), first_line(["less", "--version"]),
                          first_line(["strace", "-V"])),
        "- ncurses (libtinfo) %s; Python %s, pyte %s" % (
            first_line(["dpkg-query", "-W", "-f", "${Version}", "libtinfo6"]), platform.python_version(),
            getattr(pyte, "__version__", "0.8")),
        "- the reader: `%s` (%s)" % (os.path.relpath(reader, ROOT), ", ".join(linked_libraries(reader))),
    ]


METHOD = """\
## How it measures

- **Terminal.** A pseudo-terminal of 80x25, `LC_ALL=C.UTF-8`, under each
  TERM of the tables. The text: %(text)s, read by both programs as
  `README.DAT`.
- **Keys** are sent as the terminal would send them: the TERM's terminfo
  strings, whose `ESC O x` forms an xterm-like terminal sends only once the
  program has turned the cursor-key application mode on, as less and the
  reader both do. One session per run, then Esc (the
  reader) or `q` (less):
  %(script)s.
  A key's response is every byte until 30 ms pass without one.
- **less** runs as `less README.DAT` (plain; `-X` changes only its start and
  end, not its bytes per key). Its Down and Up include the bytes it writes
  while it collects a key's three bytes (shown on its prompt line, then
  cleared). Right and Left move less half a screen (the reader one column):
  their targets are the reader's bytes alone, and its minimum.
- **Minimum.** `bench/minimum.py` builds, for each key, the smallest stream
  it can from the emulated screens before and after the key (the core run on
  the test fake with the same text and keys) and the TERM's terminfo strings:
  cursor moves, attribute changes, a scroll region set once and kept with
  `ind`/`ri` (or `indn`/`rin`), `il`/`dl`, `ech`/`el` with back-colour erase
  where the entry has `bce`, `rep`, and rows shifted sideways by `dch`/`dch1`
  and `ich`/`ich1` or characters written in insert mode (`smir`/`rmir`);
  each key's stream starts where the one before left the terminal. Every
  stream is replayed through the terminal emulator model of the replay walks
  and must give exactly the screen after the key. It counts the bytes the terminal
  receives: a line feed is one byte, as it is for a program that turns the
  terminal's output processing (ONLCR) off.
- **CPU** is the program's on-CPU time (user and kernel, from
  `/proc/PID/schedstat`) from the first key to the last response, divided by
  the keys. **Peak memory** is `VmHWM` just before the program is asked to
  leave. Both are medians of runs made one at a time with the programs
  taking turns (reader, less, the floor; reader, less, ...), so that no
  measured run has another beside it and each meets the machine in the state
  the others do: %(target_runs)d runs under %(main)s, whose figures the
  targets take, and %(runs)d under the other TERMs. One run's CPU per key
  moves by a third or more with the machine (the runs' range is given below
  the table); byte counts do not vary between runs.
- **Instructions** per key: the user instructions callgrind counts (valgrind,
  which the machine's load does not move), of a run with the script's keys
  less those of a run with none, so the start and the quit are left out;
  under the first TERM only.
- **System calls** per key: one more run of each program under
  `strace -f -ttt`, counting the calls that began between the first key and
  the end of the last response, divided by the keys.
"""


def report(args, results, calls, instructions, least, reader, started, ended, load, floors):
    script = args.script
    script_text = ", ".join("%s x%d" % item for item in script)
    lines = ["# Benchmarks", "",
             "The reader against `less` on the same text in the same 80x25 terminal, under "
             "%s: the bytes each key costs, beside this screen's minimum, and the CPU, system "
             "calls and memory per key. Generated by `bench/compare.py` (%s to %s; load "
             "average %s at the start, %s at the end): do not edit by hand." % (
                 ", ".join(args.terms), started, ended, load[0], load[1]), "",
             "## Machine", ""] + machine_lines(reader) + [
             "", "## Regenerating", "",
             "    cmake --build build --target bench          # core benchmarks and this file",
             "    /usr/bin/python3 bench/compare.py           # this file alone (about 15 minutes)",
             "    /usr/bin/python3 bench/compare.py --text README.DAT --out bench/RESULTS-README.md",
             "", "`bench/term_meter.py` measures one program with any key script, and "
                 "`bench/minimum.py` prints the minimum for a text and keys (see their --help).", "",
             METHOD % {"script": script_text, "runs": args.runs, "target_runs": args.target_runs,
                       "main": args.terms[0], "text": args.text_description}]
    spread = run_spread(results, floors, args.terms[0])
    lines += ["## Bytes per key", ""]
    for term in args.terms:
        med = {p: {k: median([r[k] for r in results[term][p]]) for k in results[term][p][0]}
               for p in PROGRAMS}
        results[term] = med
        lines += ["### TERM=%s" % term, ""] + byte_table(term, med, least.get(term, {}), script) + [""]
    lines += ["## CPU, instructions, system calls and memory per key", ""] + run_table(
        results, calls, instructions, args.terms) + ["", spread, ""]
    if floors:
        lines += floor_lines(results, floors, args.terms) + [""]
    lines += ["System calls per key, the most frequent:", ""] + call_breakdown(calls, args.terms) + [""]
    lines += ["CPU microseconds per key by key (reader / less): " + "; ".join(
        "%s: " % term + ", ".join("%s %.0f/%.0f" % (name, results[term]["reader"]["cpu_" + name] * 1e6,
                                                   results[term]["less"]["cpu_" + name] * 1e6)
                                  for name, _ in script) for term in args.terms[:1]) + ".", ""]
    main = args.terms[0]
    r, l = results[main]["reader"], results[main]["less"]
    libraries = linked_libraries(reader)
    checks = []
    for term, key, limit in LESS_TARGETS:
        if term in results and term in args.terms and any(k == key for k, _ in script):
            value = ratio(results[term]["reader"][key], results[term]["less"][key])
            checks.append(("%s under %s at most %.2f x less's bytes" % (key, term, limit), value, value <= limit))
    for term, key, limit in MINIMUM_TARGETS:
        if term in least and any(k == key for k, _ in script):
            value = ratio(results[term]["reader"][key], least[term][key])
            checks.append(("%s under %s within %d%% of the minimum" % (key, term, round((limit - 1) * 100)),
                           value, value <= limit))
    for term, key, limit in BYTE_TARGETS:
        if term in results and term in args.terms and any(k == key for k, _ in script):
            value = results[term]["reader"][key]
            checks.append(("%s under %s at most %d bytes a press" % (key, term, limit), value, value <= limit))
    cpu = ratio(r["cpu_per_key"], l["cpu_per_key"])
    rss = ratio(r["peak_kib"], l["peak_kib"])
    checks.append(("CPU per key at most %.1f x less's (%s)" % (CPU_TARGET, main), cpu, cpu <= CPU_TARGET))
    if (main, "reader") in instructions:
        count = instructions[(main, "reader")]
        checks.append(("user instructions per key at most %d (%s)" % (INSTRUCTION_TARGET, main), count,
                       count <= INSTRUCTION_TARGET))
    checks.append(("peak resident memory at most 0.9 x less's (%s)" % main, rss, rss <= 0.9))
    ncurses = any("ncursesw" in name for name in libraries)
    checks.append(("no libncursesw in `ldd`", None, not ncurses))
    lines += ["## Targets", ""]
    for what, value, ok in checks:
        shown = "" if value is None else " (%.0f)" % value if value >= 100 else " (%.2f)" % value
        lines.append("- %s: %s%s" % (what, verdict(ok), shown))
    lines += ["", "Met %d of %d." % (sum(ok for _, _, ok in checks), len(checks)), ""]
    if args.core_results:
        lines += ["## The core in process", "",
                  "Against the test fake, no terminal (`core_bench`, Google Benchmark, median of "
                  "5 repetitions):", "", "| Benchmark | time | |", "|---|---:|---|"]
        lines += core_rows(args.core_results) + [""]
    return "\n".join(lines)


def core_rows(path):
    with open(path) as data:
        results = json.load(data)
    rows = []
    for entry in results.get("benchmarks", []):
        if entry.get("aggregate_name") not in (None, "median"):
            continue
        extra = ""
        if "bytes_per_second" in entry:
            extra = "%.0f MB/s" % (entry["bytes_per_second"] / 1e6)
        elif "items_per_second" in entry:
            extra = "%.0f keys/s" % entry["items_per_second"]
        rows.append("| `%s` | %.1f %s | %s |" % (entry["run_name"], entry["real_time"], entry["time_unit"], extra))
    return rows


# ------------------------------------------------------------- main


def take(measured, term, program, trace, args, results, calls):
    if measured.exit_status != 0:
        print("warning: %s under %s ended with %s" % (program, term, measured.exit_status), file=sys.stderr)
    keys = len(measured.keys)
    if keys < len(script_keys(args.script)):
        raise SystemExit("%s under %s took only %d keys" % (program, term, keys))
    if trace:
        counts = count_calls(trace, measured.key_window)
        calls[(term, program)] = (sum(counts.values()) / keys, counts, keys)
    else:
        results.setdefault(term, {}).setdefault(program, []).append(figures(measured, args.script))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", default=os.path.join(ROOT, "build", "reader"))
    parser.add_argument("--screens", default=os.path.join(ROOT, "build", "tests", "expected_screens"),
                        help="the expected-screens program (the core on the test fake)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--target-runs", type=int, default=9,
                        help="runs under the first TERM, whose CPU and memory the targets take")
    parser.add_argument("--echo", help="the key-echo program (bench/key_echo.cpp), for the floor a key costs")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--terms", default=",".join(TERMS))
    parser.add_argument("--out", default=os.path.join(HERE, "RESULTS.md"))
    parser.add_argument("--core-results", help="core_bench's JSON output, for its table")
    parser.add_argument("--text", help="the text to read (default: 65,000 bytes of words generated)")
    parser.add_argument("--keys", help="the key script, e.g. PgDn*20,Down*40 (default: %s)" % ",".join(
        "%s*%d" % item for item in SCRIPT))
    parser.add_argument("--smoke", action="store_true",
                        help="a short run (one TERM, a few keys, one run) to check the bench itself")
    args = parser.parse_args()
    args.terms = args.terms.split(",")
    args.script = SMOKE_SCRIPT if args.smoke else SCRIPT
    if args.keys:
        args.script = [(name, int(count or 1)) for name, _, count in
                       (item.strip().partition("*") for item in args.keys.split(","))]
    if args.smoke:
        args.runs, args.target_runs, args.terms = 1, 1, args.terms[:1]
    args.target_runs = max(args.runs, args.target_runs)
    # The programs run in the benchmark's own folder: their paths are made whole.
    reader = os.path.abspath(args.reader)
    args.echo = os.path.abspath(args.echo) if args.echo else None
    programs = [(reader, "reader"), (args.screens, "expected-screens program")]
    programs += [(args.echo, "key-echo program")] if args.echo else []
    for path, what in programs:
        if not os.access(path, os.X_OK):
            parser.error("no %s at %s (build it first)" % (what, path))
    for tool in ("less", "strace"):
        if shutil.which(tool) is None:
            parser.error("%s is not installed (tools/install-dependencies --tests or --bench)" % tool)
    started = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    load = [" ".join("%.1f" % v for v in os.getloadavg())]
    if args.text:
        with open(args.text, "rb") as source:
            text = source.read()
        args.text_description = "`%s` (%d bytes, %d lines)" % (
            os.path.relpath(os.path.abspath(args.text), ROOT), len(text), text.count(b"\n"))
    else:
        text = generate_text()
        args.text_description = ("65,000 bytes of words generated with a fixed seed (1,254 lines; "
                                 "12% empty, most 20-72 columns, 10% of 81-160 columns), LF line ends")
    root = tempfile.mkdtemp(prefix="reader-bench-")
    results, calls, least, instructions, floors = {}, {}, {}, {}, {}
    try:
        with open(os.path.join(root, "README.DAT"), "wb") as out:
            out.write(text)
        # The measured runs one at a time, the programs taking turns, so that
        # no run has another beside it and each program meets the machine as
        # the other does; then the traced ones, a few at once, as strace's
        # counts do not depend on the time they take. The first TERM, whose
        # CPU and memory the targets take, has the most runs: one run's CPU
        # moves by a third with the machine, so its median needs them.
        for run in range(args.target_runs):
            for term in args.terms if run < args.runs else args.terms[:1]:
                for program in PROGRAMS:
                    take(measure(program, reader, root, term, args.script), term, program, None,
                         args, results, calls)
                if args.echo:
                    floors.setdefault(term, []).append(echo_cpu_per_key(args.echo, root, term, args.script))
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            runs = {}
            for term in args.terms:
                for program in PROGRAMS:
                    trace = os.path.join(root, "trace-%s-%s" % (term, program))
                    future = pool.submit(measure, program, reader, root, term, args.script, trace)
                    runs[future] = (term, program, trace)
            for future in concurrent.futures.as_completed(runs):
                term, program, trace = runs[future]
                take(future.result(), term, program, trace, args, results, calls)
        for term in args.terms:
            least[term] = minimum_figures(term, args.screens, reader, text, args.script)
        if shutil.which("valgrind") and not args.smoke:
            for program in PROGRAMS:
                instructions[(args.terms[0], program)] = instructions_per_key(
                    program, reader, root, args.terms[0], args.script)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    ended = datetime.datetime.now().strftime("%H:%M")
    load.append(" ".join("%.1f" % v for v in os.getloadavg()))
    document = report(args, results, calls, instructions, least, reader, started, ended, load, floors)
    with open(args.out, "w") as out:
        out.write(document)
    print(document)
    print("\nwritten to %s" % args.out, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
