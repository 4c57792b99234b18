#!/usr/bin/python3
"""Figures of the web copy in headless Chromium, from a local server:

  - the sizes of reader.wasm and reader.js (which holds the glyph sheet),
    raw and gzip -9;
  - the first screen drawn (the banner) after the module's start, over
    several page loads, and the first page of text (which comes after the
    banner's settle delay of one to two seconds, part of the reader);
  - each key's time from its keyboard event to its screen drawn on the canvas
    and in the text layer, and to the start of the next frame
    (requestAnimationFrame), over PgDn and PgUp on the sample read-me; the
    text layer is compared with the screen's cells after every key.

    /usr/bin/python3 bench/web_bench.py [--web-dir build/web] [--loads 10] [--keys 60]

It uses the browser tests' harness (tests/hosts/web), so it needs what they
need: the web copy (cmake --workflow --preset web), chromium,
chromium-driver and python3-selenium."""

import argparse
import gzip
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def summary(values):
    ordered = sorted(values)
    p95 = ordered[min(len(ordered) - 1, int(round(0.95 * (len(ordered) - 1))))]
    return (f"median {statistics.median(ordered):.1f} ms, p95 {p95:.1f} ms, "
            f"max {ordered[-1]:.1f} ms (n={len(ordered)})")


def text_layer_differs(harness, browser):
    """Whether the page's text layer differs from the screen it shows."""
    screen = browser.screen()
    wanted = {"title": harness.screen_text(screen, 0).strip(),
              "lines": [harness.screen_text(screen, row, 3, 76) for row in range(3, 22)],
              "status": harness.screen_text(screen, 24).strip()}
    layer = browser.text_layer()
    return {key: layer[key] for key in wanted} != wanted


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    # The package's web copy, which the default build makes; else the web preset's.
    packaged = os.path.join(SOURCE, "build", "web")
    parser.add_argument("--web-dir", default=packaged if os.path.isdir(packaged)
                        else os.path.join(SOURCE, "build-web"))
    parser.add_argument("--loads", type=int, default=10)
    parser.add_argument("--keys", type=int, default=60)
    options = parser.parse_args()
    os.environ["READER_WEB_DIR"] = os.path.abspath(options.web_dir)
    sys.path.insert(0, os.path.join(SOURCE, "tests", "hosts", "web"))
    import web_harness as harness

    problem = harness.missing_prerequisite()
    if problem:
        sys.exit(f"web_bench: {problem}")

    print("Sizes:")
    total = 0
    for name in ("reader.wasm", "reader.js", "reader.html"):
        data = open(os.path.join(options.web_dir, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        total += packed if name != "reader.html" else 0
        print(f"  {name}: {len(data)} bytes, {packed} gzip -9 ({packed / 1024:.1f} KiB)")
    print(f"  reader.wasm + reader.js: {total / 1024:.1f} KiB gzip -9")

    readme = open(os.path.join(SOURCE, "README.DAT"), "rb").read()
    site = harness.Site()
    browser = harness.Browser()
    try:
        site.folder("page", files={"README.DAT": readme})
        url = site.origin + "/page/reader.html"
        banner, first_page, from_navigation = [], [], []
        for _ in range(options.loads):
            browser.open(url)
            timings = browser.wait_idle()["timings"]
            banner.append(timings["firstDraw"] - timings["moduleStart"])
            first_page.append(timings["firstKeyWait"] - timings["moduleStart"])
            from_navigation.append(timings["firstDraw"])
        print("Start (module start = the runtime ready, just before main()):")
        print(f"  first screen drawn after the module's start: {summary(banner)}")
        print(f"  first screen drawn after navigation start:   {summary(from_navigation)}")
        print(f"  first page of text after the module's start:  {summary(first_page)}")

        # The window sizes that give one and two device pixels a cell pixel.
        for size in ((1280, 900), (1700, 1050)):
            browser.driver.set_window_size(*size)
            browser.script("readerPage.state.timings.keyToDraw = [];"
                           "readerPage.state.timings.keyToFrame = [];")
            differing = 0
            for number in range(options.keys):
                browser.press("PAGE_DOWN" if number % 2 == 0 else "PAGE_UP")
                browser.wait_idle()
                differing += text_layer_differs(harness, browser)
            timings = browser.state()["timings"]
            print(f"Keys at scale {browser.scale():g} (PgDn and PgUp in turn, each a new page of "
                  "19 lines):")
            print(f"  event to screen drawn:     {summary(timings['keyToDraw'])}")
            print(f"  event to the next frame:   {summary(timings['keyToFrame'])}")
            print(f"  text layer unlike the screen after {differing} of {options.keys} keys")
    finally:
        browser.close()
        site.close()


if __name__ == "__main__":
    main()
