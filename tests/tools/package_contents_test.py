"""Builds the .deb with CPack into a temporary folder and checks what dpkg sees:
the programs, manual pages, copyright, changelog, DOS image and web copy in
place, the control fields, lintian's verdict, the archive's times and owners,
hardened and stripped binaries without build paths, and a packaged
reader-config that patches the packaged reader, DOS image and web module.

Usage: package_contents_test.py BUILD_DIR VERSION SOURCE_DIR HARDENED READER_COM WEB_DIR
HARDENED is ON when the build has the release flags; READER_COM is the built
DOS image, or - when the build has none; WEB_DIR the folder of the built web
copy, or - when the build has none.
"""

import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

BUILD_DIR = ""
VERSION = ""
SOURCE_DIR = ""
HARDENED = False
READER_COM = ""
WEB_DIR = ""

DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
PROGRAMS = ("usr/bin/reader", "usr/bin/reader-config")
WEB_FILES = ("reader.html", "reader.js", "reader.wasm", "reader-prepare.wasm", "README.DAT")
WEB_FOLDER = "usr/share/reader/web/"


def run(*command, cwd=None, check=True):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=240)
    if check and done.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(command), done.stdout, done.stderr))
    return done.stdout


def release_epoch():
    """The time every file of the package must carry, or None when the source
    tree is not a git clone and the builder set no SOURCE_DATE_EPOCH."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if shutil.which("git") and os.path.exists(os.path.join(SOURCE_DIR, ".git")):
        return int(run("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"))
    return None


def ar_members(data):
    """(name, header fields, body) of each member of an ar archive."""
    if not data.startswith(b"!<arch>\n"):
        raise AssertionError("not an ar archive")
    members, offset = [], 8
    while offset < len(data):
        header = data[offset:offset + 60]
        size = int(header[48:58])
        fields = {"mtime": int(header[16:28]), "uid": int(header[28:34]),
                  "gid": int(header[34:40]), "mode": header[40:48].strip().decode()}
        members.append((header[:16].decode().strip(), fields,
                        data[offset + 60:offset + 60 + size]))
        offset += 60 + size + (size & 1)
    return members


def license_permission_text():
    """LICENSE below its copyright line, paragraphs joined into single lines."""
    with open(os.path.join(SOURCE_DIR, "LICENSE")) as file:
        text = file.read()
    body = text.split("\n", 3)[3] if text.startswith("MIT License\n\nCopyright") else text
    return [" ".join(paragraph.split()) for paragraph in body.strip().split("\n\n")]


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.output = tempfile.TemporaryDirectory(prefix="reader-deb-")
        run("cpack", "-G", "DEB", "-B", cls.output.name,
            "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), cwd=BUILD_DIR)
        packages = [name for name in os.listdir(cls.output.name) if name.endswith(".deb")]
        if len(packages) != 1:
            raise AssertionError("expected one .deb, found %s" % packages)
        cls.deb = os.path.join(cls.output.name, packages[0])
        cls.root = os.path.join(cls.output.name, "root")
        run("dpkg-deb", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.output.cleanup()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def packaged(self, path):
        with open(os.path.join(self.root, path), "rb") as file:
            return file.read()

    def test_files_in_their_standard_places(self):
        entries = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, path = line.split()[0], line.split()[-1]
            entries[path] = mode
        for program in ("./" + path for path in PROGRAMS):
            self.assertIn(program, entries)
            self.assertEqual(entries[program], "-rwxr-xr-x", program)
        data = ["./usr/share/man/man1/reader.1.gz", "./usr/share/man/man1/reader-config.1.gz",
                "./usr/share/doc/reader/copyright", "./usr/share/doc/reader/changelog.gz"]
        if READER_COM:
            data.append("./usr/share/reader/READER.COM")
        if WEB_DIR:
            data += ["./" + WEB_FOLDER + name for name in WEB_FILES]
        for path in data:
            self.assertIn(path, entries)
            self.assertEqual(entries[path], "-rw-r--r--", path)
        self.assertFalse([path for path in entries if not path.startswith("./usr/")], entries)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "reader")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "text")
        self.assertEqual(self.field("Priority"), "optional")
        depends = self.field("Depends")
        # The display is the reader's own, on the terminal database library:
        # libtinfo, no curses library.
        self.assertRegex(depends, r"(^|, )libtinfo\d", depends)
        self.assertNotRegex(depends, r"libncurses", depends)
        self.assertRegex(depends, r"(^|, )libc6 ", depends)
        summary, *body = run("dpkg-deb", "-f", self.deb, "Description").rstrip("\n").split("\n")
        self.assertLessEqual(len(summary), 80, summary)
        self.assertGreaterEqual(len(body), 4, "a description of a few lines, not a stub")
        self.assertFalse([line for line in body if len(line) > 80], "lines past 80 columns")

    def test_copyright_is_machine_readable_and_mit(self):
        text = self.packaged("usr/share/doc/reader/copyright").decode()
        paragraphs = [block for block in text.strip().split("\n\n")]
        self.assertEqual(paragraphs[0].split("\n")[0], "Format: " + DEP5_FORMAT)
        files = [block for block in paragraphs if block.startswith("Files: *\n")]
        self.assertEqual(len(files), 1, paragraphs)
        self.assertIn("\nCopyright: 2026 The text file reader authors\n", files[0] + "\n")
        self.assertTrue(files[0].endswith("\nLicense: Expat"), files[0])
        standalone = [block for block in paragraphs if block.startswith("License: Expat\n")]
        self.assertEqual(len(standalone), 1, paragraphs)
        lines = [line[1:] for line in standalone[0].split("\n")[1:]]
        license_paragraphs = [" ".join(part.split()) for part in
                              "\n".join("" if line == "." else line for line in lines).split("\n\n")]
        self.assertEqual(license_paragraphs, license_permission_text())
        with open(os.path.join(SOURCE_DIR, "LICENSE")) as file:
            head = file.read().split("\n")[:3]
        self.assertEqual(head, ["MIT License", "", "Copyright (c) 2026 The text file reader authors"])

    def test_copyright_gives_the_web_copys_glyphs_their_licence(self):
        if not WEB_DIR:
            self.skipTest("no web copy in this build")
        paragraphs = self.packaged("usr/share/doc/reader/copyright").decode().strip().split("\n\n")
        glyphs = [block for block in paragraphs if block.startswith("Files: " + WEB_FOLDER + "reader.js\n")]
        self.assertEqual(len(glyphs), 1, paragraphs)
        self.assertIn("\nLicense: Expat and u-vga16\n", glyphs[0])
        self.assertIn("Dmitry Bolkhovityanov", glyphs[0])
        licence = [block for block in paragraphs if block.startswith("License: u-vga16\n")]
        self.assertEqual(len(licence), 1, paragraphs)
        self.assertIn("Permission is hereby granted", licence[0])

    def test_the_web_copy_is_the_built_one(self):
        if not WEB_DIR:
            self.skipTest("no web copy in this build")
        for name in WEB_FILES:
            with self.subTest(file=name), open(os.path.join(WEB_DIR, name), "rb") as file:
                self.assertEqual(self.packaged(WEB_FOLDER + name), file.read())
        # The page names no file that is not beside it (its icon is its own).
        page = self.packaged(WEB_FOLDER + "reader.html").decode()
        for link in re.findall(r'(?:src|href)="([^"]+)"', page):
            if not link.startswith(("data:", "#", "http:", "https:")):
                self.assertIn(link, WEB_FILES, "the page links to " + link)
        self.assertRegex(page, r'<link rel="icon"[^>]* href="data:')

    def test_changelog_names_this_version(self):
        data = self.packaged("usr/share/doc/reader/changelog.gz")
        # gzip -n: no file name flag (bit 3) and no time stamp in the header.
        self.assertEqual((data[3] & 0x08, data[4:8]), (0, b"\0\0\0\0"))
        text = gzip.decompress(data).decode()
        self.assertRegex(text.split("\n")[0], r"^reader \(%s\) \w+; urgency=\w+$" % re.escape(VERSION))
        with open(os.path.join(SOURCE_DIR, "packaging/debian/changelog")) as file:
            self.assertEqual(text, file.read())

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_or_warning(self):
        found = run("lintian", "--pedantic", "--display-info", self.deb, check=False)
        self.assertFalse([line for line in found.splitlines() if line[:2] in ("E:", "W:")], found)

    def test_archive_times_owners_and_order_are_fixed(self):
        with open(self.deb, "rb") as file:
            members = ar_members(file.read())
        self.assertEqual([name for name, _, _ in members][0], "debian-binary")
        epoch = release_epoch()
        times = set()
        for name, fields, body in members:
            self.assertEqual((fields["uid"], fields["gid"]), (0, 0), name)
            times.add(fields["mtime"])
            if not name.startswith(("control.tar", "data.tar")):
                continue
            with tarfile.open(fileobj=io.BytesIO(body)) as archive:
                entries = archive.getmembers()
            for entry in entries:
                self.assertEqual((entry.uid, entry.gid, entry.uname, entry.gname),
                                 (0, 0, "root", "root"), entry.name)
                times.add(entry.mtime)
            if name.startswith("data.tar"):
                names = [entry.name.encode() for entry in entries]
                self.assertEqual(names, sorted(names), "data files in sorted order")
        self.assertEqual(len(times), 1, "one time stamp for everything: %s" % sorted(times))
        if epoch is not None:
            self.assertEqual(times, {epoch}, "the last commit's time")

    def test_the_dos_image_is_the_built_one(self):
        if not READER_COM:
            self.skipTest("no DOS image in this build")
        with open(READER_COM, "rb") as file:
            self.assertEqual(self.packaged("usr/share/reader/READER.COM"), file.read())

    def test_packaged_binaries_are_stripped(self):
        for program in PROGRAMS:
            sections = run("readelf", "-SW", os.path.join(self.root, program))
            for section in (".debug_info", ".symtab", ".comment"):
                with self.subTest(program=program, section=section):
                    self.assertNotIn(" %s " % section, sections)

    def test_packaged_binaries_are_hardened(self):
        if not HARDENED:
            self.skipTest("a build without the release flags")
        for program in PROGRAMS:
            path = os.path.join(self.root, program)
            dynamic = run("readelf", "-dW", path)
            symbols = run("readelf", "--dyn-syms", "-W", path)
            checks = {
                "PIE": "DYN" in run("readelf", "-hW", path).split("Type:")[1].split("\n")[0],
                "relro": "GNU_RELRO" in run("readelf", "-lW", path),
                "bindnow": re.search(r"\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\).*\bNOW\b", dynamic),
                "fortified calls": re.search(r"\b__\w+_chk\b", symbols.replace("__stack_chk_fail", "")),
                "stack protector": "__stack_chk_fail" in symbols,
            }
            for name, present in checks.items():
                with self.subTest(program=program, rule=name):
                    self.assertTrue(present, "%s lacks %s" % (program, name))

    def test_no_build_paths_in_the_binaries(self):
        if not HARDENED:
            self.skipTest("a build without the release flags")
        folders = {os.path.realpath(SOURCE_DIR).encode(), os.path.realpath(BUILD_DIR).encode()}
        # The build folder's own, unstripped binaries too: their debug
        # information is what the build id is computed over.
        binaries = [os.path.join(self.root, program) for program in PROGRAMS]
        binaries += [os.path.join(BUILD_DIR, "reader"), os.path.join(BUILD_DIR, "reader-config")]
        if WEB_DIR:
            binaries += [os.path.join(self.root, WEB_FOLDER + name) for name in WEB_FILES]
        for binary in binaries:
            with open(binary, "rb") as file:
                data = file.read()
            for folder in folders:
                with self.subTest(binary=binary, folder=folder):
                    self.assertFalse(folder in data, "%s names %s" % (binary, folder.decode()))

    def test_packaged_programs_work_together(self):
        with tempfile.TemporaryDirectory(prefix="reader-deb-root-") as root:
            run("dpkg-deb", "-x", self.deb, root)
            tool = os.path.join(root, "usr/bin/reader-config")
            reader = os.path.join(root, "usr/bin/reader")
            self.assertEqual(run(tool, "--version").strip(), "reader-config " + VERSION)
            shown = run(tool, "show", reader)
            self.assertIn("fileName: README.DAT\n", shown)
            self.assertIn('titleText: "  \\xF8Mavrolin Ent"\n', shown)
            run(tool, "set", reader, "--title", "Packaged")
            self.assertIn('titleText: "Packaged"\n', run(tool, "show", reader))
            self.assertTrue(os.path.exists(os.path.join(root, "usr/share/doc/reader/examples/README.DAT")))
            if READER_COM:
                copy = os.path.join(root, "ACME.COM")
                shutil.copy(os.path.join(root, "usr/share/reader/READER.COM"), copy)
                run(tool, "set", copy, "--file-name", "MANUAL.TXT")
                self.assertIn("fileName: MANUAL.TXT\n", run(tool, "show", copy))
            if WEB_DIR:
                site = os.path.join(root, "site")
                shutil.copytree(os.path.join(root, WEB_FOLDER), site)
                module = os.path.join(site, "reader.wasm")
                self.assertIn("fileName: README.DAT\n", run(tool, "show", module))
                run(tool, "set", module, "--file-name", "MANUAL.TXT", "--title", "Acme")
                shown = run(tool, "show", module)
                self.assertIn("fileName: MANUAL.TXT\n", shown)
                self.assertIn('titleText: "Acme"\n', shown)


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    BUILD_DIR, VERSION, SOURCE_DIR = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    HARDENED = sys.argv[4].upper() in ("ON", "1", "TRUE", "YES")
    READER_COM = "" if sys.argv[5] == "-" else sys.argv[5]
    WEB_DIR = "" if sys.argv[6] == "-" else sys.argv[6]
    unittest.main(argv=sys.argv[:1] + sys.argv[7:], verbosity=2)
