"""Checks the FreeDOS package READER.ZIP as FreeDOS's package tools and a DOS
user meet it: the layout, 8.3 upper-case names, the LSM's fields, texts in code
page 437 with CR LF, the built DOS image, the tracked sources, and one time
stamp, owner and set of permissions for every entry.

Usage: freedos_package_test.py CMAKE BUILD_DIR READER_ZIP VERSION SOURCE_DIR READER_COM
The package is brought up to date first (cmake --build BUILD_DIR --target
freedos_package), as cpack does for the .deb, so that it is tested as the
sources and the last commit stand now.
"""

import datetime
import io
import os
import re
import shutil
import subprocess
import sys
import unittest
import zipfile

CMAKE = ""
BUILD_DIR = ""
READER_ZIP = ""
VERSION = ""
SOURCE_DIR = ""
READER_COM = ""

LAYOUT = ["APPINFO/READER.LSM", "BIN/READER.COM", "DOC/READER/LICENSE.TXT",
          "DOC/READER/README.DAT", "DOC/READER/README.TXT", "SOURCE/READER/SOURCES.ZIP"]
DOS_TEXTS = ["APPINFO/READER.LSM", "DOC/READER/LICENSE.TXT", "DOC/READER/README.TXT",
             "DOC/READER/README.DAT"]
LSM_FIELDS = ("Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy")
DOS_NAME = re.compile(r"^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$")


def git(*arguments):
    return subprocess.run(("git", "-C", SOURCE_DIR) + arguments, check=True,
                          capture_output=True, text=True).stdout


def in_git_clone():
    return shutil.which("git") and os.path.exists(os.path.join(SOURCE_DIR, ".git"))


def release_epoch():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return int(git("log", "-1", "--format=%ct")) if in_git_clone() else None


def extra_fields(extra):
    """{id: data} of a zip entry's extra block."""
    fields, offset = {}, 0
    while offset + 4 <= len(extra):
        ident, size = int.from_bytes(extra[offset:offset + 2], "little"), \
            int.from_bytes(extra[offset + 2:offset + 4], "little")
        fields[ident] = extra[offset + 4:offset + 4 + size]
        offset += 4 + size
    return fields


def unix_owner(data):
    """(owner, group) of a Unix extra field: version 1, then each id as a size
    byte and that many bytes."""
    uid_size = data[1]
    gid_size = data[2 + uid_size]
    return (int.from_bytes(data[2:2 + uid_size], "little"),
            int.from_bytes(data[3 + uid_size:3 + uid_size + gid_size], "little"))


def local_extra(archive_bytes, info):
    """The extra block of an entry's local header (zipfile shows the central one)."""
    offset = info.header_offset
    name_length = int.from_bytes(archive_bytes[offset + 26:offset + 28], "little")
    extra_length = int.from_bytes(archive_bytes[offset + 28:offset + 30], "little")
    start = offset + 30 + name_length
    return archive_bytes[start:start + extra_length]


class FreeDosPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run([CMAKE, "--build", BUILD_DIR, "--target", "freedos_package"], check=True,
                       capture_output=True, timeout=240)
        with open(READER_ZIP, "rb") as file:
            cls.bytes = file.read()
        cls.zip = zipfile.ZipFile(io.BytesIO(cls.bytes))
        sources = cls.zip.read("SOURCE/READER/SOURCES.ZIP")
        cls.sources_bytes = sources
        cls.sources = zipfile.ZipFile(io.BytesIO(sources))

    def test_layout_and_dos_names(self):
        names = self.zip.namelist()
        self.assertEqual(sorted(names), LAYOUT)
        for name in names:
            for part in name.split("/"):
                with self.subTest(name=name, part=part):
                    self.assertRegex(part, DOS_NAME)

    def test_the_program_is_the_built_dos_image(self):
        with open(READER_COM, "rb") as file:
            self.assertEqual(self.zip.read("BIN/READER.COM"), file.read())

    def test_texts_are_code_page_437_with_cr_lf(self):
        for name in DOS_TEXTS:
            data = self.zip.read(name)
            with self.subTest(name=name):
                self.assertTrue(data.endswith(b"\r\n"), "ends in CR LF")
                self.assertNotRegex(data, rb"[^\r]\n|\r[^\n]", "a bare LF or CR")
                self.assertNotRegex(data, rb"[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]", "a control byte")
                data.decode("cp437")
        with open(os.path.join(SOURCE_DIR, "LICENSE"), "rb") as file:
            self.assertEqual(self.zip.read("DOC/READER/LICENSE.TXT"),
                             file.read().replace(b"\n", b"\r\n"))
        with open(os.path.join(SOURCE_DIR, "README.DAT"), "rb") as file:
            self.assertEqual(self.zip.read("DOC/READER/README.DAT"), file.read())

    def test_lsm_fields(self):
        lines = self.zip.read("APPINFO/READER.LSM").decode("cp437").split("\r\n")
        self.assertEqual((lines[0], lines[-2:]), ("Begin3", ["End", ""]))
        fields = {}
        for line in lines[1:-2]:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
        for name in LSM_FIELDS:
            with self.subTest(field=name):
                self.assertTrue(fields.get(name), "missing or empty")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Platforms"], "DOS")
        self.assertEqual(fields["Copying-policy"], "MIT")
        epoch = release_epoch()
        if epoch is not None:
            date = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
            self.assertEqual(fields["Entered-date"], date.strftime("%Y-%m-%d"))

    def test_sources_are_the_tracked_files(self):
        if not in_git_clone():
            self.skipTest("not a git clone")
        tracked = [name for name in git("-c", "core.quotepath=off", "ls-files").splitlines()
                   if os.path.isfile(os.path.join(SOURCE_DIR, name))]
        self.assertEqual(self.sources.namelist(), tracked)
        for name in tracked:
            with open(os.path.join(SOURCE_DIR, name), "rb") as file:
                self.assertEqual(self.sources.read(name), file.read(), name)

    def test_one_time_owner_and_permissions_for_every_entry(self):
        epoch = release_epoch()
        for archive, data in ((self.zip, self.bytes), (self.sources, self.sources_bytes)):
            for info in archive.infolist():
                with self.subTest(name=info.filename):
                    if epoch is not None:
                        utc = datetime.datetime.fromtimestamp(epoch - epoch % 2,
                                                              datetime.timezone.utc)
                        self.assertEqual(info.date_time, utc.timetuple()[:6], "DOS time in UTC")
                    mode = info.external_attr >> 16
                    self.assertIn(mode, (0o100644, 0o100755), oct(mode))
                    for extra in (info.extra, local_extra(data, info)):
                        fields = extra_fields(extra)
                        stamps = fields.get(0x5455, b"")[1:]
                        times = {int.from_bytes(stamps[i:i + 4], "little")
                                 for i in range(0, len(stamps) - 3, 4)}
                        if epoch is not None:
                            self.assertLessEqual(times, {epoch})
                        if 0x7875 in fields:
                            self.assertEqual(unix_owner(fields[0x7875]), (0, 0), "root")


if __name__ == "__main__":
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    CMAKE, BUILD_DIR, READER_ZIP, VERSION, SOURCE_DIR, READER_COM = sys.argv[1:7]
    unittest.main(argv=sys.argv[:1] + sys.argv[7:], verbosity=2)
