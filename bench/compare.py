#!/usr/bin/env python3
"""The reader against less, plain and with -X, on the same generated text
and the same 80x25 terminal: bytes per key for each key script and their
ratio, CPU per 1,000 keys, peak memory and the time to the first full screen.
Each figure is the median of --runs runs. One command:

    python3 bench/compare.py --reader build/reader
"""

import argparse
import concurrent.futures
import math
import os
import platform
import random
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import term_meter  # noqa: E402

TEXT_BYTES = 65000
SCRIPTS = [("PgDn", 40), ("Down", 200), ("Up", 100), ("PgUp", 20), ("Right", 10), ("End", 1), ("Home", 1)]
# A key whose response is at most this many bytes did nothing on the screen
# (a beep, a prompt redrawn); its ratio would mean nothing.
NO_EFFECT_BYTES = 40

WORDS = (
    "the reader shows one text file page at a time and a user can move line by line or "
    "look past the right edge of long lines installation notes changes support files "
    "printer keyboard screen colour frame window title configuration block distributor "
    "copy program folder terminal banner count settle delay scrambled mask byte offset"
).split()


def generate_text(ending, size=TEXT_BYTES, seed=8):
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
    # name: (argv given the text's path, start bursts, quit keys)
    "reader": (lambda reader, path: [reader], 2, ("Esc",)),
    "less": (lambda reader, path: ["less", path], 1, ("q",)),
    "less -X": (lambda reader, path: ["less", "-X", path], 1, ("q",)),
}


def script_keys():
    keys = []
    for name, count in SCRIPTS:
        keys += [name] * count
    return keys


def settle_end(first_reading):
    """When the reader's settle delay ends, given the wall-clock time of its
    first seconds reading: the first whole second whose reading differs from
    that one by 2 or more (59 to 0 already differs by 59)."""
    first = math.floor(first_reading)
    s0 = first % 60
    for k in range(1, 4):
        now = (s0 + k) % 60
        if abs(now - s0) >= 2:
            return first + k
    return first + 2


def measure(program, reader, folder, term):
    make_argv, bursts, quit_keys = PROGRAMS[program]
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": folder,
        "TERM": term,
        "LC_ALL": "C.UTF-8",
        "LESSHISTFILE": "-",
    }
    measured = term_meter.run(make_argv(reader, os.path.join(folder, "README.DAT")), script_keys(),
                              cwd=folder, env=env, quit_keys=quit_keys, start_bursts=bursts,
                              keep_data=True)
    return measured


def figures(program, measured):
    """The per-run numbers the report takes medians of."""
    out = {}
    index = 0
    for name, count in SCRIPTS:
        responses = measured.keys[index : index + count]
        index += count
        out[name] = sum(r.size for r in responses) / len(responses) if responses else float("nan")
        out["cpu_" + name] = sum(r.cpu for r in responses) / len(responses) if responses else float("nan")
    # Whether End took less to the end of the text: its prompt says so.
    out["end_shown"] = any(r.name == "End" and b"(END)" in r.data for r in measured.keys)
    keys = len(measured.keys)
    out["cpu_per_1000"] = measured.key_cpu_seconds / keys * 1000 if keys else float("nan")
    out["cpu_total"] = measured.cpu_seconds
    out["peak_kib"] = measured.peak_rss_kib
    out["exit"] = measured.exit_status
    start = measured.start
    out["first_screen_ms"] = start[0].last * 1000 if start else float("nan")
    if program == "reader" and len(start) >= 2:
        # The first reading follows the banner after one 10 ms clock poll.
        end = settle_end(measured.wall_origin + start[0].last + 0.010) - measured.wall_origin
        out["viewer_after_settle_ms"] = (start[1].last - end) * 1000
    return out


def median(values):
    values = [v for v in values if v is not None and not (isinstance(v, float) and math.isnan(v))]
    return statistics.median(values) if values else float("nan")


def report(results, runs, term):
    """results: {(variant, program): [figures per run]}."""
    lines = []
    variants = sorted({v for v, _ in results}, key=lambda v: ["LF", "CRLF"].index(v))
    for variant in variants:
        med = {p: {k: median([r[k] for r in results[(variant, p)]]) for k in results[(variant, p)][0]}
               for v, p in results if v == variant}
        lines.append(f"### {variant} text ({TEXT_BYTES} bytes), TERM={term}, 80x25, median of {runs} runs")
        lines.append("")
        lines.append("| Script | reader bytes/key | less bytes/key | ratio | less -X bytes/key | ratio |")
        lines.append("|---|---:|---:|---:|---:|---:|")
        for name, count in SCRIPTS:
            reader = med["reader"][name]
            row = [f"{name} x{count}", f"{reader:.1f}"]
            for other in ("less", "less -X"):
                if other not in med:
                    row += ["-", "-"]
                    continue
                value = med[other][name]
                row.append(f"{value:.1f}")
                row.append("did nothing" if value <= NO_EFFECT_BYTES else f"{reader / value:.2f}")
            lines.append("| " + " | ".join(row) + " |")
        lines.append("")
        lines.append("| Program | CPU ms per 1,000 keys | CPU s whole run | peak RSS KiB | first full screen ms |")
        lines.append("|---|---:|---:|---:|---:|")
        for program in [p for p in ("reader", "less", "less -X") if p in med]:
            m = med[program]
            lines.append(f"| {program} | {m['cpu_per_1000'] * 1000:.0f} | {m['cpu_total']:.3f} | "
                         f"{m['peak_kib']:.0f} | {m['first_screen_ms']:.1f} |")
        m = med["reader"]
        lines.append("")
        lines.append("CPU microseconds per key, by script: " + "; ".join(
            f"{name} " + " / ".join(f"{med[p]['cpu_' + name] * 1e6:.0f}" for p in ("reader", "less", "less -X") if p in med)
            for name, _ in SCRIPTS) + " (" + " / ".join(p for p in ("reader", "less", "less -X") if p in med) + ")")
        lines.append("")
        lines.append(f"Reader: banner {m['first_screen_ms']:.1f} ms after start; viewer complete "
                     f"{m['viewer_after_settle_ms']:.1f} ms after the settle delay ends "
                     f"(the delay's clock is polled every 10 ms).")
        for program in [p for p in ("less", "less -X") if p in med]:
            shown = all(r["end_shown"] for r in results[(variant, program)])
            lines.append(f"{program}: End {'showed' if shown else 'did NOT show'} the (END) prompt in every run.")
        if "less" not in med:
            continue
        ratios = {name: med["reader"][name] / med["less"][name] for name, _ in SCRIPTS
                  if med["less"][name] > NO_EFFECT_BYTES}
        checks = [
            ("PgDn <= less", ratios.get("PgDn", math.inf) <= 1.0),
            ("PgUp <= less", ratios.get("PgUp", math.inf) <= 1.0),
            ("Down <= 1.5 x less", ratios.get("Down", math.inf) <= 1.5),
            ("Up <= 1.5 x less", ratios.get("Up", math.inf) <= 1.5),
            ("peak memory <= less", m["peak_kib"] <= med["less"]["peak_kib"]),
            ("CPU per 1,000 keys <= less", m["cpu_per_1000"] <= med["less"]["cpu_per_1000"]),
        ]
        lines.append("")
        lines.append("Targets against plain less: " + "; ".join(
            f"{what}: {'met' if ok else 'MISSED'}" for what, ok in checks))
        lines.append("")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", default="build/reader")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--variants", default="LF,CRLF")
    parser.add_argument("--programs", default="reader,less,less -X")
    args = parser.parse_args()
    reader = os.path.abspath(args.reader)
    if not os.access(reader, os.X_OK):
        parser.error(f"no reader at {reader}")
    if shutil.which("less") is None:
        parser.error("less is not installed")
    root = tempfile.mkdtemp(prefix="reader-bench-")
    endings = {"LF": b"\n", "CRLF": b"\r\n"}
    tasks = []
    try:
        for variant in args.variants.split(","):
            folder = os.path.join(root, variant)
            os.mkdir(folder)
            with open(os.path.join(folder, "README.DAT"), "wb") as out:
                out.write(generate_text(endings[variant]))
            for program in args.programs.split(","):
                for _ in range(args.runs):
                    tasks.append((variant, program, folder))
        results = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(measure, p, reader, f, args.term): (v, p) for v, p, f in tasks}
            for future in concurrent.futures.as_completed(futures):
                variant, program = futures[future]
                measured = future.result()
                if measured.exit_status != 0:
                    print(f"warning: {program} ({variant}) ended with {measured.exit_status}", file=sys.stderr)
                results.setdefault((variant, program), []).append(figures(program, measured))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"Machine: {platform.machine()}, {os.cpu_count()} CPUs; Python {platform.python_version()}")
    print()
    print(report(results, args.runs, args.term))
    return 0


if __name__ == "__main__":
    sys.exit(main())
