#!/usr/bin/python3
"""Figures of the web copy in headless Chromium, from a local server:

  - the sizes of what a first visit loads (reader.html, reader.js, which
    holds the glyph sheet, and reader.wasm) and of the preparation's module
    (reader-prepare.wasm, loaded only for a modern text the address names),
    raw and gzip -9;
  - the first screen drawn (the banner) after the module's start, over
    several page loads, and the first page of text (which comes after the
    banner's settle delay of one to two seconds, part of the reader);
  - each key's time from its keyboard event to its screen drawn on the canvas
    and in the text layer, and to the start of the next frame
    (requestAnimationFrame), over PgDn and PgUp on the sample read-me; the
    text layer is compared with the screen's cells after every key;
  - a key button's press (a click) and a swipe (touch events, on a phone
    emulated at 390x844 CSS pixels of 3 device pixels) to the screen drawn;
  - the phone, zoom and accessibility checks: the screen's width and glyph
    height on a phone upright and turned and at zoom levels, the page read
    by swipes alone, and a page move's changes to the text layer.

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
    first_visit = 0
    for name in ("reader.html", "reader.js", "reader.wasm", "reader-prepare.wasm"):
        data = open(os.path.join(options.web_dir, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        first_visit += packed if name != "reader-prepare.wasm" else 0
        print(f"  {name}: {len(data)} bytes, {packed} gzip -9 ({packed / 1024:.1f} KiB)")
    print(f"  a first visit (reader.html + reader.js + reader.wasm): {first_visit / 1024:.1f} KiB "
          "gzip -9")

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

        # One and two device pixels a CSS pixel (a dense display, or 200% zoom
        # in a window twice as large), which give one and two a cell pixel.
        for ratio in (1, 2):
            browser.device_pixels(1280, 900, ratio)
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
        browser.device_pixels()
        hands(harness, browser, site, options.keys)
        checks(harness, browser, site)
    finally:
        browser.close()
        site.close()


def hands(harness, browser, site, count):
    """A key button's click and a swipe, each to its screen drawn."""
    browser.open(site.origin + "/page/reader.html")
    browser.wait_idle()
    browser.script("readerPage.state.timings.keyToDraw = [];")
    for number in range(count):
        key = "PageDown" if number % 2 == 0 else "PageUp"
        browser.script(f"document.querySelector('[data-key=\"{key}\"]').click()")
        browser.wait_idle()
    print("A key button (a click on PgDn and PgUp in turn):")
    print(f"  event to screen drawn:     {summary(browser.state()['timings']['keyToDraw'])}")
    browser.device_pixels(390, 844, 3, mobile=True)
    browser.open(site.origin + "/page/reader.html")
    browser.wait_idle()
    browser.script("readerPage.state.timings.keyToDraw = [];")
    for number in range(min(count, 30)):
        browser.swipe(0, -120 if number % 2 == 0 else 120)
        browser.wait_idle()
    print("A swipe (up and down in turn, on the phone):")
    print(f"  event to screen drawn:     {summary(browser.state()['timings']['keyToDraw'])}")
    print("    (Chromium hands touch events to the page at its next frame, after the")
    print("    event's time stamp)")
    browser.device_pixels()


def checks(harness, browser, site):
    """The phone, zoom and accessibility checks, as a table."""
    layout = """
        const canvas = document.getElementById('reader-screen');
        const box = canvas.getBoundingClientRect();
        return [box.left, box.right, document.documentElement.clientWidth,
                box.height * devicePixelRatio / 25, canvas.width / 720];"""
    browser.open(site.origin + "/page/reader.html")
    browser.wait_idle()
    print("Checks:")
    for what, width, height, ratio in (("phone upright 390x844@3", 390, 844, 3),
                                       ("phone turned 844x390@3", 844, 390, 3),
                                       ("tablet 768x1024@2", 768, 1024, 2),
                                       ("zoom 100% (1700x1050)", 1700, 1050, 1),
                                       ("zoom 200%", 850, 525, 2), ("zoom 300%", 567, 350, 3),
                                       ("zoom 400%", 425, 262, 4)):
        browser.device_pixels(width, height, ratio, mobile=width < 1000 and "zoom" not in what)
        left, right, viewport, glyph, scale = browser.script(layout)
        whole = left >= 0 and right <= viewport
        print(f"  {what}: screen {right - left:.0f} of {viewport} CSS px, "
              f"{'whole' if whole else 'CUT'}; glyphs {glyph:.1f} device px tall; "
              f"canvas {scale:g} device px a cell pixel")
    browser.device_pixels(390, 844, 3, mobile=True)
    browser.open(site.origin + "/page/reader.html")
    browser.wait_idle()
    pages = 0
    while pages < 40:
        before = browser.screen()
        browser.swipe(0, -120)
        browser.wait_idle()
        if browser.screen() == before:
            break
        pages += 1
    last = harness.screen_text(browser.screen(), 21, 3, 76)
    print(f"  the sample read-me by swipes alone: {pages} pages to its end "
          f"(last line {last.strip()!r})")
    browser.device_pixels()
    browser.open(site.origin + "/page/reader.html")
    browser.wait_idle()
    browser.script("""
        window.changes = 0;
        new MutationObserver((records) => { window.changes += records.length; })
          .observe(document.getElementById('reader-lines'), { childList: true, subtree: true,
                                                             characterData: true });""")
    browser.press("PAGE_DOWN")
    browser.wait_idle()
    nodes = browser.accessibility_tree()
    region = browser.accessibility_node(nodes, "reader-lines")
    properties = {p["name"]: p["value"]["value"] for p in region.get("properties", [])}
    texts = browser.accessible_texts(nodes, region)
    wanted = [line for line in (harness.screen_text(browser.screen(), row, 3, 76)
                                for row in range(3, 22)) if line]
    print(f"  a page move: {browser.script('return window.changes')} change of the lines "
          f"region (live {properties.get('live')}, atomic {properties.get('atomic')}); the "
          f"accessibility tree's lines {'in' if texts == wanted else 'NOT in'} reading order")


if __name__ == "__main__":
    main()
