"""Builds the web copy with the web preset (emscripten) into build-web/, for
the browser tests that follow:
    python3 build_web.py CMAKE SOURCE_DIR
exits 77 (skipped) when emscripten is not installed."""

import shutil
import subprocess
import sys


def main():
    cmake, source = sys.argv[1:3]
    if not shutil.which("emcc") or not shutil.which("em-config"):
        print("skipped: emcc not found, so the web copy and its browser tests are left out "
              "(tools/install-dependencies --web installs emscripten)")
        sys.exit(77)
    for step in (["--preset", "web"], ["--build", "--preset", "web"]):
        if subprocess.run([cmake, *step], cwd=source).returncode != 0:
            sys.exit(1)


if __name__ == "__main__":
    main()
