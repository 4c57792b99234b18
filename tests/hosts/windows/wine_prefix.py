"""The Wine prefix that READER.EXE's tests share, made fresh once per test
run and removed after it (a CTest fixture):

    wine_prefix.py create FOLDER    a new prefix in FOLDER, its wineserver kept
    wine_prefix.py remove FOLDER    the wineserver ended, FOLDER removed

Without Wine there is nothing to set up, and the tests skip themselves."""

import os
import shutil
import subprocess
import sys

import wine_harness


def create(folder):
    if shutil.which("wine") is None:
        print("no wine: the prefix is not made, and READER.EXE's tests skip")
        return 0
    remove(folder)
    os.makedirs(folder)
    env = wine_harness.wine_environment(folder)
    # Wine's server outlives the commands that start it: it must not hold
    # this test's output open, or CTest would wait for it.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL, "start_new_session": True}
    # A wineserver that stays while the tests run, so that each start of
    # READER.EXE finds it up.
    subprocess.run(["wineserver", "-p"], env=env, timeout=30, **quiet)
    done = subprocess.run(["wineboot", "--init"], env=env, timeout=180, **quiet)
    if done.returncode != 0:
        print("wineboot failed with status", done.returncode)
        return 1
    return 0


def remove(folder):
    if os.path.isdir(folder):
        if shutil.which("wineserver"):
            subprocess.run(["wineserver", "-k"], env=wine_harness.wine_environment(folder),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    action, folder = sys.argv[1], sys.argv[2]
    sys.exit(create(folder) if action == "create" else remove(folder))
