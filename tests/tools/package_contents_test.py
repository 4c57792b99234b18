"""Builds the .deb with CPack into a temporary folder and checks what dpkg sees:
the programs and manual pages in place, a Depends line naming ncurses, a
Section, and a packaged reader-config that patches the packaged reader.

Usage: package_contents_test.py BUILD_DIR VERSION
"""

import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = ""
VERSION = ""


def run(*command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(command), done.stdout, done.stderr))
    return done.stdout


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

    @classmethod
    def tearDownClass(cls):
        cls.output.cleanup()

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def test_files_in_their_standard_places(self):
        entries = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, path = line.split()[0], line.split()[-1]
            entries[path] = mode
        for program in ("./usr/bin/reader", "./usr/bin/reader-config"):
            self.assertIn(program, entries)
            self.assertEqual(entries[program], "-rwxr-xr-x", program)
        for page in ("./usr/share/man/man1/reader.1.gz", "./usr/share/man/man1/reader-config.1.gz"):
            self.assertIn(page, entries)
            self.assertEqual(entries[page], "-rw-r--r--", page)
        self.assertFalse([path for path in entries if not path.startswith("./usr/")], entries)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "reader")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertTrue(self.field("Section"), "no Section")
        depends = self.field("Depends")
        self.assertRegex(depends, r"(^|, )libncursesw\d", depends)
        self.assertRegex(depends, r"(^|, )libc6 ", depends)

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


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BUILD_DIR, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
