"""Checks every #include under src/ and tools/ against the direction of the
layers, and the core's standard headers against the few it may use. Prints
each offence as file:line and exits 1 when there is one.

The compiler already refuses a header whose layer a target does not link (each
layer has an include root of its own); this check also catches what include
roots can't: a relative include that climbs into another folder, a core file
that pulls in a hosted standard header, and the order inside the core.

    check_layers.py [--root DIR]
"""
import argparse
import pathlib
import re
import sys

# The core's modules from the bottom up: each may include itself and those
# below it.
CORE_ORDER = ["platform", "config", "text", "screen", "print", "viewer", "reader"]

# Standard headers the core may use: fixed-size types and std::array, nothing
# that allocates, throws or needs a hosted run-time. <text_storage.h> is the
# text buffer's storage, which each build chooses.
CORE_SYSTEM_HEADERS = {"cstdint", "cstddef", "array", "text_storage.h"}

# Standard headers text preparation may use: it is built into the reader, which
# links no C++ run-time.
PREPARATION_SYSTEM_HEADERS = {"cstdint", "cstddef"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def core_below(module):
    """The core modules that `module` may include."""
    return ["core/" + name + "/" for name in CORE_ORDER[: CORE_ORDER.index(module) + 1]]


ALL_CORE = ["core/" + name + "/" for name in CORE_ORDER]


def allowed_prefixes(relative):
    """The quoted include prefixes a file at `relative` may use, and the standard
    headers it is kept to (None: any); None for files no rule covers."""
    parts = relative.parts
    if parts[:2] == ("src", "core") and len(parts) > 3 and parts[2] in CORE_ORDER:
        return core_below(parts[2]), CORE_SYSTEM_HEADERS
    if parts[:2] == ("src", "pc"):
        return ["core/platform/", "pc/"], None
    if parts[:2] == ("src", "preparation"):
        # Text preparation, shared by the tool and the terminal host: it sees
        # the code page 437 table of pc/ and nothing of the core.
        return ["pc/", "preparation/"], PREPARATION_SYSTEM_HEADERS
    if parts[:2] == ("src", "hosts") and len(parts) > 3:
        hosts = ALL_CORE + ["pc/", "hosts/%s/" % parts[2]]
        # The terminal host prepares a text named on its command line.
        return hosts + (["preparation/"] if parts[2] == "terminal" else []), None
    if parts[:2] == ("tools", "config_tool"):
        # The tool prepares texts with the reader's own loader and
        # preparation, so it sees the core up to the text store, the code page
        # 437 table of pc/ and the preparation.
        return core_below("text") + ["pc/", "preparation/", "config_tool/"], None
    if parts[:2] == ("tools", "fold_table"):
        # Writes the preparation's fold table from ICU's data.
        return ["pc/"], None
    if parts[:2] == ("tools", "zip_normalize"):
        # A build step of the FreeDOS package, on zip archives only.
        return ["zip_normalize/"], None
    if parts[:2] == ("tools", "dos_image_seal"):
        # Seals the DOS image with the checksum the DOS host checks at run time.
        return ["core/platform/", "core/config/", "hosts/dos/image_checksum.h"], None
    return None


def offences(root):
    found = []
    for folder in ("src", "tools"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root)
            rule = allowed_prefixes(relative)
            if rule is None:
                continue
            prefixes, system_headers = rule
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, name = match.groups()
                where = "%s:%d" % (relative, number)
                if kind == '"':
                    if ".." in pathlib.PurePosixPath(name).parts:
                        found.append('%s: "%s" climbs out of its folder; include by layer path' % (where, name))
                    elif not any(name.startswith(prefix) for prefix in prefixes):
                        found.append('%s: includes "%s", which this layer may not see (it sees %s)'
                                     % (where, name, ", ".join(prefixes)))
                elif system_headers is not None and name not in system_headers:
                    layer = "the core" if system_headers is CORE_SYSTEM_HEADERS else "this layer"
                    found.append("%s: includes <%s>; %s uses only <%s>"
                                 % (where, name, layer, ">, <".join(sorted(system_headers))))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path)
    arguments = parser.parse_args()
    found = offences(arguments.root)
    for offence in found:
        print(offence)
    if found:
        print("%d include(s) against the layers" % len(found))
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
