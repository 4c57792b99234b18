#!/usr/bin/env python3
"""Checks the floor program (bench/recorded_floor.cpp) in a pseudo-terminal:
each key gets its own recorded answer, in order and byte for byte (escape
sequences, line feeds and every byte value, an answer of several kilobytes,
an answer that looks like a record's count), a key past the recording gets
none, and a malformed or missing recording is refused before any key.

    recorded_floor_check.py BUILD/bench/recorded_floor
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import compare  # noqa: E402
import term_meter  # noqa: E402

ANSWERS = [
    b"\x1b[H\x1b[2J" + b"a page\r\n" * 20,
    b"\n",
    bytes(range(256)),
    b"12\nnot a record",  # the floor must not read records inside an answer
    b"\x1b[25;1H" + b"x" * 6000,  # more than the pseudo-terminal takes in one go
    b"\x1b",
]
KEYS = ["PgDn", "Down", "Up", "PgUp", "Right", "Left"]


def main():
    floor = os.path.abspath(sys.argv[1])
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "recording")
        recorded = term_meter.Measurement(keys=[term_meter.KeyResponse(k, b"", len(a), 0.0, data=a)
                                                for k, a in zip(KEYS, ANSWERS)])
        compare.write_recording(recorded, recording)
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}
        measured = term_meter.run([floor, recording], KEYS + ["End"], cwd=folder, env=env,
                                  first_wait=0.3, keep_data=True)
        got = [response.data for response in measured.keys]
        for index, answer in enumerate(ANSWERS):
            if index >= len(got) or got[index] != answer:
                problems.append("key %d (%s): answered %r, recorded %r" % (
                    index + 1, KEYS[index], (got[index] if index < len(got) else b"")[:60], answer[:60]))
        if len(got) > len(ANSWERS) and got[len(ANSWERS)]:
            problems.append("the key past the recording got %r" % got[len(ANSWERS)][:60])
        if measured.exit_status != 0:
            problems.append("exit status %s after a lone Esc" % measured.exit_status)
        for content in (b"5\nabc", b"x\nabc", b"\nabc"):
            with open(recording, "wb") as out:
                out.write(content)
            done = subprocess.run([floor, recording], stdin=subprocess.DEVNULL, capture_output=True, timeout=5)
            if done.returncode != 2 or done.stdout:
                problems.append("the malformed recording %r: exit %d, wrote %r" % (
                    content, done.returncode, done.stdout))
        done = subprocess.run([floor, os.path.join(folder, "none")], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=5)
        if done.returncode != 2 or done.stdout:
            problems.append("a missing recording: exit %d, wrote %r" % (done.returncode, done.stdout))
    for problem in problems:
        print("recorded_floor: " + problem, file=sys.stderr)
    print("recorded_floor: %d answers checked, %d problems" % (len(ANSWERS), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
