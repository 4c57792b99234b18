"""How reader-config's preparation does on texts as they come: every read-me,
news file, change list, author list and licence under /usr/share/doc
(gzipped ones unpacked), prepared with no option. Prints the share of UTF-8 texts prepared,
how the texts that are not UTF-8 are named, that every prepared text ends in
CR LF, and the characters that still stop a job; then how the layout for the
72 columns the window shows of a line does on them (lines wider than the window, lines past the
148 columns the reader can reach), and, given a folder of Markdown read-mes,
how its Markdown layout does beside pandoc's plain text and lowdown's
terminal output on the same files; the time to lay out 64 KiB; and the
reader's time to its banner and peak memory on a read-me, against another
build of the reader (today's).

    bench/text_corpus.py [--out FILE] [--markdown FOLDER] [--layout-time PROGRAM]
                         [--reader PROGRAM [--reader-before PROGRAM]]
                         build/reader-config [FOLDER...]
"""
import collections
import fcntl
import gzip
import os
import pathlib
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

NAMES = re.compile(r"^(README|NEWS|CHANGES|AUTHORS|copyright|LICEN[SC]E|COPYING)",
                   re.IGNORECASE)
LARGEST = 64 * 1024 * 1024


def corpus(folders):
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.is_symlink() or not path.is_file() or not NAMES.match(path.name):
                continue
            data = path.read_bytes()
            if path.suffix == ".gz":
                try:
                    data = gzip.decompress(data)
                except OSError:
                    continue
            if data and len(data) <= LARGEST and b"\0" not in data[:4096]:
                yield str(path), data


def has_ideographs_or_emoji(text):
    """Whether `text` holds what no fold is meant for: CJK ideographs, kana,
    Hangul, the scripts ICU reads no Latin for (Sinhala, Lao), emoji."""
    for character in text:
        point = ord(character)
        if (0x0D80 <= point <= 0x0DFF or 0x0E80 <= point <= 0x0EFF or 0x2E80 <= point <= 0x9FFF
                or 0xAC00 <= point <= 0xD7AF or 0xF900 <= point <= 0xFAFF or point >= 0x1F000
                or 0x2600 <= point <= 0x27BF):
            return True
    return False


def prepare(tool, data, work, *options, name="in.txt"):
    source = os.path.join(work, name)
    made = os.path.join(work, "out.txt")
    with open(source, "wb") as out:
        out.write(data)
    if os.path.exists(made):
        os.remove(made)
    done = subprocess.run([tool, "prepare", *options, source, made], capture_output=True)
    result = open(made, "rb").read() if done.returncode == 0 else None
    return done.returncode, done.stderr.decode("utf-8", "replace"), result


WIDTH = 72  # the columns of a line the window shows
REACH = 148
SCREEN_LINES = 19  # the text lines of the reader's window


def shown_lines(prepared):
    """The lines of a prepared text as the screen shows them."""
    return prepared.decode("cp437").split("\r\n")


def looks_preformatted(line):
    """A line of code or of a table, as the layout itself would leave it: set
    in by four, box or bar characters, column gaps, more signs than letters."""
    if line.startswith("    ") or "\t" in line or re.search(r"[\u2500-\u259f|]", line):
        return True
    if re.search(r"\S {2,}\S", line.strip()):
        return True
    letters = sum(c.isalnum() for c in line)
    return sum(not c.isalnum() and not c.isspace() for c in line) > letters


def one_word(line):
    """A line that is one word (an address), after a link list's "[3]": a
    word wider than the window stays whole."""
    return len(re.sub(r"^\s*\[[0-9]+\]\s*", "", line).split()) <= 1


def wide_prose(lines):
    """A line wider than the window that is neither code nor a table (code
    is set in, by two columns or more, by all three Markdown layouts), nor
    one word."""
    return any(len(line) > WIDTH and not looks_preformatted(line) and not line.startswith("  ")
               and not one_word(line) for line in lines)


def past_reach(lines):
    return sum(len(line) > REACH for line in lines)


def layout_name(path):
    base = path[:-3] if path.endswith(".gz") else path
    return "in.md" if base.lower().endswith((".md", ".markdown")) else "in.txt"


# ------------------------------------------------------------ Markdown read-mes

ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)")
DRAWN = re.compile(r"[\u2500-\u259f\u2219]")


def words_of(text):
    """Runs of ASCII letters and digits: the layout's output is folded to code
    page 437 (an ellipsis is three dots, a curly quote straight), so the
    other characters are left out on both sides."""
    return re.findall(r"[0-9A-Za-z]+", DRAWN.sub(" ", text))


def unroll_row(lines, at, made):
    """The row lines from `at` read a column at a time; where they end."""
    columns, end = lines[at].split("\u2502"), at + 1
    while end < len(lines):
        parts = lines[end].split("\u2502")
        if len(parts) != len(columns) or parts[-1]:
            break
        columns = [a + " " + b for a, b in zip(columns, parts)]
        end += 1
    made.append(" \u2502 ".join(columns))
    return end


def unrolled_tables(text, choices=0):
    """The text with its tables read row by row, as the tests' check does: a
    table that rules every row (its cells wrapped) has its rows between
    rules; one ruled under its header only is read as a line a row or, bit k
    of `choices` set, as one wrapped row."""
    lines, made, at, ambiguous = text.split("\n"), [], 0, 0
    while at < len(lines):
        if not lines[at].endswith("\u2510"):
            made.append(lines[at])
            at += 1
            continue
        end = at + 1
        while end < len(lines) and not lines[end].endswith("\u2518"):
            end += 1
        rules = sum(line.endswith("\u2524") for line in lines[at:end])
        whole_rows = rules >= 2 or (choices >> ambiguous) & 1
        ambiguous += rules < 2
        made.append(lines[at])
        at, header = at + 1, True
        while at < min(end, len(lines)):
            if lines[at].endswith("\u2524"):
                header = False
                made.append(lines[at])
                at += 1
            elif header or whole_rows:
                at = unroll_row(lines, at, made)
            else:
                made.append(lines[at])
                at += 1
    return "\n".join(made)


def keeps_words(plain, laid_out):
    """Every letter and digit of the parser's plain text among the layout's,
    in order (what is added, link numbers and alt texts, is passed over)."""
    wanted = words_of(plain)
    for reading in (unrolled_tables(laid_out, choices) for choices in range(64)):
        letters, at = "".join(words_of(reading)), 0
        for letter in "".join(wanted):
            at = letters.find(letter, at)
            if at < 0:
                break
            at += 1
        else:
            return True
    return False


def markup_left(lines):
    outside = [line for line in lines if not line.startswith("    ")]
    return any("](" in line or "**" in line or "<img" in line or line.lstrip().startswith("###")
               for line in outside)


def first_heading_words(source):
    """The first words of the read-me's first heading (ATX or setext), if any."""
    lines = source.splitlines()
    for number, line in enumerate(lines):
        match = re.match(r"^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match and number + 1 < len(lines) and re.match(r"^ {0,3}(=+|-+)\s*$", lines[number + 1]) \
                and line.strip() and not line.startswith("    "):
            match = re.match(r"^\s*(.*)$", line)
        if match:
            words = words_of(re.sub(r"<[^>]*>|!?\[|\]\([^)]*\)", " ", match.group(1)))
            if words:
                return words[:2]
    return None


def on_first_screen(heading, lines):
    if heading is None:
        return None
    first = " ".join(lines[:SCREEN_LINES])
    return all(word in first for word in heading)


def markdown_layouts(tool, folder, work):
    """Each read-me laid out by the tool, by pandoc and by lowdown."""
    have = {"pandoc": shutil.which("pandoc"), "lowdown": shutil.which("lowdown")}
    for path in sorted(pathlib.Path(folder).glob("*.md")):
        data = path.read_bytes()
        try:
            source = data.decode("utf-8")
        except UnicodeDecodeError:
            continue
        plain = subprocess.run(["cmark-gfm", "-e", "table", "-e", "strikethrough", "-e", "autolink",
                                "-e", "tasklist", "-t", "plaintext", str(path)],
                               capture_output=True).stdout.decode("utf-8", "replace")
        outputs = {}
        started = time.perf_counter()
        status, _, made = prepare(tool, data, work, "--replace", "?", name="in.md")
        if status == 0:
            outputs["reader-config"] = shown_lines(made)
        if have["pandoc"]:
            done = subprocess.run(["pandoc", "-f", "gfm", "-t", "plain", "--columns=%d" % WIDTH,
                                   str(path)], capture_output=True)
            outputs["pandoc -t plain"] = done.stdout.decode("utf-8", "replace").split("\n")
        if have["lowdown"]:
            done = subprocess.run(["lowdown", "-tterm", "--term-width=%d" % WIDTH,
                                   "--term-columns=%d" % WIDTH, str(path)], capture_output=True)
            outputs["lowdown -tterm"] = ANSI.sub("", done.stdout.decode("utf-8", "replace")).split("\n")
        del started
        yield path.name, source, plain, outputs


def markdown_report(tool, folder, work, print):
    tools = ["reader-config", "pandoc -t plain", "lowdown -tterm"]
    counts = {name: collections.Counter() for name in tools}
    texts = 0
    for name, source, plain, outputs in markdown_layouts(tool, folder, work):
        texts += 1
        heading = first_heading_words(source)
        for program, lines in outputs.items():
            c = counts[program]
            c["texts"] += 1
            c["wide"] += wide_prose(lines)
            c["past reach lines"] += past_reach(lines)
            c["past reach texts"] += past_reach(lines) > 0
            c["markup"] += markup_left(lines)
            c["words kept"] += keeps_words(plain, "\n".join(lines))
            first = on_first_screen(heading, lines)
            if first is not None:
                c["with a heading"] += 1
                c["heading on first screen"] += first
    print("\n## Markdown read-mes\n")
    print("%d Markdown read-mes in %s (from Debian packages' docs and well-known npm packages; "
          "none written here), laid out for %d columns by reader-config (`--replace '?'` for "
          "emoji), by `pandoc -f gfm -t plain --columns=%d` and by `lowdown -tterm "
          "--term-width=%d`. A line counts as code or table when it is set in by four, holds box "
          "or bar characters or a column gap, or has more signs than letters. The words are "
          "cmark-gfm's own plain text's: each of their letters and digits (ASCII, since the "
          "output is folded) found in order among each output's, a wrapped table read a cell "
          "at a time.\n" % (texts, folder, WIDTH, WIDTH, WIDTH))
    print("| | " + " | ".join(tools) + " | goal |")
    print("|---|" + "---|" * (len(tools) + 1))
    share = lambda part, whole: "%d of %d" % (part, whole)
    rows = [
        ("texts with a line wider than %d outside code and tables" % WIDTH, "wide", "none"),
        ("texts with lines past %d columns (never shown)" % REACH, "past reach texts", "none"),
        ("lines past %d columns" % REACH, "past reach lines", "none"),
        ("texts with markup left outside code (`](`, `**`, `<img`, `###`)", "markup", "none"),
        ("texts whose every word of the parser's plain text is kept in order", "words kept", "all"),
        ("first heading's words on the first screen (%d lines)" % SCREEN_LINES,
         "heading on first screen", "all"),
    ]
    for label, key, goal in rows:
        cells = []
        for program in tools:
            c = counts[program]
            whole = c["with a heading"] if key == "heading on first screen" else c["texts"]
            cells.append(str(c[key]) if key == "past reach lines" else share(c[key], whole))
        print("| %s | %s | %s |" % (label, " | ".join(cells), goal))


# ------------------------------------------------------------ times and memory

def layout_times(program, markdown_folder, print):
    plain_texts = sorted(str(p) for p in pathlib.Path("/usr/share/doc").glob("*/README")
                         if p.is_file() and not p.is_symlink())
    print("\n## Time to lay out 64 KiB\n")
    print("`bench/layout_time` (in process, the median of 41 runs; goal: under 5 ms):\n")
    print("```")
    print(subprocess.run([program, "plain", *plain_texts], capture_output=True,
                         text=True).stdout.strip() + " (the READMEs of /usr/share/doc)")
    if markdown_folder:
        texts = sorted(str(p) for p in pathlib.Path(markdown_folder).glob("*.md"))
        print(subprocess.run([program, "markdown", *texts], capture_output=True,
                             text=True).stdout.strip() + " (the Markdown read-mes)")
    print("```")


def reader_run(reader, path):
    """Seconds to the banner's line count and the peak resident KiB of one
    run of `reader FILE` in an 80x25 pseudo-terminal, left with Esc."""
    peak = 0
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
    started = time.perf_counter()
    process = subprocess.Popen([reader, path], stdin=slave, stdout=slave, stderr=slave, env=env,
                               start_new_session=True)
    os.close(slave)
    seen, banner = b"", None
    while time.perf_counter() - started < 10:
        ready, _, _ = select.select([master], [], [], 0.01)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                break
            if banner is None and re.search(rb"Lines:\s*[0-9]", seen):
                banner = time.perf_counter() - started
        if banner is not None and time.perf_counter() - started > banner + 0.3:
            break
    # The peak of the program itself: the child's own usage would count the
    # interpreter it was forked from.
    with open("/proc/%d/status" % process.pid) as status:
        peak = int(re.search(r"VmHWM:\s*([0-9]+)", status.read()).group(1))
    os.write(master, b"\x1b")
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        try:
            if not ready or not os.read(master, 65536):
                break
        except OSError:
            break
    process.wait()
    os.close(master)
    return banner, peak


def reader_report(readers, read_me, print):
    print("\n## `reader FILE` on a read-me\n")
    print("`%s` (%d bytes) given as FILE, in an 80x25 pseudo-terminal (xterm-256color): the "
          "time from the start to the banner's line count and the peak resident memory, the "
          "median of 7 runs each.\n" % (read_me, os.path.getsize(read_me)))
    print("| reader | to the banner (ms) | peak resident (KiB) |")
    print("|---|---|---|")
    for label, reader in readers:
        runs = [reader_run(reader, read_me) for _ in range(7)]
        banners = [b for b, _ in runs if b is not None]
        time_ms = "%.1f" % (1000 * statistics.median(banners)) if banners else "no banner seen"
        print("| %s | %s | %d |" % (label, time_ms, statistics.median(m for _, m in runs)))


def main():
    arguments = sys.argv[1:]
    out = sys.stdout
    markdown_folder = layout_program = reader = reader_before = None
    while arguments[:1] and arguments[0].startswith("--"):
        option, value = arguments[0], arguments[1]
        arguments = arguments[2:]
        if option == "--out":
            out = open(value, "w", encoding="utf-8")
        elif option == "--markdown":
            markdown_folder = value
        elif option == "--layout-time":
            layout_program = value
        elif option == "--reader":
            reader = value
        elif option == "--reader-before":
            reader_before = value
    tool = arguments[0]
    folders = arguments[1:] or ["/usr/share/doc"]
    counts = collections.Counter()
    blockers = collections.Counter()
    named = collections.Counter()
    unended = []
    others = []
    layout = collections.Counter()
    with tempfile.TemporaryDirectory() as work:
        for path, data in corpus(folders):
            counts["texts"] += 1
            try:
                plain = has_ideographs_or_emoji(data.decode("utf-8"))
                utf8 = True
            except UnicodeDecodeError:
                utf8 = False
            status, err, made = prepare(tool, data, work, name=layout_name(path))
            if made is not None and not made.endswith(b"\r\n"):
                unended.append(path)
            if utf8 and status == 0:
                _, _, as_it_stands = prepare(tool, data, work, "--no-wrap")
                before, after = shown_lines(as_it_stands), shown_lines(made)
                layout["texts"] += 1
                layout["markdown"] += layout_name(path) == "in.md"
                layout["wide before"] += any(len(line) > WIDTH for line in before)
                layout["wide prose before"] += wide_prose(before)
                layout["wide prose after"] += wide_prose(after)
                layout["wide after"] += any(len(line) > WIDTH for line in after)
                layout["past reach before"] += past_reach(before) > 0
                layout["past reach after"] += past_reach(after) > 0
                layout["changed"] += made != as_it_stands
            if utf8:
                counts["utf8"] += 1
                if not plain:
                    counts["utf8 without ideographs"] += 1
                    counts["utf8 without ideographs prepared"] += status == 0
                counts["utf8 beyond ASCII"] += any(byte >= 0x80 for byte in data)
                if status == 0:
                    counts["utf8 prepared"] += 1
                    counts["utf8 with folds"] += "folded to" in err or "left out" in err
                else:
                    counts["utf8 refused"] += 1
                    for point in set(re.findall(r"U\+([0-9A-F]{4,6}) has no", err)):
                        blockers[chr(int(point, 16))] += 1
                continue
            counts["not utf8"] += 1
            guess = re.search(r"looks? like (Latin-1|CP1252 \(Windows Latin-1\)|code page 437)", err)
            name = guess.group(1) if guess else "not named"
            named[name] += 1
            option = {"Latin-1": "latin1", "CP1252 (Windows Latin-1)": "cp1252",
                      "code page 437": "cp437"}.get(name)
            if option:
                status, _, made = prepare(tool, data, work, "--from", option)
                counts["not utf8, prepared with the --from named"] += status == 0
                if made is not None and not made.endswith(b"\r\n"):
                    unended.append(path)
            others.append((path, name))
    print = lambda text: out.write(text + "\n")
    print("# Texts as they come\n")
    print("Every read-me, news file, change list, author list and licence under %s, prepared by "
          "reader-config with no option. Generated by `bench/text_corpus.py` (%s): do not "
          "edit by hand.\n" % (", ".join(folders), time.strftime("%Y-%m-%d %H:%M")))
    print("```")
    share = lambda part, whole: "%d of %d (%.1f%%)" % (part, whole, 100.0 * part / max(whole, 1))
    print("texts: %d" % counts["texts"])
    print("UTF-8 texts prepared with no option: " + share(counts["utf8 prepared"], counts["utf8"]))
    print("  of those without ideographs, Hangul, Sinhala, Lao or emoji: "
          + share(counts["utf8 without ideographs prepared"], counts["utf8 without ideographs"]))
    print("  of them beyond ASCII: %d; prepared with folds: %d"
          % (counts["utf8 beyond ASCII"], counts["utf8 with folds"]))
    print("texts that are not UTF-8: %d" % counts["not utf8"])
    for name, count in named.most_common():
        print("  named %s: %d" % (name, count))
    print("  prepared with the --from named: "
          + share(counts["not utf8, prepared with the --from named"], counts["not utf8"]))
    print("prepared texts not ending in CR LF: %d" % len(unended))
    for path in unended:
        print("  " + path)
    print("characters that still stop a job (texts hit): "
          + ", ".join("%s U+%04X %d" % (c, ord(c), n) for c, n in
                      sorted(blockers.items(), key=lambda item: (-item[1], item[0]))[:15]))
    for path, name in others:
        print("  not UTF-8: %s: %s" % (name, path))
    print("```")
    print("\n## Laid out for the window\n")
    print("The UTF-8 texts above that prepare, laid out as `prepare` does by default (%d of them "
          "Markdown by their names) and as they stand (`--no-wrap`). A line counts as code or "
          "table when it is set in by four, holds box or bar characters or a column gap, or has "
          "more signs than letters.\n" % layout["markdown"])
    print("| of %d texts | as they stand | laid out | goal |" % layout["texts"])
    print("|---|---|---|---|")
    print("| with a line wider than %d | %d | %d | |"
          % (WIDTH, layout["wide before"], layout["wide after"]))
    print("| with a line wider than %d outside code and tables | %d | %d | none |"
          % (WIDTH, layout["wide prose before"], layout["wide prose after"]))
    print("| with a line past %d columns (never shown) | %d | %d | none |"
          % (REACH, layout["past reach before"], layout["past reach after"]))
    print("| changed by the layout | | %d | |" % layout["changed"])
    with tempfile.TemporaryDirectory() as work:
        if markdown_folder:
            markdown_report(tool, markdown_folder, work, print)
    if layout_program:
        layout_times(layout_program, markdown_folder, print)
    if reader and markdown_folder:
        read_mes = sorted(pathlib.Path(markdown_folder).glob("*.md"), key=lambda p: p.stat().st_size)
        read_me = str(read_mes[len(read_mes) // 2]) if read_mes else None
        if read_me:
            readers = ([("before the layout", reader_before)] if reader_before else []) + \
                [("this build", reader)]
            reader_report(readers, read_me, print)


if __name__ == "__main__":
    main()
