"""How reader-config's preparation does on texts as they come.

1. Every read-me, news file, change list, author list and licence under
   /usr/share/doc (gzipped ones unpacked), prepared with no option.
2. With --gathered FOLDER, texts gathered from elsewhere that nobody here
   wrote: FOLDER/readmes (read-mes of code hosts' projects, as npm packs
   them), FOLDER/texts (translated documentation, manual pages, message
   catalogues) and FOLDER/legacy-sources (LANG.txt, UTF-8 texts that are
   written out in each legacy encoding of their language, and as Notepad
   saves them); FOLDER/SOURCES, if there, says where they came from.
3. For each text prepared, whether `check` takes it for a prepared text.
4. With --reader-file PROGRAM (bench's reader_file), what `reader FILE` reads
   of each legacy text against `prepare --from` of its true encoding.
5. The peak memory of `prepare` on a 50 MB text made of the texts above.
6. How the layout for the 72 columns the window shows of a line does on the
   UTF-8 texts of /usr/share/doc (lines wider than the window, lines past the
   148 columns the reader can reach), and, with --markdown FOLDER (a folder
   of Markdown read-mes), how its Markdown layout does beside pandoc's plain
   text and lowdown's terminal output on the same files.
7. With --layout-time PROGRAM (bench's layout_time), the time to lay out
   64 KiB; with --reader PROGRAM (and --reader-before PROGRAM, another
   build), the reader's time to its banner and peak memory on a read-me.

    bench/text_corpus.py [--out FILE] [--gathered FOLDER] [--reader-file PROGRAM]
                         [--before OLD-READER-CONFIG] [--markdown FOLDER]
                         [--layout-time PROGRAM] [--reader PROGRAM [--reader-before PROGRAM]]
                         build/reader-config [FOLDER...]

With --before, the summary table has a column for another reader-config
(an older build) on the same texts.
"""
import codecs
import collections
import fcntl
import gzip
import os
import pathlib
import re
import resource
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
MEMORY_TEXT = 50 * 1000 * 1000

# The legacy encodings each language is written in (Python's codec names).
LEGACY = {
    "de": ["latin-1", "cp1252", "iso8859-15", "cp850"],
    "fr": ["latin-1", "cp1252", "iso8859-15"],
    "es": ["latin-1", "cp1252"],
    "it": ["cp1252"],
    "pt": ["latin-1"],
    "nl": ["cp1252"],
    "pl": ["cp1250", "iso8859-2"],
    "cs": ["cp1250", "iso8859-2"],
    "hu": ["cp1250"],
    "tr": ["cp1254", "iso8859-9"],
    "ru": ["koi8-r", "cp1251", "cp866", "iso8859-5"],
    "uk": ["koi8-u", "cp1251"],
    "el": ["cp1253", "iso8859-7"],
    "he": ["cp1255", "iso8859-8"],
    "ar": ["cp1256"],
    "ja": ["shift_jis", "euc-jp", "iso2022_jp"],
    "zh_CN": ["gb18030", "gb2312"],
    "zh_TW": ["big5"],
    "ko": ["euc-kr"],
}
# Unicode encodings, each with one text of each of a few languages.
WIDE = ["utf-16", "utf-16-le", "utf-16-be", "utf-32", "utf-32-le"]
WIDE_LANGUAGES = ["de", "ru", "ja"]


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


def files_of(folder):
    if not folder or not os.path.isdir(folder):
        return []
    return [(str(path), path.read_bytes()) for path in sorted(pathlib.Path(folder).iterdir())
            if path.is_file()]


def unshowable_script(point):
    """Characters no fold is meant for: CJK ideographs, kana, Hangul, the
    scripts ICU reads no Latin for (Sinhala, Lao), emoji."""
    return (0x0D80 <= point <= 0x0DFF or 0x0E80 <= point <= 0x0EFF or 0x2E80 <= point <= 0x9FFF
            or 0xAC00 <= point <= 0xD7AF or 0xF900 <= point <= 0xFAFF or point >= 0x1F000)


def mostly_unshowable(text):
    letters = [c for c in text if c.isalpha()]
    return bool(letters) and sum(unshowable_script(ord(c)) for c in letters) * 2 > len(letters)


def has_ideographs_or_emoji(text):
    return any(unshowable_script(ord(c)) or 0x2600 <= ord(c) <= 0x27BF for c in text)


class Tool:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.check_alarms = []
        self.checked = 0

    def prepare(self, data, *options, check=True, name="in.txt"):
        source = os.path.join(self.work, name)
        made = os.path.join(self.work, "out.txt")
        with open(source, "wb") as out:
            out.write(data)
        if os.path.exists(made):
            os.remove(made)
        done = subprocess.run([self.program, "prepare", *options, source, made],
                              capture_output=True)
        result = open(made, "rb").read() if done.returncode == 0 else None
        if result is not None and check:
            self.check(made, self.current)
        return done.returncode, done.stderr.decode("utf-8", "replace"), result

    current = ""

    def check(self, path, name):
        """`check` on the tool's own output: an alarm is any verdict but a
        prepared text (a text longer than the reader reads still is one)."""
        done = subprocess.run([self.program, "check", path], capture_output=True)
        self.checked += 1
        looks = re.search(r"^looks like: (.*)$", done.stdout.decode("utf-8", "replace"), re.M)
        verdict = looks.group(1) if looks else "(none)"
        if verdict != "a text prepared for the reader":
            self.check_alarms.append((verdict, name))


def share(part, whole):
    return "%d of %d (%.1f%%)" % (part, whole, 100.0 * part / max(whole, 1))


def debian_section(tool, folders, print):
    counts = collections.Counter()
    shown_as_question = collections.Counter()
    named = collections.Counter()
    others = []
    unended = []
    for path, data in corpus(folders):
        tool.current = path
        counts["texts"] += 1
        try:
            plain = has_ideographs_or_emoji(data.decode("utf-8"))
            utf8 = True
        except UnicodeDecodeError:
            utf8 = False
        status, err, made = tool.prepare(data)
        if made is not None and not made.endswith(b"\r\n"):
            unended.append(path)
        for point in set(re.findall(r"U\+([0-9A-F]{4,6}) has no code page 437 glyph: shown", err)):
            shown_as_question[chr(int(point, 16))] += 1
        if utf8:
            counts["utf8"] += 1
            if not plain:
                counts["utf8 without ideographs"] += 1
                counts["utf8 without ideographs prepared"] += status == 0
            counts["utf8 beyond ASCII"] += any(byte >= 0x80 for byte in data)
            counts["utf8 prepared"] += status == 0
            counts["utf8 with folds"] += status == 0 and ("folded to" in err or "left out" in err)
            counts["utf8 with ?"] += status == 0 and "shown as '?'" in err
            continue
        counts["not utf8"] += 1
        converted = re.search(r"it is not UTF-8 but (.*?): converted from it", err)
        hint = re.search(r"looks like (.*?): try --from (\S+?)\)", err)
        name = ("converted from " + converted.group(1) if converted else
                "named " + hint.group(1) if hint else "not named")
        named[name] += 1
        counts["not utf8, prepared"] += status == 0 or (
            hint is not None and tool.prepare(data, "--from", hint.group(2))[0] == 0)
        others.append((path, name))
    print("## The texts of this machine\n")
    print("Every read-me, news file, change list, author list and licence under %s, prepared "
          "with no option.\n" % ", ".join(folders))
    print("```")
    print("texts: %d" % counts["texts"])
    print("UTF-8 texts prepared with no option: " + share(counts["utf8 prepared"], counts["utf8"]))
    print("  of those without ideographs, Hangul, Sinhala, Lao or emoji: "
          + share(counts["utf8 without ideographs prepared"], counts["utf8 without ideographs"]))
    print("  of them beyond ASCII: %d; prepared with folds: %d; with characters shown as ?: %d"
          % (counts["utf8 beyond ASCII"], counts["utf8 with folds"], counts["utf8 with ?"]))
    print("texts that are not UTF-8: %d" % counts["not utf8"])
    for name, count in named.most_common():
        print("  %s: %d" % (name, count))
    print("  prepared, with no option or the --from named: "
          + share(counts["not utf8, prepared"], counts["not utf8"]))
    print("prepared texts not ending in CR LF: %d" % len(unended))
    for path in unended:
        print("  " + path)
    print("characters shown as ? (texts that hold them): "
          + ", ".join("%s U+%04X %d" % (c, ord(c), n) for c, n in
                      sorted(shown_as_question.items(), key=lambda item: (-item[1], item[0]))[:15]))
    for path, name in others:
        print("  not UTF-8: %s: %s" % (name, path))
    print("```\n")


def gathered_section(tool, gathered, print, figures):
    print("## Read-mes and texts from elsewhere\n")
    sources = os.path.join(gathered, "SOURCES")
    if os.path.exists(sources):
        print("Gathered: " + open(sources, encoding="utf-8").read().strip().replace("\n", "\n\n")
              + "\n")
    print("Read-mes of code hosts' projects (as npm packs them), translated documentation, "
          "manual pages and message catalogues in %d languages, none written here; prepared "
          "with no option.\n" % len(languages_of(gathered)))
    print("```")
    for kind in ("readmes", "texts"):
        texts = files_of(os.path.join(gathered, kind))
        accepted = 0
        unshowable = 0
        questions = 0
        refused = []
        for path, data in texts:
            tool.current = path
            status, err, made = tool.prepare(data)
            accepted += status == 0
            questions += status == 0 and "shown as '?'" in err
            try:
                unshowable += mostly_unshowable(data.decode("utf-8"))
            except UnicodeDecodeError:
                pass
            if status != 0:
                refused.append((os.path.basename(path), err.strip().splitlines()[-1][:120]))
        figures[kind] = (accepted, len(texts))
        print("%s accepted with no option: %s" % (kind, share(accepted, len(texts))))
        print("  mostly in a script the code page cannot show (accepted, as ?): %d" % unshowable)
        print("  with characters shown as ?: %d" % questions)
        for name, why in refused:
            print("  refused: %s: %s" % (name, why))
    print("```\n")


def languages_of(gathered):
    found = set()
    for kind in ("readmes", "texts"):
        for path, _ in files_of(os.path.join(gathered, kind)):
            match = re.search(r"[._-](zh[-_](?:cn|tw|CN|TW)|pt_BR|[a-z]{2})\.", os.path.basename(path))
            if match:
                found.add(match.group(1).lower().replace("_", "-"))
    return found | {"en"}


def legacy_samples(gathered):
    """Each legacy text: its name, bytes and true encoding (as iconv names it)."""
    sources = os.path.join(gathered, "legacy-sources")
    for language, encodings in LEGACY.items():
        path = os.path.join(sources, language + ".txt")
        if not os.path.exists(path):
            continue
        text = open(path, encoding="utf-8").read()
        for encoding in encodings:
            data = text.encode(encoding, "ignore")
            yield "%s.%s" % (language, encoding), data, encoding
        notepad = text.replace("\n", "\r\n").encode(encodings[0], "ignore")
        yield "%s.%s, CR LF as Notepad saves it" % (language, encodings[0]), notepad, encodings[0]
    for language in WIDE_LANGUAGES:
        path = os.path.join(sources, language + ".txt")
        if os.path.exists(path):
            text = open(path, encoding="utf-8").read()
            for encoding in WIDE:
                yield "%s.%s" % (language, encoding), text.encode(encoding), encoding
            yield ("%s.utf-16, CR LF as Notepad saves it" % language,
                   text.replace("\n", "\r\n").encode("utf-16"), "utf-16")


def iconv_name(encoding):
    return {"iso2022_jp": "ISO-2022-JP", "utf-16-le": "UTF-16LE", "utf-16-be": "UTF-16BE",
            "utf-32-le": "UTF-32LE", "latin-1": "ISO-8859-1"}.get(encoding,
                                                                 encoding.replace("_", "-"))


def decoded(data, name):
    done = subprocess.run(["iconv", "-f", name, "-t", "UTF-8"], input=data, capture_output=True)
    return done.stdout if done.returncode == 0 else None


def legacy_section(tool, gathered, reader_file, print, figures):
    outcomes = collections.Counter()
    rows = []
    reader = collections.Counter()
    reader_rows = collections.defaultdict(collections.Counter)
    for name, data, encoding in legacy_samples(gathered):
        truth = iconv_name(encoding)
        _, _, right = tool.prepare(data, "--from", truth, check=False)
        status, err, made = tool.prepare(data)
        hint = re.search(r"looks like (.*?): try --from (\S+?)\)", err)
        converted = re.search(r"it is not UTF-8 but (.*?): converted from it", err)
        if status == 0 and made == right:
            outcome = "converted right"
        elif status != 0 and hint and decoded(data, hint.group(2)) == decoded(data, truth):
            outcome = "named right"
        else:
            outcome = "wrong"
        outcomes[outcome] += 1
        said = converted.group(1) if converted else hint.group(1) if hint else "(nothing)"
        rows.append((name, outcome, said))
        if reader_file:
            source = os.path.join(tool.work, "legacy.txt")
            with open(source, "wb") as out:
                out.write(data)
            done = subprocess.run([reader_file, source], capture_output=True)
            kind = ("UTF-16/UTF-32" if encoding.startswith("utf") else
                    "Latin-1/CP1252" if encoding in ("latin-1", "cp1252") else "others")
            if done.stdout == right:
                result = "equal"
            elif b"can't tell its encoding" in done.stderr:
                result = "shown as it stands, told after the exit"
            elif b"was read as" in done.stderr:
                result = "read as Latin-1 or CP1252, told after the exit"
            else:
                result = "differs, untold"
            reader[result] += 1
            reader_rows[kind][result] += 1
    print("## Legacy encodings\n")
    print("Texts of %d languages written out by Python's codecs in each legacy encoding of their "
          "language, in UTF-16 and UTF-32, and as Notepad saves them (CR LF, a byte order mark), "
          "prepared with no option: converted right (the same bytes as `--from` its true "
          "encoding), named right (refused with a `--from` that decodes them the same), or "
          "wrong.\n" % len([l for l in LEGACY if os.path.exists(
              os.path.join(gathered, "legacy-sources", l + ".txt"))]))
    print("```")
    total = sum(outcomes.values())
    figures["legacy"] = (outcomes["converted right"] + outcomes["named right"], total)
    if reader_file:
        figures["reader"] = (reader["equal"], sum(reader.values()))
        figures["reader kinds"] = {
            kind: (results["equal"] if kind != "others" else
                   sum(n for result, n in results.items() if result != "differs, untold"),
                   sum(results.values()))
            for kind, results in reader_rows.items()}
    print("legacy texts: %d" % total)
    print("converted or named right: " + share(outcomes["converted right"] +
                                                outcomes["named right"], total))
    print("  converted right: %d; named right: %d; wrong: %d"
          % (outcomes["converted right"], outcomes["named right"], outcomes["wrong"]))
    for name, outcome, said in rows:
        print("  %-44s %-16s %s" % (name, outcome, said))
    if reader_file:
        print("reader FILE against prepare --from its true encoding:")
        for kind, results in sorted(reader_rows.items()):
            print("  %s: %s" % (kind, ", ".join("%s %d" % item for item in sorted(results.items()))))
    print("```\n")


def peak_memory(tool, texts):
    """ru_maxrss of `prepare` on a text of MEMORY_TEXT bytes made of `texts`."""
    big = os.path.join(tool.work, "big.txt")
    size = 0
    with open(big, "wb") as out:
        while size < MEMORY_TEXT:
            for data in texts:
                out.write(data)
                size += len(data)
                if size >= MEMORY_TEXT:
                    break
    measure = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], "
               "capture_output=True); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    done = subprocess.run([sys.executable, "-c", measure, tool.program, "prepare", big,
                           os.path.join(tool.work, "big.out")], capture_output=True, text=True)
    return size, int(done.stdout.strip()) * 1024


def measure(program, folders, gathered, reader_file, work, print):
    """The sections for `program`, each printed; returns the figures of the
    summary."""
    figures = {}
    tool = Tool(program, work)
    debian_section(tool, folders, print)
    if gathered:
        gathered_section(tool, gathered, print, figures)
        legacy_section(tool, gathered, reader_file, print, figures)
    print("## check on the tool's own output\n")
    print("```")
    print("prepared texts checked: %d; taken for anything but a prepared text: %d"
          % (tool.checked, len(tool.check_alarms)))
    for verdict, count in collections.Counter(v for v, _ in tool.check_alarms).most_common():
        print("  %s: %d" % (verdict, count))
    for verdict, name in tool.check_alarms[:20]:
        print("  %s: %s" % (name, verdict))
    print("```\n")
    figures["check"] = (len(tool.check_alarms), tool.checked)
    texts = [data for _, data in corpus(folders)]
    size, peak = peak_memory(tool, [t for t in texts if is_utf8(t)])
    figures["memory"] = (peak, size)
    print("## Peak memory\n")
    print("```")
    print("prepare on a text of %s bytes (the texts above, over and over): peak %.1f MB, "
          "%.2f times the text" % (format(size, ","), peak / 1e6, peak / size))
    print("```")
    return figures


def summary(now, before, before_name):
    rows = [
        ("read-mes of code hosts accepted with no option", "readmes", "all but those mostly in "
         "a script the code page cannot show"),
        ("other gathered texts accepted with no option", "texts", "as above"),
        ("legacy texts converted or named right", "legacy", "at least 9 in 10"),
        ("`check` alarms on the tool's own output", "check", "none"),
        ("`reader FILE` equal to `prepare --from` its true encoding", "reader", "equal"),
        ("peak memory of `prepare` on a 50 MB text", "memory", "under 2 times"),
    ]
    lines = ["| measure | now | %s | goal |" % before_name if before else
             "| measure | now | goal |",
             "|---|---|---|---|" if before else "|---|---|---|"]

    def shown(figures, key):
        if key not in figures:
            return "-"
        part, whole = figures[key]
        if key == "memory":
            return "%.0f MB, %.2f times" % (part / 1e6, part / whole)
        if key == "check":
            return "%d of %d" % (part, whole)
        return share(part, whole)

    for name, key, goal in rows:
        if key == "reader":
            continue  # by kind, below
        cells = [name, shown(now, key)] + ([shown(before, key)] if before else []) + [goal]
        lines.append("| " + " | ".join(cells) + " |")
    for kind, (part, whole) in sorted(now.get("reader kinds", {}).items()):
        cells = ["`reader FILE`, %s" % ("other legacy kinds, equal or told after the exit"
                                        if kind == "others" else kind + ", equal"),
                 share(part, whole)] + (["-"] if before else []) + [
            "equal" if kind != "others" else "said on standard error"]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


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
    gathered = ""
    reader_file = ""
    before_program = ""
    markdown_folder = layout_program = reader = reader_before = None
    while arguments[:1] and arguments[0].startswith("--"):
        option, value, arguments = arguments[0], arguments[1], arguments[2:]
        if option == "--out":
            out = open(value, "w", encoding="utf-8")
        elif option == "--gathered":
            gathered = value
        elif option == "--reader-file":
            reader_file = value
        elif option == "--before":
            before_program = value
        elif option == "--markdown":
            markdown_folder = value
        elif option == "--layout-time":
            layout_program = value
        elif option == "--reader":
            reader = value
        elif option == "--reader-before":
            reader_before = value
    program = arguments[0]
    folders = arguments[1:] or ["/usr/share/doc"]
    lines = []
    with tempfile.TemporaryDirectory() as work:
        now = measure(program, folders, gathered, reader_file, work, lines.append)
        before = (measure(before_program, folders, gathered, "", work, lambda text: None)
                  if before_program else None)
    out.write("# Texts as they come\n\n")
    out.write("How reader-config prepares texts nobody here wrote. Generated by "
              "`bench/text_corpus.py` (%s): do not edit by hand.\n\n"
              % time.strftime("%Y-%m-%d %H:%M"))
    out.write(summary(now, before, "before (`--before`)") + "\n")
    out.write("\n".join(lines) + "\n")
    layout_section(program, folders, lambda text: out.write(text + "\n"), markdown_folder,
                   layout_program, reader, reader_before)


def layout_section(tool, folders, print, markdown_folder, layout_program, reader, reader_before):
    """The layout for the window on the UTF-8 texts of `folders` that prepare,
    laid out as `prepare` does by default and as they stand (`--no-wrap`);
    then the Markdown read-mes, the layout's time and the reader's."""
    layout = collections.Counter()
    with tempfile.TemporaryDirectory() as work:
        for path, data in corpus(folders):
            if not is_utf8(data):
                continue
            status, _, made = prepare(tool, data, work, name=layout_name(path))
            if status != 0:
                continue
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
    print("\n## Laid out for the window\n")
    print("The UTF-8 texts of %s that prepare, laid out as `prepare` does by default (%d of them "
          "Markdown by their names) and as they stand (`--no-wrap`). A line counts as code or "
          "table when it is set in by four, holds box or bar characters or a column gap, or has "
          "more signs than letters.\n" % (", ".join(folders), layout["markdown"]))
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


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


if __name__ == "__main__":
    main()
