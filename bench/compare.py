#!/usr/bin/env python3
"""The reader against less in an 80x25 pseudo-terminal, on two texts (the
repository's README.DAT and 65,000 bytes of words generated) under several
terminal types, in one run: bytes per key for each key of the script beside
less's and beside this screen's minimum (bench/minimum.py, checked in the
terminal emulator model), user instructions per key by key (callgrind), CPU
per key against a floor program that answers each key with the bytes the
reader wrote for it in the same run (bench/recorded_floor.cpp), system calls
per key (strace), peak resident memory and the run-time libraries, and the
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
TERMS = ("xterm-256color", "xterm", "linux", "screen-256color")
# The texts read: a path, or GENERATED for the words of generate_text().
GENERATED = "generated"
TEXTS = (os.path.join(ROOT, "README.DAT"), GENERATED)
SCRIPT = [("PgDn", 20), ("Down", 40), ("Up", 40), ("PgUp", 20), ("Right", 10), ("Left", 10),
          ("End", 1), ("Home", 1)]
SMOKE_SCRIPT = [("PgDn", 2), ("Down", 3), ("Up", 2), ("PgUp", 1)]
# A key whose response is at most this many bytes did nothing on the screen.
NO_EFFECT_BYTES = 40
# The reader at e0d32ce, for the memory and library targets when no --before
# build is given: its libraries, and its median peak memory (KiB) under the
# first TERM, measured as --before on 2027-01-05. The same build's peak memory
# moves by several percent from one day's machine to another's (2,132 and
# 2,204 KiB on 2027-01-04), so --before, measured in the same run, is the
# sound comparison.
BEFORE_LIBRARIES = ("libc.so.6", "libtinfo.so.6")
BEFORE_PEAK_KIB = {"README.DAT": 2412, GENERATED: 2432}
# Peak memory counts as unchanged within this factor: single runs of the same
# build spread by about 6%, their medians by about 2%.
PEAK_TOLERANCE = 1.03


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



def script_keys(script):
    return [name for name, count in script for _ in range(count)]


def load_text(source):
    """(name, bytes, description) of a text of TEXTS."""
    if source == GENERATED:
        return (GENERATED, generate_text(),
                "65,000 bytes of words generated with a fixed seed (1,254 lines; 12% empty, most "
                "20-72 columns, 10% of 81-160 columns), LF line ends")
    with open(source, "rb") as data:
        text = data.read()
    return (os.path.basename(source), text, "`%s` (%d bytes, %d lines)" % (
        os.path.relpath(os.path.abspath(source), ROOT), len(text), text.count(b"\n")))


def text_heading(name):
    return "the generated text" if name == GENERATED else name


# ------------------------------------------------------------- measuring


PROGRAMS = {
    # name: (argv given the reader and the text's path, start bursts, quit keys)
    "reader": (lambda reader, path: [reader], 2, ("Esc",)),
    "less": (lambda reader, path: ["less", path], 1, ("q",)),
}
# The programs of a CPU round, in the order they take turns; the floor's
# argv is the floor program and the reader's recording of that round.
ROUND = ("reader", "less", "floor")


def program_environment(folder, term):
    """What every measured program runs with: the text's folder as its home,
    the TERM, a UTF-8 locale, and no history file for less."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder, "TERM": term,
            "LC_ALL": "C.UTF-8", "LESSHISTFILE": "-"}


def measure(program, reader, folder, term, script, trace=None, keep_data=False):
    """One run of a program on the text; with `trace` (a log path) under
    strace, for its system calls; with keep_data each key's response kept."""
    make_argv, bursts, quit_keys = PROGRAMS[program]
    argv = make_argv(reader, os.path.join(folder, "README.DAT"))
    if trace:
        argv = ["strace", "-f", "-qq", "-ttt", "-o", trace, "--"] + argv
    env = program_environment(folder, term)
    return term_meter.run(argv, script_keys(script), cwd=folder, env=env, quit_keys=quit_keys,
                          start_bursts=bursts, keep_data=keep_data)


def write_recording(measured, path):
    """The reader's response to each key, in order, as the floor program
    reads them: a decimal byte count, a line feed, the bytes."""
    with open(path, "wb") as out:
        for response in measured.keys:
            out.write(b"%d\n" % len(response.data) + response.data)


def measure_floor(floor, recording, folder, term, script):
    """One run of the floor program answering the script's keys from a
    recording, in the same pseudo-terminal and with the same keys as the
    reader."""
    env = program_environment(folder, term)
    return term_meter.run([floor, recording], script_keys(script), cwd=folder, env=env,
                          quit_keys=("Esc",), start_bursts=1, keep_data=False)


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


def script_prefixes(script):
    """The key lists whose callgrind counts give the instructions per key by
    key: the script cut after each of its groups, from none to all."""
    keys, prefixes = [], [[]]
    for name, count in script:
        keys = keys + [name] * count
        prefixes.append(keys)
    return prefixes


def instructions_by_key(counts, script):
    """{key: user instructions per key} from the counts of script_prefixes:
    each group's keys are the difference of the runs with and without them,
    with the keys before them sent in both; "all" is the whole script's."""
    out = {}
    for index, (name, count) in enumerate(script):
        out[name] = (counts[index + 1] - counts[index]) / count
    out["all"] = (counts[-1] - counts[0]) / len(script_keys(script))
    return out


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




# ------------------------------------------------------------- the report


def ratio(a, b):
    return a / b if b and not math.isnan(b) and not math.isnan(a) else float("nan")


def verdict(ok):
    """ok: True, False, or None for a target no stream can meet."""
    if ok is None:
        return "out of reach"
    return "met" if ok else "**missed**"


# Bytes per key: at most this many times the minimum, for every key, text and TERM.
MINIMUM_LIMIT = 1.02
# Bytes per key at most less's where both draw the same rows, on every text and TERM.
LESS_KEYS = ("PgDn", "PgUp", "Up", "Down")
# User instructions per key at most, by key (the first TERM, every text).
INSTRUCTION_LIMITS = {"Down": 20000, "Up": 20000, "PgDn": 110000, "PgUp": 110000,
                      "End": 110000, "Home": 110000, "Right": 70000, "Left": 70000}
# CPU per key at most this many times the same run's floor, on every text and TERM.
FLOOR_LIMIT = 1.3


def byte_table(med, least, script):
    lines = ["| Key | reader bytes/key | less bytes/key | reader/less | minimum | reader/minimum | target |",
             "|---|---:|---:|---:|---:|---:|---|"]
    for name, count in script:
        reader, less = med["reader"][name], med["less"][name]
        floor = least.get(name, float("nan"))
        targets = ["<= %.2f x minimum: %s" % (MINIMUM_LIMIT, verdict(ratio(reader, floor) <= MINIMUM_LIMIT))]
        if name in LESS_KEYS and floor > less:
            # This terminal's strings give no stream as short as less's
            # (less leaves the frame's sides and colours out).
            targets.append("<= less: %s (the minimum is above less)" % verdict(None))
        elif name in LESS_KEYS:
            targets.append("<= less: %s" % verdict(reader <= less))
        less_ratio = "did nothing" if less <= NO_EFFECT_BYTES else "%.2f" % ratio(reader, less)
        lines.append("| %s x%d | %.1f | %.1f | %s | %.1f | %.2f | %s |" % (
            name, count, reader, less, less_ratio, floor, ratio(reader, floor), "; ".join(targets)))
    return lines


def instruction_table(counts, script):
    lines = ["| Key | reader instructions/key | less | reader/less | target |", "|---|---:|---:|---:|---|"]
    reader, less = counts.get("reader", {}), counts.get("less", {})
    for name, count in script + [("all", len(script_keys(script)))]:
        r, l = reader.get(name, float("nan")), less.get(name, float("nan"))
        limit = INSTRUCTION_LIMITS.get(name)
        target = "<= %dk: %s" % (limit // 1000, verdict(r <= limit)) if limit else "-"
        shown = "%s x%d" % (name, count) if name != "all" else "the whole script"
        lines.append("| %s | %.0f | %.0f | %.2f | %s |" % (shown, r, l, ratio(r, l), target))
    return lines


def cpu_table(med, terms):
    lines = ["| TERM | reader us/key | floor us/key | reader/floor | less us/key | less/floor "
             "| reader/less | reader above the floor | target |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---|"]
    for term in terms:
        r, l, f = (med[term][p]["cpu_per_key"] for p in ("reader", "less", "floor"))
        lines.append("| %s | %.1f | %.1f | %.2f | %.1f | %.2f | %.2f | %.1f | <= %.1f x floor: %s |" % (
            term, r * 1e6, f * 1e6, ratio(r, f), l * 1e6, ratio(l, f), ratio(r, l), (r - f) * 1e6,
            FLOOR_LIMIT, verdict(ratio(r, f) <= FLOOR_LIMIT)))
    return lines


def cpu_by_key(med, term, script):
    r, f = med[term]["reader"], med[term]["floor"]
    return "CPU us per key by key under %s (reader / floor): %s." % (term, ", ".join(
        "%s %.0f/%.0f" % (name, r["cpu_" + name] * 1e6, f["cpu_" + name] * 1e6) for name, _ in script))


def run_spread(runs, term):
    """How far apart the single runs under one TERM came out: the noise the
    medians are taken over."""
    def span(program, key, scale):
        values = [r[key] * scale for r in runs[term][program]]
        return "%.0f-%.0f" % (min(values), max(values))
    return ("The %d runs under %s, lowest to highest: CPU us/key reader %s, floor %s, less %s; "
            "peak RSS KiB reader %s, less %s." % (
                len(runs[term]["reader"]), term, span("reader", "cpu_per_key", 1e6),
                span("floor", "cpu_per_key", 1e6), span("less", "cpu_per_key", 1e6),
                span("reader", "peak_kib", 1), span("less", "peak_kib", 1)))


def memory_table(med, calls, terms):
    lines = ["| TERM | system calls/key reader | less | floor | peak RSS KiB reader | less | reader/less |",
             "|---|---:|---:|---:|---:|---:|---:|"]
    for term in terms:
        cr, cl, cf = (calls.get((term, p)) for p in ("reader", "less", "floor"))
        r, l = med[term]["reader"], med[term]["less"]
        lines.append("| %s | %s | %s | %s | %.0f | %.0f | %.2f |" % (
            term, "%.2f" % cr[0] if cr else "-", "%.2f" % cl[0] if cl else "-", "%.2f" % cf[0] if cf else "-",
            r["peak_kib"], l["peak_kib"], ratio(r["peak_kib"], l["peak_kib"])))
    return lines


def call_breakdown(calls, terms):
    lines = []
    for term in terms:
        for program in ("reader", "less", "floor"):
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
  TERM of the tables. The texts: %(texts)s; each read by both programs as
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
  the keys. **The floor** is `bench/recorded_floor.cpp`: in each round it
  answers the same keys, in the same pseudo-terminal, each with one `read()`
  and one `write()` of exactly the bytes the reader wrote for that key in
  that round's run (recorded by the meter, read by the floor program whole
  before the first key), so its CPU per key is what the kernel and the
  pseudo-terminal cost the reader's answers, and the reader's time above it
  is the reader's own work. **Peak memory** is `VmHWM` just before the
  program is asked to leave. CPU and memory are medians of runs made one at
  a time with the programs taking turns (reader, less, the floor; reader,
  less, ...; the texts and the TERMs in turn), so that no measured run has
  another beside it and each meets the machine in the state the others do:
  %(target_runs)d runs under %(main)s and %(runs)d under the other TERMs. One
  run's CPU per key moves by a third or more with the machine (the runs'
  range is given below each table); byte counts do not vary between runs.
- **Instructions** per key, by key: the user instructions callgrind counts
  (valgrind, which the machine's load does not move) of a run with a group
  of the script's keys less those of a run without it, the keys before the
  group sent in both, so the start, the quit and the other keys are left
  out; under %(main)s.
- **System calls** per key: one more run of each program under
  `strace -f -ttt`, counting the calls that began between the first key and
  the end of the last response, divided by the keys.
- **Memory and libraries against the reader before**: %(before)s
- The runs that do not measure time (strace, callgrind, the minimum) run
  after the timed ones, %(jobs)d at once.
"""



def medians(runs):
    """{TERM: {program: {figure: median}}} of the runs of one text."""
    return {term: {p: {k: median([r[k] for r in per[p]]) for k in per[p][0]} for p in per}
            for term, per in runs.items()}


def text_checks(args, text, med):
    """(what, value, met) for each target on one text."""
    checks = []
    keys = [name for name, _ in args.script]
    for term in args.terms:
        least = text["least"].get(term, {})
        over = [(ratio(med[term]["reader"][k], least.get(k, float("nan"))), k) for k in keys]
        worst, key = max(over, key=lambda item: -1 if math.isnan(item[0]) else item[0])
        checks.append(("every key under %s at most %.2f x the minimum's bytes (the most: %s)" % (
            term, MINIMUM_LIMIT, key), worst, worst <= MINIMUM_LIMIT))
        for key in (k for k in LESS_KEYS if k in keys):
            value = ratio(med[term]["reader"][key], med[term]["less"][key])
            if least.get(key, 0.0) > med[term]["less"][key]:
                # This terminal's strings give no stream as short as less's.
                checks.append(("%s under %s at most less's bytes (the minimum is above less)" % (
                    key, term), value, None))
            else:
                checks.append(("%s under %s at most less's bytes" % (key, term), value, value <= 1.0))
    counts = text["instructions"].get("reader")
    if counts:
        for key in (k for k in keys if k in INSTRUCTION_LIMITS):
            checks.append(("%s at most %d user instructions a key (%s)" % (
                key, INSTRUCTION_LIMITS[key], args.terms[0]), counts[key], counts[key] <= INSTRUCTION_LIMITS[key]))
    for term in args.terms:
        value = ratio(med[term]["reader"]["cpu_per_key"], med[term]["floor"]["cpu_per_key"])
        checks.append(("CPU per key under %s at most %.1f x the same run's floor" % (term, FLOOR_LIMIT),
                       value, value <= FLOOR_LIMIT))
    before, after = text["peaks"]
    value = ratio(after, before)
    checks.append(("peak resident memory unchanged (%.0f KiB against %.0f before, %s)" % (
        after, before, args.terms[0]), value, value <= PEAK_TOLERANCE))
    return checks


def report(args, texts, reader, started, ended, load):
    script = args.script
    script_text = ", ".join("%s x%d" % item for item in script)
    main_term = args.terms[0]
    libraries = linked_libraries(reader)
    before_libraries = sorted(linked_libraries(args.before) if args.before else BEFORE_LIBRARIES)
    if args.before:
        before = ("`%s`, a build of the reader before the change, run after the floor in each "
                  "round under %s; the target compares the medians of its peak memory and this "
                  "build's." % (args.before, main_term))
    else:
        before = ("the figures recorded for the reader at e0d32ce (its libraries, and its median "
                  "peak memory on each text under %s); `--before BUILD` measures a build in the same "
                  "run instead." % main_term)
    lines = ["# Benchmarks", "",
             "The reader against `less` on the same texts in the same 80x25 terminal, under "
             "%s: the bytes each key costs, beside this screen's minimum; the user instructions "
             "per key by key; the CPU per key against a floor program answering with the reader's "
             "own bytes; the system calls, the memory and the libraries. Generated by "
             "`bench/compare.py` (%s to %s; load average %s at the start, %s at the end): do not "
             "edit by hand." % (", ".join(args.terms), started, ended, load[0], load[1]), "",
             "## Machine", ""] + machine_lines(reader) + [
             "", "## Regenerating", "",
             "    cmake --build build --target bench          # core benchmarks and this file",
             "    /usr/bin/python3 bench/compare.py           # this file alone",
             "",
             "The whole run takes about 20 minutes. `--before BUILD` (or "
             "`-DREADER_BENCH_BEFORE=BUILD` for the bench target) compares the memory and the "
             "libraries with a build of the reader before a change, measured in the same run. "
             "`bench/term_meter.py` measures one program with any key script, and "
             "`bench/minimum.py` prints the minimum for a text and keys (see their --help).", "",
             METHOD % {"script": script_text, "runs": args.runs, "target_runs": args.target_runs,
                       "main": main_term, "jobs": args.jobs, "before": before,
                       "texts": "; ".join("%s" % text["description"] for text in texts)}]
    all_checks = []
    for text in texts:
        heading = text_heading(text["name"])
        med = medians(text["runs"])
        lines += ["## %s" % heading[0].upper() + heading[1:], "", "The text: %s." % text["description"], "",
                  "### Bytes per key", ""]
        for term in args.terms:
            lines += ["TERM=%s:" % term, ""] + byte_table(med[term], text["least"].get(term, {}), script) + [""]
        if text["instructions"]:
            lines += ["### User instructions per key (%s)" % main_term, ""] + instruction_table(
                text["instructions"], script) + [""]
        lines += ["### CPU per key against the floor", ""] + cpu_table(med, args.terms) + [
            "", run_spread(text["runs"], main_term), "", cpu_by_key(med, main_term, script), "",
            "### System calls and memory", ""] + memory_table(med, text["calls"], args.terms) + [
            "", "System calls per key, the most frequent:", ""] + call_breakdown(text["calls"], args.terms) + [""]
        all_checks.append((heading, text_checks(args, text, med)))
    lines += ["## Targets", "",
              "Shown, not asserted: a missed target does not fail the run.", ""]
    met = total = beyond = 0
    for heading, checks in all_checks:
        lines += ["On %s:" % heading, ""]
        for what, value, ok in checks:
            shown = "" if value is None or math.isnan(value) else \
                " (%.0f)" % value if value >= 100 else " (%.3f)" % value
            lines.append("- %s: %s%s" % (what, verdict(ok), shown))
        lines.append("")
        met += sum(1 for _, _, ok in checks if ok is True)
        total += sum(1 for _, _, ok in checks if ok is not None)
        beyond += sum(1 for _, _, ok in checks if ok is None)
    same = libraries == before_libraries
    lines += ["The run-time libraries: %s (before: %s): %s." % (
        ", ".join(libraries), ", ".join(before_libraries), verdict(same)), ""]
    met, total = met + same, total + 1
    lines += ["Met %d of %d%s." % (met, total, " (and %d out of reach)" % beyond if beyond else ""), ""]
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



# ------------------------------------------------------------- main


def checked(measured, what, script):
    if measured.exit_status != 0:
        print("warning: %s ended with %s" % (what, measured.exit_status), file=sys.stderr)
    if len(measured.keys) < len(script_keys(script)):
        raise SystemExit("%s took only %d keys" % (what, len(measured.keys)))
    return measured


def timed_runs(args, texts, reader):
    """The CPU and memory runs, one at a time: for each round, each text and
    TERM, the reader (its responses kept), less, then the floor answering
    with that reader run's responses; under the first TERM then the build
    before a change, if given, for its peak memory."""
    for run in range(args.target_runs):
        for text in texts:
            for term in args.terms if run < args.runs else args.terms[:1]:
                per = text["runs"].setdefault(term, {})
                what = "%s on %s under %s" % ("%s", text["name"], term)
                measured = checked(measure("reader", reader, text["folder"], term, args.script, keep_data=True),
                                   what % "the reader", args.script)
                recording = os.path.join(text["folder"], "recording-%s" % term)
                write_recording(measured, recording)
                per.setdefault("reader", []).append(figures(measured, args.script))
                measured = checked(measure("less", reader, text["folder"], term, args.script),
                                   what % "less", args.script)
                per.setdefault("less", []).append(figures(measured, args.script))
                measured = checked(measure_floor(args.floor, recording, text["folder"], term, args.script),
                                   what % "the floor", args.script)
                per.setdefault("floor", []).append(figures(measured, args.script))
                if args.before and term == args.terms[0]:
                    measured = checked(measure("reader", args.before, text["folder"], term, args.script),
                                       what % "the reader before", args.script)
                    text["before_peaks"].append(measured.peak_rss_kib)


def untimed_runs(args, texts, reader):
    """strace, callgrind and the minimum, args.jobs at once: none of them
    depends on the time it takes."""
    keys = len(script_keys(args.script))
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {}
        for index, text in enumerate(texts):
            folder = text["folder"]
            for term in args.terms:
                jobs[pool.submit(minimum_figures, term, args.screens, reader, text["text"], args.script)] = \
                    (index, "least", term)
                for program in ("reader", "less", "floor"):
                    trace = os.path.join(folder, "trace-%s-%s" % (term, program))
                    if program == "floor":
                        future = pool.submit(traced_floor, args.floor, os.path.join(folder, "recording-%s" % term),
                                             folder, term, args.script, trace)
                    else:
                        future = pool.submit(measure, program, reader, folder, term, args.script, trace)
                    jobs[future] = (index, "calls", (term, program, trace))
            if shutil.which("valgrind") and not args.smoke:
                for program in PROGRAMS:
                    for step, prefix in enumerate(script_prefixes(args.script)):
                        jobs[pool.submit(instructions, program, reader, folder, args.terms[0], prefix)] = \
                            (index, "instructions", (program, step))
        counts = [{} for _ in texts]
        for future in concurrent.futures.as_completed(jobs):
            index, kind, key = jobs[future]
            text, value = texts[index], future.result()
            if kind == "least":
                text["least"][key] = value
            elif kind == "calls":
                term, program, trace = key
                checked(value, "%s on %s under %s under strace" % (program, text["name"], term), args.script)
                calls = count_calls(trace, value.key_window)
                text["calls"][(term, program)] = (sum(calls.values()) / keys, calls, keys)
            else:
                counts[index].setdefault(key[0], {})[key[1]] = value
    for index, text in enumerate(texts):
        for program, by_step in counts[index].items():
            text["instructions"][program] = instructions_by_key(
                [by_step[step] for step in range(len(by_step))], args.script)
        after = median([r["peak_kib"] for r in text["runs"][args.terms[0]]["reader"]])
        before = median(text["before_peaks"]) if args.before else \
            BEFORE_PEAK_KIB.get(text["name"], float("nan"))
        text["peaks"] = (before, after)


def traced_floor(floor, recording, folder, term, script, trace):
    env = program_environment(folder, term)
    argv = ["strace", "-f", "-qq", "-ttt", "-o", trace, "--", floor, recording]
    return term_meter.run(argv, script_keys(script), cwd=folder, env=env, quit_keys=("Esc",),
                          start_bursts=1, keep_data=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", default=os.path.join(ROOT, "build", "reader"))
    parser.add_argument("--screens", default=os.path.join(ROOT, "build", "tests", "expected_screens"),
                        help="the expected-screens program (the core on the test fake)")
    parser.add_argument("--floor", default=os.path.join(ROOT, "build", "bench", "recorded_floor"),
                        help="the floor program (bench/recorded_floor.cpp)")
    parser.add_argument("--before", help="a build of the reader before a change, whose peak memory and "
                        "libraries the targets compare with (default: the figures recorded in compare.py)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--target-runs", type=int, default=9,
                        help="runs under the first TERM, whose figures the instructions take")
    parser.add_argument("--jobs", type=int, default=4,
                        help="untimed runs (strace, callgrind, the minimum) at once")
    parser.add_argument("--terms", default=",".join(TERMS))
    parser.add_argument("--out", default=os.path.join(HERE, "RESULTS.md"))
    parser.add_argument("--core-results", help="core_bench's JSON output, for its table")
    parser.add_argument("--text", action="append",
                        help="a text to read, or %r for the words generated; may be given more than once "
                        "(default: the repository's README.DAT and the generated text)" % GENERATED)
    parser.add_argument("--keys", help="the key script, e.g. PgDn*20,Down*40 (default: %s)" % ",".join(
        "%s*%d" % item for item in SCRIPT))
    parser.add_argument("--smoke", action="store_true",
                        help="a short run (one TERM, a few keys, one run, no callgrind) to check the bench itself")
    args = parser.parse_args()
    args.terms = args.terms.split(",")
    args.script = SMOKE_SCRIPT if args.smoke else SCRIPT
    if args.keys:
        args.script = [(name, int(count or 1)) for name, _, count in
                       (item.strip().partition("*") for item in args.keys.split(","))]
    if args.smoke:
        args.runs, args.target_runs, args.terms = 1, 1, args.terms[:1]
    args.target_runs = max(args.runs, args.target_runs)
    # The programs run in the benchmark's own folders: their paths are made whole.
    reader = os.path.abspath(args.reader)
    args.floor = os.path.abspath(args.floor)
    args.screens = os.path.abspath(args.screens)
    args.before = os.path.abspath(args.before) if args.before else None
    programs = [(reader, "reader"), (args.screens, "expected-screens program"), (args.floor, "floor program")]
    programs += [(args.before, "reader to compare with")] if args.before else []
    for path, what in programs:
        if not os.access(path, os.X_OK):
            parser.error("no %s at %s (build it first)" % (what, path))
    for tool in ("less", "strace"):
        if shutil.which(tool) is None:
            parser.error("%s is not installed (tools/install-dependencies --tests or --bench)" % tool)
    started = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    load = [" ".join("%.1f" % v for v in os.getloadavg())]
    root = tempfile.mkdtemp(prefix="reader-bench-")
    texts = []
    try:
        for index, source in enumerate(args.text or TEXTS):
            name, data, description = load_text(source)
            folder = os.path.join(root, "text%d" % index)
            os.mkdir(folder)
            with open(os.path.join(folder, "README.DAT"), "wb") as out:
                out.write(data)
            texts.append({"name": name, "text": data, "description": description, "folder": folder,
                          "runs": {}, "calls": {}, "least": {}, "instructions": {}, "peaks": None,
                          "before_peaks": []})
        timed_runs(args, texts, reader)
        untimed_runs(args, texts, reader)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    ended = datetime.datetime.now().strftime("%H:%M")
    load.append(" ".join("%.1f" % v for v in os.getloadavg()))
    document = report(args, texts, reader, started, ended, load)
    with open(args.out, "w") as out:
        out.write(document)
    print(document)
    print("\nwritten to %s" % args.out, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
