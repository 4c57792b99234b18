"""The browser tests' tools: a local site served over HTTP (with a log of what
was asked for), headless Chromium driven through chromedriver, the page's
screen read back from the module, and the fake's screens for the same case
(expected_screens --format web)."""

import base64
import functools
import re
import sys
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

WEB_DIR = os.environ.get("READER_WEB_DIR", "")
EXPECTED_SCREENS = os.environ.get("WEB_EXPECTED_SCREENS", "")
READER_CONFIG = os.environ.get("READER_CONFIG", "")
SHOTS_DIR = os.environ.get("READER_WEB_SHOTS", "")
PAGE_FILES = ("reader.html", "reader.js", "reader.wasm", "reader-prepare.wasm")

# The browser's names of the keys the tests press, and the PC keys they are, by
# the names of tests/support/pc_keys.h that expected_screens takes.
PC_KEYS = {"PageDown": "PgDn", "PageUp": "PgUp", "Home": "Home", "End": "End", "ArrowDown": "Down",
           "ArrowUp": "Up", "ArrowRight": "Right", "ArrowLeft": "Left", "F9": "F9", "F10": "F10",
           "Escape": "Esc", "Enter": "Enter"}


def missing_prerequisite():
    """Why the browser tests can't run here, or None."""
    if not os.path.exists(os.path.join(WEB_DIR, "reader.wasm")):
        return (f"no web copy in {WEB_DIR or 'READER_WEB_DIR'} (emscripten is not installed: "
                "tools/install-dependencies --web)")
    for program in ("chromium", "chromedriver"):
        if not shutil.which(program):
            return f"{program} not found (tools/install-dependencies --web)"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium not found (tools/install-dependencies --web)"
    return None


class Site:
    """A folder served on 127.0.0.1 at a port of its own (its own origin). The
    page's files go in page/; what lies beside page/ is outside its folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="reader-web-")
        self.requests = []
        self.closing = threading.Event()
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def send_head(self):
                site.requests.append(self.path)
                if self.path.endswith("/REDIRECT.TXT"):
                    self.send_response(302)
                    self.send_header("Location", "/SECRET.TXT")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return None
                if self.path.endswith("/NEVER.TXT"):
                    # A server that takes the request and never answers it.
                    site.closing.wait()
                    return None
                if self.path.endswith("/TRICKLE.TXT"):
                    # One that answers at once and then sends a byte at a time.
                    self.send_response(200)
                    self.send_header("Content-Type", "text/plain")
                    self.end_headers()
                    try:
                        while not site.closing.wait(0.1):
                            self.wfile.write(b"x")
                            self.wfile.flush()
                    except OSError:
                        pass
                    return None
                if self.path.endswith("/LISTING.TXT"):
                    # A name the server answers with its folder's listing.
                    return self.list_directory(os.path.dirname(self.translate_path(self.path)))
                return super().send_head()

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

        handler = functools.partial(Handler, directory=self.root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def folder(self, name, page=True, files=None):
        """A folder of the site, with the page's files in it when `page`, and
        `files` (name: bytes)."""
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        if page:
            for file in PAGE_FILES:
                shutil.copy(os.path.join(WEB_DIR, file), path)
        for file, content in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(path, file)), exist_ok=True)
            with open(os.path.join(path, file), "wb") as out:
                out.write(content)
        return path

    def asked_for(self, fragment):
        """The requests whose path (not query) holds `fragment`."""
        return [path for path in self.requests if fragment in path.split("?", 1)[0]]

    def close(self):
        self.closing.set()
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


class Browser:
    """Headless Chromium with a fresh profile, the page's state read back."""

    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix="reader-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1280,900",
                     f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")),
                                       options=options)
        self.waits = 0

    def open(self, url):
        self.driver.get(url)
        self.waits = 0
        deadline = time.time() + 10
        while not self.script("return typeof readerPage !== 'undefined'"):
            if time.time() > deadline:
                raise AssertionError(f"the page {url} did not load")
            time.sleep(0.02)

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def state(self):
        return self.script("return readerPage.state")

    def wait_idle(self, timeout=15):
        """Waits until the reader waits for its next key, or has ended."""
        deadline = time.time() + timeout
        while True:
            state = self.state()
            if state["ended"] or (state["keyWaits"] > self.waits and state["waitingForKey"]):
                self.waits = state["keyWaits"]
                return state
            if time.time() > deadline:
                raise AssertionError(f"the reader did not come to rest: {state}")
            time.sleep(0.02)

    def press(self, *keys):
        """Real key presses (trusted events) through chromedriver."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        chain = ActionChains(self.driver)
        for key in keys:
            chain.send_keys(getattr(Keys, key) if hasattr(Keys, key) else key)
        chain.perform()

    def centre(self, element_id):
        """The middle of an element, in CSS pixels of the viewport."""
        return self.script("""
            const box = document.getElementById(arguments[0]).getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""", element_id)

    def touch(self, points):
        """One finger put down at the first of `points`, moved through the
        others and lifted: trusted touch events, as a phone's."""
        send = lambda kind, at: self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": at[0], "y": at[1]}] if at else []})
        send("touchStart", points[0])
        for point in points[1:]:
            time.sleep(0.02)
            send("touchMove", point)
        # The finger rests before it lifts, so that no fling follows (the
        # browser takes the next tap as the fling's end, not as a tap).
        time.sleep(0.1)
        send("touchEnd", None)

    def swipe(self, dx, dy, element_id="reader-screen"):
        x, y = self.centre(element_id)
        self.touch([(x, y)] + [(x + dx * n / 4, y + dy * n / 4) for n in range(1, 5)])

    def tap(self, element_id):
        """A finger put down on an element and lifted."""
        self.touch([self.centre(element_id)])

    def wheel(self, dx, dy, element_id="reader-screen"):
        x, y = self.centre(element_id)
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": "mouseWheel", "x": x, "y": y, "deltaX": dx, "deltaY": dy})

    def emulate_media(self, **features):
        """CSS media features emulated: forced_colors="active",
        prefers_contrast="more", prefers_reduced_motion="reduce"; none for
        the browser's own."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": name.replace("_", "-"), "value": value} for name, value in features.items()]})

    def screen(self):
        """The screen the module last handed to the page: cells as hex pairs
        (character, attribute) and the cursor."""
        cells = self.script("return Array.from(readerPage.screenCells())")
        return {"cells": bytes(cells).hex(), "cursor": self.script("return readerPage.drawnCursor()")}

    def pixel(self, row, column, x=1, y=1):
        """The colour of one pixel of a cell, at cell pixel (x, y), as #rrggbb."""
        return self.script("""
            const canvas = document.getElementById('reader-screen');
            const scale = canvas.width / 720;
            const [r, g, b] = canvas.getContext('2d').getImageData(
                (arguments[1] * 9 + arguments[2]) * scale,
                (arguments[0] * 16 + arguments[3]) * scale, 1, 1).data;
            return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');""",
                           row, column, x, y)

    def lit_pixels(self, row, column, background):
        """How many pixels of a cell differ from its background colour."""
        return self.script("""
            const canvas = document.getElementById('reader-screen');
            const s = canvas.width / 720;
            const data = canvas.getContext('2d').getImageData(
                arguments[1] * 9 * s, arguments[0] * 16 * s, 9 * s, 16 * s).data;
            const bg = arguments[2];
            let lit = 0;
            for (let i = 0; i < data.length; i += 4) {
                const hex = '#' + [data[i], data[i + 1], data[i + 2]]
                    .map((v) => v.toString(16).padStart(2, '0')).join('');
                if (hex !== bg) lit++;
            }
            return lit;""", row, column, background)

    def shot(self, name):
        """A screenshot for a glance, kept beside the test's build output."""
        if SHOTS_DIR:
            os.makedirs(SHOTS_DIR, exist_ok=True)
            data = self.script("return document.getElementById('reader-screen').toDataURL()")
            with open(os.path.join(SHOTS_DIR, name + ".png"), "wb") as out:
                out.write(base64.b64decode(data.split(",", 1)[1]))

    def cell_pixels(self, row, column):
        """A cell's 9x16 pixels as #rrggbb, each read as the block of device
        pixels it is drawn as; 'mixed' where that block is not of one colour."""
        return self.script("""
            const canvas = document.getElementById('reader-screen');
            const s = canvas.width / 720;
            const data = canvas.getContext('2d').getImageData(
                arguments[1] * 9 * s, arguments[0] * 16 * s, 9 * s, 16 * s).data;
            const hex = (i) => '#' + [data[i], data[i + 1], data[i + 2]]
                .map((v) => v.toString(16).padStart(2, '0')).join('');
            const rows = [];
            for (let y = 0; y < 16; ++y) {
              const row = [];
              for (let x = 0; x < 9; ++x) {
                const seen = new Set();
                for (let dy = 0; dy < s; ++dy) {
                  for (let dx = 0; dx < s; ++dx) seen.add(hex(((y * s + dy) * 9 * s + x * s + dx) * 4));
                }
                row.push(seen.size === 1 ? [...seen][0] : 'mixed');
              }
              rows.push(row);
            }
            return rows;""", row, column)

    def device_pixels(self, width=None, height=None, ratio=None, mobile=False):
        """The viewport emulated at `width` x `height` CSS pixels of `ratio`
        device pixels each (a dense display, or the browser's zoom, which
        gives a CSS pixel more device pixels and the page fewer CSS pixels);
        with no arguments, the window as it is."""
        # Chromium tells the page of an override's change only when it
        # follows the window's own metrics, so each starts from those.
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        if width is not None:
            time.sleep(0.2)
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                        {"enabled": mobile, "maxTouchPoints": 5})
        time.sleep(0.5)

    def scale(self):
        return self.script("return document.getElementById('reader-screen').width / 720")

    def text_layer(self):
        """The page's text for assistive technology, from the document: the
        title, the lines, the status row and whether line changes are
        announced."""
        return self.script("""
            const part = (id) => document.getElementById(id);
            return { title: part('reader-title-text').textContent,
                     lines: Array.from(part('reader-lines').children, (line) => line.textContent),
                     status: part('reader-status-row').textContent,
                     live: part('reader-lines').getAttribute('aria-live') };""")

    def accessibility_tree(self):
        """Chromium's accessibility tree: the nodes not ignored, by id."""
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})
        nodes = {node["nodeId"]: node for node in tree["nodes"] if not node.get("ignored")}
        return nodes

    def accessibility_node(self, nodes, element_id):
        """The node of the element with `element_id`, from accessibility_tree()."""
        driver = self.driver
        root = driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
        found = driver.execute_cdp_cmd("DOM.querySelector",
                                       {"nodeId": root, "selector": "#" + element_id})["nodeId"]
        backend = driver.execute_cdp_cmd("DOM.describeNode", {"nodeId": found})["node"]["backendNodeId"]
        return next((node for node in nodes.values() if node.get("backendDOMNodeId") == backend),
                    None)

    @staticmethod
    def accessible_texts(nodes, node):
        """The names of the static texts under `node`, in order."""
        texts = []
        for child in node.get("childIds", []):
            if child in nodes:
                if nodes[child]["role"]["value"] == "StaticText":
                    texts.append(nodes[child].get("name", {}).get("value", ""))
                else:
                    texts += Browser.accessible_texts(nodes, nodes[child])
        return texts

    def note(self):
        return self.script("return document.getElementById('reader-note').textContent")

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def expected(program, text=None, keys=(), queued=False, printer_off=0, file_name=None):
    """The fake's screens for a case: `keys` are names of PC_KEYS; `file_name`
    the banner's name, as the page puts its query string's there."""
    command = [EXPECTED_SCREENS, "--format", "web", "--program", program]
    if file_name is not None:
        command += ["--file-name", file_name]
    with tempfile.TemporaryDirectory() as folder:
        if text is not None:
            command += ["--text", os.path.join(folder, "text")]
            with open(command[-1], "wb") as out:
                out.write(text)
        if keys:
            command += ["--keys", ",".join(PC_KEYS[key] for key in keys)]
        if queued:
            command.append("--keys-waiting")
        if printer_off:
            command += ["--printer-off", str(printer_off)]
        return json.loads(subprocess.run(command, check=True, capture_output=True).stdout)


SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


@functools.lru_cache(maxsize=None)
def _fonts():
    """The console fonts that the web copy was built with (its READER_WEB_FONTS)
    and the code page 437 table, read by the glyph sheet's own tool."""
    sys.path.insert(0, os.path.join(SOURCE_DIR, "tools", "web_glyph_sheet"))
    import glyph_sheet
    with open(os.path.join(WEB_DIR, "CMakeCache.txt"), encoding="utf-8") as cache:
        paths = re.search(r"^READER_WEB_FONTS:[A-Z]+=(.*)$", cache.read(), re.M).group(1)
    fonts = [glyph_sheet.read_font(path) for path in paths.split(";")]
    points = glyph_sheet.code_page(os.path.join(SOURCE_DIR, "src", "pc", "cp437.cpp"))
    return glyph_sheet, fonts, points


def font_glyph(code):
    """The 16 rows (8 pixels, bit 7 the left) of the glyph for code page 437
    byte `code`, as the fonts hold it."""
    glyph_sheet, fonts, points = _fonts()
    return glyph_sheet.glyph_for(fonts, points[code])


def screen_text(screen, row, first=0, last=79):
    """The characters of a row of the fake's screen as Unicode (the emulated
    PC's code page 437 table), trailing blanks dropped."""
    points = _fonts()[2]
    cells = bytes.fromhex(screen["cells"])[row * 160:(row + 1) * 160:2]
    return "".join(chr(points[code]) for code in cells[first:last + 1]).rstrip(" \xa0")


def rows_of(screen):
    """The screen as 25 readable rows (ASCII, '.' for other bytes) with their
    attributes, for a failure's message."""
    cells = bytes.fromhex(screen["cells"])
    lines = []
    for row in range(25):
        part = cells[row * 160:(row + 1) * 160]
        text = "".join(chr(c) if 32 <= c < 127 else "." for c in part[0::2])
        lines.append(f"{row:2} {text} {part[1::2].hex()}")
    return lines
