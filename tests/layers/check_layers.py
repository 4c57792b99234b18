"""Checks every #include under src/ and tools/ against the direction of the
layers, and the core's standard headers against the few it may use. Prints
each offence as file:line and exits 1 when there is one.

The compiler already refuses a header whose layer a target does not link (each
layer has an include root of its own); this check also catches what include
roots can't: a relative include that climbs into another folder, a core file
that pulls in a hosted standard header, the order inside the core and
inside a host's layers, and two units that include each other.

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

# The Markdown layout's: the parser's headers and the C library's heap and
# string functions, nothing of the C++ library (the reader links none).
MARKDOWN_SYSTEM_HEADERS = {"cstdint", "cstddef", "cstdlib", "cstring", "cmark-gfm.h",
                           "cmark-gfm-core-extensions.h", "cmark-gfm-extension_api.h"}

# The layers of a host that keeps its parts in folders: each folder and the
# host's folders it may include besides itself (and what those may, in turn).
# The files directly in the host's folder are its glue and see every layer.
# Every host folder sees the core and pc.
HOST_LAYERS = {
    "terminal": {
        "support": [],
        "keys": [],
        "display": ["support"],
        "tty": ["support", "keys"],
        "files": ["support"],
        "printer": ["support", "tty"],
    },
    "windows": {
        "keys": [],
        "files": [],
        "screen": [],
        "printer": [],
    },
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def core_below(module):
    """The core modules that `module` may include."""
    return ["core/" + name + "/" for name in CORE_ORDER[: CORE_ORDER.index(module) + 1]]


ALL_CORE = ["core/" + name + "/" for name in CORE_ORDER]


def host_layers_below(host, layer):
    """The folders of `host` that its folder `layer` may include: itself and
    every layer it reaches through the table."""
    seen, waiting = [], [layer]
    while waiting:
        name = waiting.pop()
        if name not in seen:
            seen.append(name)
            waiting.extend(HOST_LAYERS[host].get(name, []))
    return ["hosts/%s/%s/" % (host, name) for name in sorted(seen)]


def host_prefixes(parts):
    """The quoted include prefixes of a file under src/hosts/<host>/."""
    host, below = parts[2], ALL_CORE + ["pc/"]
    if host not in HOST_LAYERS or len(parts) == 4:
        return below + ["hosts/%s/" % host]
    return below + host_layers_below(host, parts[3])


def allowed_prefixes(relative):
    """The quoted include prefixes a file at `relative` may use, and the standard
    headers it is kept to (None: any); None for files no rule covers."""
    parts = relative.parts
    if parts[:2] == ("src", "core") and len(parts) > 3 and parts[2] in CORE_ORDER:
        return core_below(parts[2]), CORE_SYSTEM_HEADERS
    if parts[:2] == ("src", "pc"):
        return ["core/platform/", "pc/"], None
    if parts[:2] == ("src", "preparation"):
        # Text preparation, shared by the tool and the terminal and web hosts: it sees
        # the code page 437 table of pc/ and nothing of the core.
        return ["pc/", "preparation/"], PREPARATION_SYSTEM_HEADERS
    if parts[:2] == ("src", "markdown"):
        # The Markdown layout, above the preparation: the parser's library and
        # the C library's heap, nothing of the core or a host.
        return ["pc/", "preparation/", "markdown/"], MARKDOWN_SYSTEM_HEADERS
    if parts[:2] == ("src", "hosts") and len(parts) > 3:
        # The terminal host's files prepare and lay out a text named on its
        # command line, and its support decodes names with the same UTF-8
        # decoder; so do the Windows host's files, for the same command line;
        # the web host prepares a text its page's address names, and decodes
        # that name.
        prepares = (parts[2] == "web"
                    or parts[2] == "terminal" and (len(parts) == 4 or parts[3] in ("files", "support"))
                    or parts[2] == "windows" and (len(parts) == 4 or parts[3] == "files"))
        lays_out = parts[2] == "terminal" and (len(parts) == 4 or parts[3] == "files")
        return (host_prefixes(parts) + (["preparation/"] if prepares else [])
                + (["markdown/"] if lays_out else [])), None
    if parts[:2] == ("tools", "config_tool"):
        # The tool prepares texts with the reader's own loader, preparation
        # and layout, so it sees the core up to the text store, the code page
        # 437 table of pc/, the preparation and the Markdown layout.
        return core_below("text") + ["pc/", "preparation/", "markdown/", "config_tool/"], None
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


def unit_cycles(root):
    """Units of src/ (a header and its source, by path without the suffix) that
    reach themselves through their includes, each cycle once, as a list of
    units from its first in sorted order: within a layer too, the includes
    run one way."""
    edges = {}
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        unit = str(path.relative_to(root / "src").with_suffix(""))
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1) == '"':
                included = str(pathlib.PurePosixPath(match.group(2)).with_suffix(""))
                if included != unit:
                    edges.setdefault(unit, set()).add(included)
    found, state = [], {}

    def visit(unit, path):
        state[unit] = "open"
        path.append(unit)
        for reached in sorted(edges.get(unit, ())):
            if state.get(reached) == "open":
                found.append(path[path.index(reached):] + [reached])
            elif reached not in state:
                visit(reached, path)
        path.pop()
        state[unit] = "done"

    for unit in sorted(edges):
        if unit not in state:
            visit(unit, [])
    return ["src/%s: includes run in a circle: %s" % (cycle[0], " -> ".join(cycle)) for cycle in found]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path)
    arguments = parser.parse_args()
    found = offences(arguments.root) + unit_cycles(arguments.root)
    for offence in found:
        print(offence)
    if found:
        print("%d include(s) against the layers" % len(found))
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
