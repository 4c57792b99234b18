"""The web copy in headless Chromium against the core in the test fake: the same
block (read from reader.wasm), text and keys must leave the same screens, cell
for cell and attribute for attribute, each time the reader waits for a key and
after it has ended; and the same bytes printed. One test class is one CTest
test:
    python3 test_web.py ClassName
exits 77 (skipped) when the web copy, Chromium, chromedriver or selenium is
missing."""

import os
import subprocess
import sys
import time
import unittest
import urllib.parse

import web_harness as harness
from web_harness import expected

README = open(os.path.join(os.path.dirname(__file__), "..", "..", "..", "README.DAT"),
              "rb").read()
OTHER_TEXT = b"".join(b"Line %02d of another text\r\n" % n
                      for n in range(1, 41))
TEXT_FILE_ERROR = "-- TEXT FILE ERROR, Program abort !"
PALETTE = {"black": "#000000", "blue": "#0000aa", "green": "#00aa00", "red": "#aa0000",
           "white": "#ffffff"}


class BrowserCase(unittest.TestCase):
    """One browser and one local site for the class."""

    @classmethod
    def setUpClass(cls):
        cls.site = harness.Site()
        cls.browser = harness.Browser()
        cls.program = os.path.join(harness.WEB_DIR, "reader.wasm")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def assertSameScreen(self, page, fake, what):
        if page != fake:
            self.fail(f"{what}: the page and the fake differ\npage:\n" +
                      "\n".join(harness.rows_of(page)) + "\nfake:\n" +
                      "\n".join(harness.rows_of(fake)))

    def run_keys(self, url, keys, fake, shots=None):
        """Opens `url`, presses each of `keys` when the reader waits, and
        compares every resting screen and the last with the fake's."""
        self.browser.open(url)
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][0], "at the start")
        for number, key in enumerate(keys, 1):
            self.browser.press(key)
            state = self.browser.wait_idle()
            if state["ended"]:
                break
            self.assertSameScreen(self.browser.screen(), fake["screens"][number], f"after {key}")
            if shots:
                self.browser.shot(f"{shots}-{number}-{key}")
        self.assertTrue(self.browser.state()["ended"], "the reader has not ended")
        self.assertSameScreen(self.browser.screen(), fake["final"], "after the end")
        self.assertIn("has ended", self.browser.note())


class ParityWithTheFake(BrowserCase):
    """The bundled read-me: start, PgDn, End, Right, F9 and Esc."""

    KEYS = ("PageDown", "End", "ArrowRight", "F9", "Escape")

    def test_same_screens_and_print_job_as_the_fake(self):
        self.site.folder("page", files={"README.DAT": README})
        fake = expected(self.program, README, self.KEYS)
        keys = ("PAGE_DOWN", "END", "ARROW_RIGHT", "F9", "ESCAPE")
        self.run_keys(self.site.origin + "/page/reader.html", keys, fake, shots="readme")
        jobs = self.browser.state()["jobs"]
        self.assertEqual(len(jobs), 1)
        self.assertEqual(jobs[0]["bytes"], fake["printed"])
        # The paper: the page's last line, every line with the two-space margin.
        self.assertIn(README.split(b"\n")[-2].strip().decode("ascii"), jobs[0]["text"])
        lines = [line for line in jobs[0]["text"].split("\n") if line]
        self.assertTrue(lines and all(line.startswith("  ") for line in lines), lines)

    def test_colours_and_glyphs_reach_the_canvas(self):
        self.site.folder("page", files={"README.DAT": README})
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        self.browser.shot("readme-start")
        # The title bar (4Fh), the top row (1Fh), the window's blank row (0Ah).
        self.assertEqual(self.browser.pixel(0, 40), PALETTE["red"])
        self.assertEqual(self.browser.pixel(0, 2), PALETTE["blue"])
        self.assertEqual(self.browser.pixel(22, 40), PALETTE["black"])
        # The frame's double line (CDh) in bright white, and a blank cell.
        self.assertEqual(self.browser.pixel(1, 40, 4, 6), PALETTE["white"])
        self.assertGreater(self.browser.lit_pixels(1, 40, PALETTE["blue"]), 0)
        self.assertEqual(self.browser.lit_pixels(0, 2, PALETTE["blue"]), 0)


class TextLayer(BrowserCase):
    """The screen's text for assistive technology, in the document and in
    Chromium's accessibility tree, equal to the fake's screen after each key;
    page moves announced, line moves not."""

    KEYS = ("PageDown", "ArrowDown", "End", "F9", "Escape")

    def viewer_text(self, screen, shift=0):
        """The viewer's text on `screen`, standing `shift` rows above its place;
        the heading is the page's name where the screen has no title row."""
        return {"title": harness.screen_text(screen, 0).strip() if not shift else self.page_name(),
                "lines": [harness.screen_text(screen, row - shift, 3, 76) for row in range(3, 22)],
                "status": harness.screen_text(screen, 24 - shift).strip()}

    def page_name(self):
        return self.browser.script("return document.title")

    def assertTextLayer(self, expected, what):
        layer = self.browser.text_layer()
        self.assertEqual({key: layer[key] for key in expected}, expected, what)
        nodes = self.browser.accessibility_tree()
        texts = {}
        for key, element in (("title", "reader-title-text"), ("lines", "reader-lines"),
                             ("status", "reader-status-row")):
            node = self.browser.accessibility_node(nodes, element)
            self.assertIsNotNone(node, f"{what}: {element} is not in the accessibility tree")
            texts[key] = self.browser.accessible_texts(nodes, node)
        # Blank lines have no text node of their own.
        self.assertEqual(texts, {"title": [expected["title"]] if expected["title"] else [],
                                 "lines": [line for line in expected["lines"] if line],
                                 "status": [expected["status"]] if expected["status"] else []},
                         f"{what}: the accessibility tree")
        return layer

    def test_the_text_layer_follows_the_screen(self):
        self.site.folder("page", files={"README.DAT": README})
        fake = expected(self.program, README, self.KEYS)
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        self.assertTextLayer(self.viewer_text(fake["screens"][0]), "at the start")
        # Whether the change each key made is announced: pages are, a line is not.
        announced = {"PageDown": "polite", "ArrowDown": "off", "End": "polite", "F9": "polite"}
        selenium_keys = {"PageDown": "PAGE_DOWN", "ArrowDown": "ARROW_DOWN", "End": "END",
                         "F9": "F9", "Escape": "ESCAPE"}
        for number, key in enumerate(self.KEYS[:-1], 1):
            self.browser.press(selenium_keys[key])
            self.browser.wait_idle()
            layer = self.assertTextLayer(self.viewer_text(fake["screens"][number]), f"after {key}")
            if key != "F9":  # printing leaves the window as it was
                self.assertEqual(layer["live"], announced[key], f"after {key}")
        self.assertEqual(len(self.browser.state()["jobs"]), 1, "F9 printed the page")
        self.browser.press("ESCAPE")
        self.assertTrue(self.browser.wait_idle()["ended"])
        # The screen left after the end: the viewer's, a row higher, its title gone.
        self.assertTextLayer(self.viewer_text(fake["final"], shift=1), "after the end")

    def test_other_screens_give_their_rows_of_text(self):
        self.site.folder("empty")
        self.browser.open(self.site.origin + "/empty/reader.html")
        self.assertTrue(self.browser.wait_idle()["ended"])
        final = expected(self.program)["final"]
        rows = [harness.screen_text(final, row).strip() for row in range(25)]
        self.assertIn(TEXT_FILE_ERROR, rows)
        self.assertTextLayer({"title": self.page_name(), "lines": [row for row in rows if row],
                              "status": ""}, "the text file error")

    def test_the_page_is_named_and_its_canvas_is_a_picture(self):
        folder = self.site.folder("named", files={"README.DAT": README})
        subprocess.run([harness.READER_CONFIG, "set", os.path.join(folder, "reader.wasm"),
                        "--title", "\\x01\\x1EAcme \\xF8 Manual  "], check=True,
                       capture_output=True)
        self.browser.open(self.site.origin + "/named/reader.html")
        self.browser.wait_idle()
        self.assertEqual(self.browser.script("return document.documentElement.lang"), "en")
        self.assertEqual(self.browser.script("return document.title"), "Acme \u00b0 Manual")
        nodes = self.browser.accessibility_tree()
        canvas = self.browser.accessibility_node(nodes, "reader-screen")
        self.assertEqual(canvas["role"]["value"], "image")
        self.assertIn("picture", canvas["name"]["value"])
        root = next(node for node in nodes.values() if node["role"]["value"] == "RootWebArea")
        self.assertEqual(root["name"]["value"], "Acme \u00b0 Manual")
        self.assertEqual(self.browser.text_layer()["title"], "Acme \u00b0 Manual")
        # The page's own icon: nothing asked for that the site lacks.
        self.assertEqual(self.site.asked_for("favicon"), [])


class Glyphs(BrowserCase):
    """Cells drawn from the VGA font's bitmaps, pixel for pixel, with the ninth
    column the adapter adds, at one and at two device pixels a pixel."""

    # row, column, what the cell holds on the read-me's first screen
    CELLS = ((0, 33, 0xF8, "the title's degree sign"), (1, 0, 0xD5, "the frame's corner"),
             (1, 40, 0xCD, "the double line"), (2, 0, 0xB3, "the single line"),
             (3, 18, ord("T"), "the heading's T"), (24, 2, 0x18, "the key help's arrow"),
             (7, 4, ord("y"), "a descender"))

    def expected_pixels(self, screen, row, column):
        cell = bytes.fromhex(screen["cells"])[(row * 80 + column) * 2:][:2]
        code, attribute = cell
        glyph = harness.font_glyph(code)
        palette = self.browser.script("return readerScreen.palette")
        fg, bg = palette[attribute & 15], palette[(attribute >> 4) & 7]
        ninth = 0xC0 <= code <= 0xDF
        return [[fg if (bits << 1 | (bits & 1 if ninth else 0)) & (0x100 >> x) else bg
                 for x in range(9)] for bits in glyph]

    def test_cells_match_the_fonts_bitmaps(self):
        self.site.folder("page", files={"README.DAT": README})
        screen = expected(self.program, README, ("Escape",))["screens"][0]
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        # One device pixel a CSS pixel, and two (a dense display, or 200% zoom).
        for ratio, scale in ((1, 1), (2, 2)):
            self.browser.device_pixels(1280, 900, ratio)
            self.assertEqual(self.browser.scale(), scale, f"{ratio} device pixels a CSS pixel")
            for row, column, code, what in self.CELLS:
                with self.subTest(what=what, scale=scale):
                    self.assertEqual(bytes.fromhex(screen["cells"])[(row * 80 + column) * 2], code)
                    self.assertEqual(self.browser.cell_pixels(row, column),
                                     self.expected_pixels(screen, row, column))
        self.browser.shot("glyphs-scale-2")
        self.browser.device_pixels()


class TextErrors(BrowserCase):
    """A missing text, and query strings that name a file outside the page's
    folder or on another origin: the reader's own text file error."""

    def error_screen(self, file_name=None):
        return expected(self.program, file_name=file_name)["final"]

    @staticmethod
    def banner_name(query):
        """The banner's name for a query string's name: its last part, 14
        characters at most (the names here are ASCII), or the configured one."""
        name = query.replace("\\", "/").rsplit("/", 1)[-1]
        return name[:14] or None

    def assertTextFileError(self, url, reason=None):
        """`url` gives the text file error, its banner naming the query
        string's text, and the note says `reason`."""
        self.browser.open(url)
        self.assertTrue(self.browser.wait_idle()["ended"], url)
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(url).query, keep_blank_values=True)
        name = self.banner_name(query["file"][0]) if "file" in query else None
        self.assertSameScreen(self.browser.screen(), self.error_screen(name), url)
        self.assertIn("has ended", self.browser.note())
        if reason:
            self.assertIn(reason, self.browser.note(), url)

    def test_a_missing_text_gives_the_text_file_error(self):
        self.site.folder("empty")
        self.assertTextFileError(self.site.origin + "/empty/reader.html",
                                 "README.DAT was not found beside the page.")
        self.assertIn(TEXT_FILE_ERROR, bytes.fromhex(self.browser.screen()["cells"])[0::2].decode(
            "latin-1"))

    def test_names_outside_the_folder_or_origin_are_refused_unfetched(self):
        other = harness.Site()
        try:
            other.folder("page", files={"README.DAT": README})
            self.site.folder("", page=False, files={"SECRET.TXT": b"secret\r\n"})
            self.site.folder("page", files={"README.DAT": README})
            port = other.origin.rsplit(":", 1)[1]
            refused = ["../SECRET.TXT", "..%5CSECRET.TXT", "%2e%2e%2fSECRET.TXT",
                       "..%252fSECRET.TXT", "/SECRET.TXT", "sub/../../SECRET.TXT",
                       f"http://127.0.0.1:{port}/page/README.DAT",
                       f"//127.0.0.1:{port}/page/README.DAT", "REDIRECT.TXT", ""]
            for query in refused:
                with self.subTest(query=query):
                    reason = ("the server sends it elsewhere" if query == "REDIRECT.TXT"
                              else "no name" if not query else "outside the page's folder")
                    self.assertTextFileError(self.site.origin + "/page/reader.html?file=" + query,
                                             reason)
            self.assertEqual(self.site.asked_for("SECRET"), [])
            self.assertEqual(other.requests, [])
        finally:
            other.close()

    def test_names_that_would_fetch_a_folder_are_refused_unfetched(self):
        # The browser drops spaces at the ends of an address, so "%20" alone
        # would fetch the page's folder: the server's listing of it.
        self.site.folder("page", files={"in.txt": OTHER_TEXT, "deeper/in.txt": OTHER_TEXT})
        refused = ["%20", "%20%20", "deeper/%20", "deeper%5C%20", "deeper/.", "deeper/.%20",
                   ".", "./", "in.txt%20", "in.txt.", "%20in.txt", "deeper%20/in.txt",
                   "deeper./in.txt"]
        for query in refused:
            with self.subTest(query=query):
                self.assertTextFileError(self.site.origin + "/page/reader.html?file=" + query,
                                         "outside the page's folder")
        folders = [path for path in self.site.requests if path.split("?", 1)[0].endswith("/")]
        self.assertEqual(folders, [])

    def test_a_folder_listing_is_not_shown_as_the_text(self):
        self.site.folder("page", files={"in.txt": OTHER_TEXT})
        self.assertTextFileError(self.site.origin + "/page/reader.html?file=LISTING.TXT",
                                 "LISTING.TXT is not read: the server sends a web page")
        self.assertEqual(len(self.site.asked_for("/page/LISTING.TXT")), 1)

    def test_dot_parts_inside_the_folder_are_the_folder_itself(self):
        self.site.folder("page", files={"in.txt": OTHER_TEXT, "deeper/in.txt": OTHER_TEXT})
        fake = expected(self.program, OTHER_TEXT, ("Escape",))
        for query in ("./in.txt", ".%5Cin.txt", "deeper/./in.txt"):
            with self.subTest(query=query):
                self.run_keys(self.site.origin + "/page/reader.html?file=" + query, ("ESCAPE",),
                              fake)

    def test_a_server_that_never_answers_or_trickles_ends_in_the_text_file_error(self):
        # The page's time limit for the fetch, lowered to 2 s on its canvas.
        folder = self.site.folder("slow")
        page = os.path.join(folder, "reader.html")
        with open(page, encoding="utf-8") as source:
            html = source.read().replace('id="reader-screen"',
                                         'id="reader-screen" data-fetch-seconds="2"')
        with open(page, "w", encoding="utf-8") as out:
            out.write(html)
        for name in ("NEVER.TXT", "TRICKLE.TXT"):
            with self.subTest(name=name):
                started = time.monotonic()
                self.assertTextFileError(self.site.origin + "/slow/reader.html?file=" + name,
                                         f"{name} did not arrive within 2 seconds")
                self.assertGreaterEqual(time.monotonic() - started, 2)
                self.assertEqual(len(self.site.asked_for("/slow/" + name)), 1)

    def test_esc_while_the_text_is_fetched_leaves(self):
        self.site.folder("page")
        self.browser.open(self.site.origin + "/page/reader.html?file=NEVER.TXT")
        deadline = time.monotonic() + 10
        while not self.site.asked_for("/page/NEVER.TXT") and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.browser.state()["timings"]["draws"] > 0, True, "no banner")
        self.browser.press("ESCAPE")
        self.assertTrue(self.browser.wait_idle(timeout=5)["ended"], "Esc did not end the wait")
        self.assertSameScreen(self.browser.screen(), self.error_screen("NEVER.TXT"), "after Esc")
        self.assertIn("Loading NEVER.TXT was stopped by Esc", self.browser.note())

    def test_a_name_in_the_query_string_and_any_case_are_found(self):
        self.site.folder("page", files={"sub/other.txt": OTHER_TEXT, "readme.dat": README})
        fake = expected(self.program, OTHER_TEXT, ("PageDown", "Escape"))
        self.run_keys(self.site.origin + "/page/reader.html?file=sub/other.txt",
                      ("PAGE_DOWN", "ESCAPE"), fake)
        fake = expected(self.program, README, ("Escape",))
        self.run_keys(self.site.origin + "/page/reader.html", ("ESCAPE",), fake)


class Printing(BrowserCase):
    """The not-ready prompt with the page's printer switched off, Enter and
    Esc at it, and Esc during a job."""

    def setUp(self):
        self.site.folder("page", files={"README.DAT": README})
        self.url = self.site.origin + "/page/reader.html"

    def switch_printer(self, on):
        self.browser.script("const box = document.getElementById('reader-printer');"
                            "if (box.checked !== arguments[0]) box.click();", on)

    def test_enter_at_the_prompt_prints_once_the_printer_is_on(self):
        fake = expected(self.program, README, ("F9", "Enter", "Escape"), printer_off=1)
        self.browser.open(self.url)
        self.browser.wait_idle()
        self.switch_printer(False)
        self.browser.press("F9")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][1], "at the prompt")
        self.assertEqual(self.browser.state()["jobs"], [])
        self.switch_printer(True)
        self.browser.press("ENTER")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][2], "after the job")
        self.assertEqual([job["bytes"] for job in self.browser.state()["jobs"]], [fake["printed"]])
        self.browser.press("ESCAPE")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["final"], "after the end")

    def test_esc_at_the_prompt_gives_the_job_up(self):
        fake = expected(self.program, README, ("F9", "Escape", "Escape"), printer_off=1000)
        self.browser.open(self.url)
        self.browser.wait_idle()
        self.switch_printer(False)
        self.browser.press("F9")
        self.browser.wait_idle()
        self.browser.press("ESCAPE")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][2], "after Esc")
        self.assertFalse(self.browser.state()["ended"], "the first Esc ends only the job")
        self.assertEqual(self.browser.state()["jobs"], [])
        self.switch_printer(True)

    def test_esc_during_a_job_gives_it_up(self):
        # Both keys wait before the reader runs again, so the job's watch for
        # Esc finds the Esc before the first byte.
        fake = expected(self.program, README, ("F9", "Escape", "Escape"), queued=True)
        self.browser.open(self.url)
        self.browser.wait_idle()
        self.browser.script("""
            for (const key of ['F9', 'Escape']) {
              window.dispatchEvent(new KeyboardEvent('keydown', { key, code: key }));
            }""")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][1], "after the job")
        self.assertEqual(self.browser.state()["jobs"], [])
        self.assertEqual(fake["printed"], [])


    def test_the_whole_of_the_longest_text_prints(self):
        # 65,534 bytes of 65,531 lines; of what follows the reader reads one
        # byte (65,535 in all) and cuts it off after the last line feed.
        longest = b"\n" * 65530 + b"end\n"
        self.site.folder("longest", files={"README.DAT": longest + b"not read"})
        fake = expected(self.program, longest + b"not read", ("F10", "Escape"))
        self.run_keys(self.site.origin + "/longest/reader.html", ("F10", "ESCAPE"), fake)
        jobs = self.browser.state()["jobs"]
        self.assertEqual([job["bytes"] for job in jobs], [fake["printed"]])
        self.assertEqual(len(fake["printed"]), 2 + len(longest))
        self.assertTrue(jobs[0]["text"].endswith("\n  end\n"), jobs[0]["text"][-20:])


class Keys(BrowserCase):
    """Which keys reach the reader, and which keep their browser meaning."""

    def test_the_readers_keys_lose_their_browser_meaning(self):
        self.site.folder("page", files={"README.DAT": README})
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        self.browser.script("""
            window.seen = [];
            window.addEventListener('keydown', (e) => window.seen.push([e.key, e.defaultPrevented]));""")
        # key, delivered to the reader, its browser meaning suppressed
        cases = [("PAGE_DOWN", True, True), ("PAGE_UP", True, True), ("ARROW_DOWN", True, True),
                 ("ARROW_UP", True, True), ("ARROW_RIGHT", True, True),
                 ("ARROW_LEFT", True, True), ("HOME", True, True), ("END", True, True),
                 ("SPACE", True, True), ("F1", True, False), ("F12", True, False),
                 ("TAB", True, False), ("F10", True, True)]
        for key, delivered, suppressed in cases:
            with self.subTest(key=key):
                waits = self.browser.state()["keyWaits"]
                self.browser.press(key)
                if delivered:
                    self.browser.wait_idle()
                self.assertEqual(self.browser.state()["keyWaits"] > waits, delivered)
                self.assertEqual(self.browser.script("return window.seen.pop()")[1], suppressed)
        self.assertEqual(len(self.browser.state()["jobs"]), 1, "F10 printed the whole text")
        # Ctrl with a key is the browser's: neither delivered nor suppressed.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys as SeleniumKeys
        waits = self.browser.state()["keyWaits"]
        ActionChains(self.browser.driver).key_down(SeleniumKeys.CONTROL).send_keys(
            SeleniumKeys.PAGE_DOWN).key_up(SeleniumKeys.CONTROL).perform()
        self.assertEqual(self.browser.script("return window.seen.pop()"), ["PageDown", False])
        self.assertEqual(self.browser.state()["keyWaits"], waits)

    def test_tab_after_a_print_job_never_leaves_the_keys_in_the_print_frame(self):
        # After F9 the page holds the canvas, the printer switch, the job's
        # link and the frame the job was printed from: Tab goes round them,
        # and PgDn and Esc must still reach the reader wherever it stops.
        self.site.folder("page", files={"README.DAT": README})
        fake = expected(self.program, README, ("F9", "PageDown", "Escape"))
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        self.browser.press("F9")
        self.browser.wait_idle()
        self.assertEqual(len(self.browser.state()["jobs"]), 1)
        deadline = time.monotonic() + 5
        while not self.browser.script("return !!document.querySelector('iframe')"):
            self.assertLess(time.monotonic(), deadline, "no print frame")
            time.sleep(0.02)
        focused = []
        for _ in range(6):
            self.browser.press("TAB")
            time.sleep(0.1)
            focused.append(self.browser.script(
                "return document.activeElement ? document.activeElement.tagName : ''"))
        self.assertNotIn("IFRAME", focused, "the print frame took the focus")
        self.browser.waits = self.browser.state()["keyWaits"]
        self.assertTrue(self.browser.state()["waitingForKey"])
        self.browser.press("PAGE_DOWN")
        self.browser.wait_idle(timeout=5)
        self.assertSameScreen(self.browser.screen(), fake["screens"][2], "after PgDn")
        self.browser.press("ESCAPE")
        self.assertTrue(self.browser.wait_idle(timeout=5)["ended"], "Esc did not reach the reader")
        self.assertSameScreen(self.browser.screen(), fake["final"], "after Esc")


class ConfiguredCopy(BrowserCase):
    """reader-config shows and sets the block of reader.wasm, and the page
    reads the patched block at run time."""

    def tool(self, *arguments):
        return subprocess.run([harness.READER_CONFIG, *arguments], check=True,
                              capture_output=True, text=True).stdout

    def test_a_set_copy_shows_its_own_title_colours_and_text(self):
        self.assertIn('fileName: README.DAT', self.tool("show", self.program))
        folder = self.site.folder("copy")
        copy = os.path.join(folder, "reader.wasm")
        before = open(copy, "rb").read()
        self.tool("set", copy, "--file-name", "MANUAL.TXT", "--title", "Acme Manual",
                  "--title-length", "11", "--window-attribute", "1Eh", "--title-attribute", "AFh",
                  "--scramble-key", "0xBEEF")
        after = open(copy, "rb").read()
        self.assertEqual(len(after), len(before))
        self.assertLessEqual(sum(a != b for a, b in zip(before, after)), 105)
        shown = self.tool("show", copy)
        for line in ("windowAttribute: 1Eh", "titleAttribute: AFh", "fileName: MANUAL.TXT",
                     'titleText: "Acme Manual"', "scrambleKey: BEEFh"):
            self.assertIn(line, shown)
        plain = os.path.join(folder, "manual.txt")
        with open(plain, "wb") as out:
            out.write(OTHER_TEXT)
        self.tool("scramble", "--key", "0xBEEF", plain, os.path.join(folder, "MANUAL.TXT"))
        scrambled = open(os.path.join(folder, "MANUAL.TXT"), "rb").read()
        fake = expected(copy, scrambled, ("PageDown", "Escape"))
        self.assertIn(b"Acme Manual", bytes.fromhex(fake["screens"][0]["cells"])[0::2])
        self.run_keys(self.site.origin + "/copy/reader.html", ("PAGE_DOWN", "ESCAPE"), fake,
                      shots="configured-copy")

    def test_a_blinking_attribute_blinks(self):
        folder = self.site.folder("blink", files={"README.DAT": README})
        self.tool("set", os.path.join(folder, "reader.wasm"), "--title-attribute", "AFh")
        self.browser.open(self.site.origin + "/blink/reader.html")
        self.browser.wait_idle()
        # The M of the default title, bright white on green, blinking.
        lit = set()
        for _ in range(16):
            lit.add(self.browser.lit_pixels(0, 34, PALETTE["green"]) > 0)
            time.sleep(0.05)
        self.assertEqual(lit, {True, False})


LONG_TEXT = b"".join(b"Line %03d of a long text, the last one holds LASTWORD\r\n" % n
                     if n == 120 else b"Line %03d of a long text\r\n" % n for n in range(1, 121))


def contrast(first, second):
    """The contrast ratio of two CSS colours given as rgb(...) or rgba(...)."""
    def luminance(colour):
        channels = [int(part) / 255 for part in
                    colour[colour.index("(") + 1:colour.index(")")].split(",")[:3]]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    light, dark = sorted((luminance(first), luminance(second)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


class Hands(BrowserCase):
    """Swipes, key buttons and the wheel give the reader its own keys, by the
    keyboard's path: the same screens as the fake's for those keys."""

    def tearDown(self):
        self.browser.device_pixels()

    def assertScreens(self, fake, number, what):
        self.assertSameScreen(self.browser.screen(), fake["screens"][number], what)

    def test_a_phone_reads_the_whole_text_by_swipes_and_buttons(self):
        self.site.folder("page", files={"LONG.TXT": LONG_TEXT})
        # (gesture, the keys it stands for)
        steps = [("swipe up", ("PageDown",)), ("swipe up", ("PageDown",)),
                 ("swipe up", ("PageDown",)), ("swipe up", ("PageDown",)),
                 ("swipe up", ("PageDown",)), ("swipe up", ("PageDown",)),
                 ("swipe left 3 cells", ("ArrowRight",) * 3), ("swipe right 2 cells", ("ArrowLeft",) * 2),
                 ("swipe down", ("PageUp",)), ("tap Home", ("Home",)), ("tap End", ("End",)),
                 ("tap Esc", ("Escape",))]
        keys = [key for _, stands_for in steps for key in stands_for]
        fake = expected(self.program, LONG_TEXT, keys, file_name="LONG.TXT")
        self.browser.device_pixels(390, 844, 3, mobile=True)
        self.browser.open(self.site.origin + "/page/reader.html?file=LONG.TXT")
        self.browser.wait_idle()
        # A sideways swipe shifts a column for each cell it crosses, or each
        # 16 CSS pixels where the cells are smaller.
        cell = max(16, self.browser.script(
            "return document.getElementById('reader-screen').getBoundingClientRect().width / 80"))
        number = 0
        for gesture, stands_for in steps:
            if gesture == "swipe up":
                self.browser.swipe(0, -120)
            elif gesture == "swipe down":
                self.browser.swipe(0, 120)
            elif gesture.startswith("swipe left"):
                self.browser.swipe(-3.2 * cell, 10)
            elif gesture.startswith("swipe right"):
                self.browser.swipe(2.2 * cell, -5)
            else:
                name = {"Home": "Home", "End": "End", "Esc": "Escape"}[gesture.split()[1]]
                self.browser.tap(self.browser.script(
                    f"return document.querySelector('[data-key=\"{name}\"]').id ||"
                    f"(document.querySelector('[data-key=\"{name}\"]').id = 'key-{name}')"))
            state = self.browser.wait_idle()
            number += len(stands_for)
            if state["ended"]:
                break
            self.assertScreens(fake, number, f"after {gesture}")
            if number == 6:
                self.assertIn("LASTWORD", harness.screen_text(self.browser.screen(), 21, 3, 76),
                              "the last page by swipes")
        self.assertTrue(self.browser.state()["ended"])
        self.assertSameScreen(self.browser.screen(), fake["final"], "after the Esc button")
        self.assertTrue(self.browser.script(
            "return [...document.querySelectorAll('[data-key]')].every((b) => b.disabled)"),
            "the key buttons stay usable after the end")

    def test_the_key_buttons_are_big_labelled_and_reached_by_tab(self):
        self.site.folder("page", files={"README.DAT": README})
        fake = expected(self.program, README, ("PageDown", "F10", "Escape"))
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        buttons = self.browser.script("""
            return [...document.querySelectorAll('#reader-keys button')].map((b) => {
              const box = b.getBoundingClientRect();
              return { key: b.dataset.key || '', text: b.textContent, width: box.width,
                       height: box.height }; });""")
        self.assertEqual([b["key"] for b in buttons],
                         ["PageUp", "PageDown", "Home", "End", "ArrowLeft", "ArrowRight", "F9",
                          "F10", "Escape", ""])
        nodes = self.browser.accessibility_tree()
        names = [node["name"]["value"] for node in nodes.values()
                 if node["role"]["value"] == "button"]
        for button, name in zip(buttons, names):
            with self.subTest(button=button["text"]):
                self.assertGreaterEqual(min(button["width"], button["height"]), 44)
                # The name starts with the words shown (an arrow is named), and
                # says what the key does.
                shown = button["text"] if button["text"].isalnum() else ""
                self.assertTrue(name.startswith(shown) and len(name) > len(button["text"]) + 5,
                                f"{name!r} names {button['text']!r} and says what it does")
        # Tab from the screen reaches PgUp, then PgDn; Enter presses it.
        self.browser.press("TAB", "TAB")
        self.assertEqual(self.browser.script("return document.activeElement.dataset.key"),
                         "PageDown")
        self.browser.press("ENTER")
        self.browser.wait_idle()
        self.assertScreens(fake, 1, "after the PgDn button")
        self.browser.script("document.querySelector('[data-key=\"F10\"]').click()")
        self.browser.wait_idle()
        self.assertEqual([job["bytes"] for job in self.browser.state()["jobs"]], [fake["printed"]])

    def test_the_wheel_moves_by_lines_and_sideways_by_columns(self):
        self.site.folder("page", files={"README.DAT": README})
        # (deltaX, deltaY in pixels, the keys): a notch of 120 is three lines.
        turns = [(0, 120, ("ArrowDown",) * 3), (0, -40, ("ArrowUp",)), (0, 20, ()),
                 (0, 20, ("ArrowDown",)), (80, 0, ("ArrowRight",) * 2)]
        fake = expected(self.program, README, [key for *_, keys in turns for key in keys] +
                        ["Escape"])
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        number = 0
        for dx, dy, keys in turns:
            waits = self.browser.state()["keyWaits"]
            self.browser.wheel(dx, dy)
            if keys:
                self.browser.wait_idle()
            else:
                time.sleep(0.2)
                self.assertEqual(self.browser.state()["keyWaits"], waits, "half a line moved")
            number += len(keys)
            self.assertScreens(fake, number, f"after the wheel's {dx}, {dy}")
        self.assertEqual(self.browser.script("return window.scrollY"), 0)


class Sizing(BrowserCase):
    """The screen's size follows the viewport and the zoom in CSS pixels:
    never cut off or wider than the viewport, crisp where the width allows."""

    def tearDown(self):
        self.browser.device_pixels()

    def layout(self):
        return self.browser.script("""
            const canvas = document.getElementById('reader-screen');
            const box = canvas.getBoundingClientRect();
            return { left: box.left, right: box.right, width: box.width, height: box.height,
                     pixels: canvas.width, viewport: document.documentElement.clientWidth,
                     scrolls: document.documentElement.scrollWidth >
                              document.documentElement.clientWidth,
                     ratio: window.devicePixelRatio,
                     rendering: getComputedStyle(canvas).imageRendering };""")

    def test_every_viewport_and_rotation_shows_the_whole_screen(self):
        self.site.folder("page", files={"README.DAT": README})
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        # (what, width, height, device pixels a CSS pixel, whole device pixels a cell pixel)
        cases = [("a phone upright", 390, 844, 3, False), ("the phone turned", 844, 390, 3, True),
                 ("turned back", 390, 844, 3, False), ("a small tablet", 768, 1024, 2, True),
                 ("a tablet turned", 1024, 768, 2, True), ("a narrow window", 500, 700, 1, False),
                 ("a desktop", 1280, 900, 1, True), ("a desktop at 125%", 1024, 720, 1.25, True)]
        for what, width, height, ratio, crisp in cases:
            with self.subTest(what):
                self.browser.device_pixels(width, height, ratio, mobile=width < 1000)
                layout = self.layout()
                self.assertEqual(layout["ratio"], ratio)
                self.assertGreaterEqual(layout["left"], 0, "cut on the left")
                self.assertLessEqual(layout["right"], layout["viewport"], "cut on the right")
                self.assertFalse(layout["scrolls"], "the page scrolls sideways")
                self.assertAlmostEqual(layout["height"] / layout["width"], 400 / 720, places=2)
                self.assertEqual(layout["rendering"], "pixelated")
                self.assertEqual(layout["pixels"] % 720, 0, "a whole number of device pixels")
                if crisp:
                    self.assertAlmostEqual(layout["width"] * ratio, layout["pixels"], delta=0.5,
                                           msg="the canvas is not shown one to one")
                else:
                    self.assertAlmostEqual(layout["width"], layout["viewport"] - 16, delta=1,
                                           msg="the width there is is not used")
        self.browser.shot("sizing-phone")

    def test_zoom_makes_the_glyphs_larger(self):
        self.site.folder("page", files={"README.DAT": README})
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        # The browser's zoom on a window of 1700x1050 device pixels: each
        # level gives the page fewer CSS pixels of more device pixels.
        heights = {}
        for zoom in (1, 1.5, 2, 3, 4):
            self.browser.device_pixels(round(1700 / zoom), round(1050 / zoom), zoom)
            layout = self.layout()
            heights[zoom] = layout["height"] * layout["ratio"] / 25
        self.assertEqual(heights[1], 16)
        self.assertEqual(heights[2], 32, "200% zoom doubles the glyphs")
        # Above 200% the screen takes the width there is, whose margins grow
        # with the zoom: never smaller than at 200%.
        self.assertGreater(heights[1.5], heights[1], heights)
        self.assertTrue(heights[3] > 32 and heights[4] > 32, heights)


class TextView(BrowserCase):
    """The whole text as text, for find, selection and copy, one key away."""

    def test_find_and_select_on_the_last_page_and_come_back_to_the_same_place(self):
        # A degree sign (F8h) and a bell (07h) that the window leaves out.
        text = LONG_TEXT.replace(b"Line 001", b"Line 001 at 20\xf8C\x07")
        self.site.folder("page", files={"README.DAT": text})
        fake = expected(self.program, text, ("PageDown", "ArrowDown", "PageDown", "Escape"))
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        self.browser.press("PAGE_DOWN")
        self.browser.wait_idle()
        self.browser.press("ARROW_DOWN")
        self.browser.wait_idle()
        before = self.browser.screen()
        self.browser.press("t")
        shown = self.browser.script("""
            const pre = document.getElementById('reader-whole-text');
            return { text: pre.textContent, visible: !pre.hidden && pre.offsetHeight > 0,
                     screen: document.getElementById('reader-screen').offsetHeight > 0,
                     focused: document.activeElement === pre,
                     wraps: getComputedStyle(pre).whiteSpace };""")
        lines = [line.decode("ascii") for line in LONG_TEXT.split(b"\r\n")[:-1]]
        lines[0] = lines[0].replace("Line 001", "Line 001 at 20\u00b0C")
        self.assertEqual(shown["text"], "\n".join(lines))
        self.assertEqual((shown["visible"], shown["screen"], shown["focused"], shown["wraps"]),
                         (True, False, True, "pre-wrap"))
        # It opens where the viewer stands: after PgDn and Down, line 21 on top.
        top = self.browser.script("""
            const pre = document.getElementById('reader-whole-text');
            const range = document.createRange();
            const at = pre.textContent.indexOf('Line 021');
            range.setStart(pre.firstChild, at);
            range.setEnd(pre.firstChild, at + 8);
            return range.getBoundingClientRect().top;""")
        self.assertTrue(0 <= top < 40, f"line 21 stands {top} CSS pixels from the top")
        # The browser's find reaches the last line, and a line selects and
        # copies as text.
        self.assertTrue(self.browser.script("return window.find('LASTWORD')"))
        self.assertEqual(self.browser.script("return getSelection().toString()"), "LASTWORD")
        copied = self.browser.script("""
            const pre = document.getElementById('reader-whole-text');
            const start = pre.textContent.indexOf('Line 057');
            const range = document.createRange();
            range.setStart(pre.firstChild, start);
            range.setEnd(pre.firstChild, pre.textContent.indexOf('\\n', start));
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            return getSelection().toString();""")
        self.assertEqual(copied, "Line 057 of a long text")
        # While the view is open the keys are the browser's.
        waits = self.browser.state()["keyWaits"]
        self.browser.press("PAGE_DOWN")
        time.sleep(0.2)
        self.assertEqual(self.browser.state()["keyWaits"], waits)
        self.browser.press("ESCAPE")
        self.assertFalse(self.browser.state()["ended"], "Esc in the text view ended the reader")
        self.assertTrue(self.browser.script(
            "return document.activeElement.id === 'reader-screen' && "
            "document.getElementById('reader-whole-text').hidden"))
        self.assertSameScreen(self.browser.screen(), before, "back from the text view")
        self.browser.press("PAGE_DOWN")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][3], "PgDn after coming back")

    def test_a_scrambled_copy_shows_its_descrambled_text_and_a_page_can_turn_the_view_off(self):
        folder = self.site.folder("copy")
        copy = os.path.join(folder, "reader.wasm")
        subprocess.run([harness.READER_CONFIG, "set", copy, "--scramble-key", "0x1234"], check=True,
                       capture_output=True)
        plain = os.path.join(folder, "plain.txt")
        with open(plain, "wb") as out:
            out.write(OTHER_TEXT)
        subprocess.run([harness.READER_CONFIG, "scramble", "--key", "0x1234", plain,
                        os.path.join(folder, "README.DAT")], check=True, capture_output=True)
        self.browser.open(self.site.origin + "/copy/reader.html")
        self.browser.wait_idle()
        self.browser.script("document.getElementById('reader-view').click()")
        self.assertEqual(self.browser.script(
            "return document.getElementById('reader-whole-text').textContent"),
            OTHER_TEXT.decode("ascii").replace("\r\n", "\n").rstrip("\n"))
        self.assertEqual(self.browser.script("return document.getElementById('reader-view')"
                                             ".textContent"), "Screen")
        # A page that says data-text-view="off" has no view: T is the reader's.
        page = os.path.join(folder, "reader.html")
        with open(page, encoding="utf-8") as source:
            html = source.read().replace('id="reader-screen"',
                                         'id="reader-screen" data-text-view="off"')
        with open(page, "w", encoding="utf-8") as out:
            out.write(html)
        fake = expected(copy, open(os.path.join(folder, "README.DAT"), "rb").read(), ("Escape",))
        self.browser.open(self.site.origin + "/copy/reader.html")
        self.browser.wait_idle()
        self.browser.press("t")
        self.browser.wait_idle()
        self.assertTrue(self.browser.script(
            "return document.getElementById('reader-view').hidden &&"
            "document.getElementById('reader-whole-text').hidden"))
        self.assertSameScreen(self.browser.screen(), fake["screens"][0], "after T")


class Announcements(BrowserCase):
    """What assistive technology is told after each key: a page as one
    region in reading order, a line move its new line, a shift its column,
    each once."""

    viewer_text = TextLayer.viewer_text
    page_name = TextLayer.page_name
    assertTextLayer = TextLayer.assertTextLayer

    def watch(self):
        """Starts counting the changes to each part of the text layer."""
        self.browser.script("""
            window.changes = {};
            const parts = ['reader-lines', 'reader-status-row', 'reader-announce', 'reader-title-text'];
            window.changeWatch && window.changeWatch.disconnect();
            window.changeWatch = new MutationObserver((records) => {
              for (const record of records) {
                const part = parts.find((id) => document.getElementById(id).contains(record.target));
                if (part) window.changes[part] = (window.changes[part] || 0) + 1;
              }
            });
            window.changeWatch.observe(document.getElementById('reader-text'),
                                       { childList: true, subtree: true, characterData: true });""")

    def test_each_key_is_announced_once_in_order(self):
        self.site.folder("page", files={"README.DAT": README})
        # (key, what the lines region is, what the announcement says, or None
        # where it is not touched)
        keys = [("PageDown", "polite", None), ("ArrowDown", "off", "new bottom line"),
                ("ArrowUp", "off", "new top line"), ("ArrowRight", "off", "Shifted to column 2"),
                ("ArrowRight", "off", "Shifted to column 3"),
                ("ArrowLeft", "off", "Shifted to column 2"), ("ArrowLeft", "off", "Shifted to column 1"),
                ("ArrowLeft", "off", "Shifted right: 1 blank column before the text"),
                ("End", "polite", None)]
        fake = expected(self.program, README, [key for key, *_ in keys] + ["Escape"])
        self.browser.open(self.site.origin + "/page/reader.html")
        self.browser.wait_idle()
        selenium_keys = {"PageDown": "PAGE_DOWN", "ArrowDown": "ARROW_DOWN", "ArrowUp": "ARROW_UP",
                         "ArrowRight": "ARROW_RIGHT", "ArrowLeft": "ARROW_LEFT", "End": "END"}
        for number, (key, live, said) in enumerate(keys, 1):
            with self.subTest(key=key, number=number):
                self.watch()
                before = self.browser.script(
                    "return document.getElementById('reader-announce').textContent")
                self.browser.press(selenium_keys[key])
                self.browser.wait_idle()
                screen = fake["screens"][number]
                layer = self.assertTextLayer(self.viewer_text(screen), f"after {key}")
                self.assertEqual(layer["live"], live)
                changes = self.browser.script("return window.changes")
                # The lines change at once, as one region; the status row and
                # the heading stay.
                self.assertEqual(changes.get("reader-lines"), 1, changes)
                self.assertNotIn("reader-status-row", changes)
                self.assertNotIn("reader-title-text", changes)
                announced = self.browser.script(
                    "return document.getElementById('reader-announce').textContent")
                if said is None:
                    self.assertNotIn("reader-announce", changes)
                    self.assertEqual(announced, before)
                    continue
                self.assertEqual(changes.get("reader-announce"), 1, changes)
                line = {"new bottom line": harness.screen_text(screen, 21, 3, 76),
                        "new top line": harness.screen_text(screen, 3, 3, 76)}.get(said, said)
                self.assertEqual(announced, line or "Blank line")
        # The regions as the accessibility tree gives them: the page's lines
        # in reading order inside one atomic polite region.
        nodes = self.browser.accessibility_tree()
        region = self.browser.accessibility_node(nodes, "reader-lines")
        properties = {p["name"]: p["value"]["value"] for p in region.get("properties", [])}
        self.assertEqual((properties.get("live"), properties.get("atomic")), ("polite", True))
        self.assertEqual(self.browser.accessible_texts(nodes, region),
                         [line for line in self.viewer_text(fake["screens"][len(keys)])["lines"]
                          if line])


class SameReader(BrowserCase):
    """A text the query string names is read as `reader FILE` reads it."""

    def tool(self, *arguments):
        return subprocess.run([harness.READER_CONFIG, *arguments], check=True,
                              capture_output=True).stdout

    def test_a_modern_text_is_prepared_and_only_that_loads_the_preparation(self):
        modern = "Caf\u00e9 \u201cquoted\u201d \u2014 na\u00efve\tend\nZ\u00fcrich \u20ac 5\n".encode()
        folder = self.site.folder("page", files={"README.DAT": README, "caf\u00e9.txt": modern})
        # The first visit loads no preparation.
        fake = expected(self.program, README, ("Escape",))
        self.run_keys(self.site.origin + "/page/reader.html", ("ESCAPE",), fake)
        self.assertEqual(self.site.asked_for("reader-prepare"), [])
        source = os.path.join(folder, "caf\u00e9.txt")
        prepared = os.path.join(folder, "prepared")
        self.tool("prepare", source, prepared)
        text = open(prepared, "rb").read()
        self.assertIn(b"Caf\x82 \"quoted\" -- na\x8bve", text)
        fake = expected(self.program, text, ("PageDown", "Escape"), file_name="caf\x82.txt")
        self.run_keys(self.site.origin + "/page/reader.html?file=caf%C3%A9.txt",
                      ("PAGE_DOWN", "ESCAPE"), fake)
        self.assertTrue(self.browser.state()["prepared"])
        self.assertEqual(len(self.site.asked_for("reader-prepare.wasm")), 1)

    def test_a_text_past_what_the_reader_reads_is_cut_with_a_word(self):
        longer = b"".join(b"line %05d of a text longer than the reader reads\r\n" % n
                          for n in range(1, 1400))
        self.assertGreater(len(longer), 65535)
        self.site.folder("page", files={"long.txt": longer, "short.txt": OTHER_TEXT})
        fake = expected(self.program, longer, ("End", "Escape"), file_name="long.txt")
        self.browser.open(self.site.origin + "/page/reader.html?file=long.txt")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][0], "the first page")
        self.assertIn("long.txt is longer than the 65,535 bytes the reader reads",
                      self.browser.note())
        self.browser.press("END")
        self.browser.wait_idle()
        self.assertSameScreen(self.browser.screen(), fake["screens"][1], "the last page")
        self.browser.open(self.site.origin + "/page/reader.html?file=short.txt")
        self.browser.wait_idle()
        self.assertEqual(self.browser.note(), "")


class Calm(BrowserCase):
    """No blinking timer once the screen is still, none under reduced motion;
    the visitor's colours and a visible focus ring under forced colours and
    more contrast."""

    def tearDown(self):
        self.browser.emulate_media()

    def blinking_page(self):
        folder = self.site.folder("blink", files={"README.DAT": README})
        subprocess.run([harness.READER_CONFIG, "set", os.path.join(folder, "reader.wasm"),
                        "--title-attribute", "AFh"], check=True, capture_output=True)
        page = os.path.join(folder, "reader.html")
        with open(page, encoding="utf-8") as source:
            html = source.read().replace('id="reader-screen"',
                                         'id="reader-screen" data-blink-seconds="1"')
        with open(page, "w", encoding="utf-8") as out:
            out.write(html)
        return self.site.origin + "/blink/reader.html"

    def lit_over(self, seconds):
        """Whether the blinking title's M was seen lit, over `seconds`."""
        seen = set()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            seen.add(self.browser.lit_pixels(0, 34, PALETTE["green"]) > 0)
            time.sleep(0.03)
        return seen

    def test_blinking_stops_once_the_screen_is_still_and_never_starts_under_reduced_motion(self):
        url = self.blinking_page()
        self.browser.open(url)
        self.browser.wait_idle()
        self.assertTrue(self.browser.script("return readerPage.blinking()"))
        time.sleep(1.2)
        self.assertFalse(self.browser.script("return readerPage.blinking()"), "a timer still runs")
        self.assertEqual(self.lit_over(0.5), {True}, "stopped in the dark phase")
        self.browser.press("PAGE_DOWN")
        self.browser.wait_idle()
        self.assertTrue(self.browser.script("return readerPage.blinking()"), "a change blinks again")
        self.browser.emulate_media(prefers_reduced_motion="reduce")
        self.browser.open(url)
        self.browser.wait_idle()
        self.assertFalse(self.browser.script("return readerPage.blinking()"))
        self.assertEqual(self.lit_over(0.5), {True})

    def test_forced_colours_and_more_contrast_give_system_colours_and_a_focus_ring(self):
        self.site.folder("page", files={"README.DAT": README})
        styles = """
            const style = (element) => getComputedStyle(element);
            const probe = document.createElement('div');
            probe.style.cssText = 'background: Canvas; color: CanvasText';
            document.body.appendChild(probe);
            const system = [style(probe).backgroundColor, style(probe).color];
            probe.remove();
            const button = document.querySelector('[data-key="PageDown"]');
            const pre = document.getElementById('reader-whole-text');
            pre.hidden = false;
            const result = { system, page: [style(document.body).backgroundColor, style(document.body).color],
                             view: [style(pre).backgroundColor, style(pre).color],
                             ring: [style(button).outlineStyle, style(button).outlineWidth,
                                    style(button).outlineColor],
                             focused: document.activeElement === button };
            pre.hidden = true;
            return result;"""
        for media in ({}, {"forced_colors": "active"}, {"prefers_contrast": "more"}):
            with self.subTest(media=media):
                self.browser.emulate_media(**media)
                self.browser.open(self.site.origin + "/page/reader.html")
                self.browser.wait_idle()
                self.browser.press("TAB", "TAB")  # PgUp, then PgDn: a ring by keyboard
                seen = self.browser.script(styles)
                self.assertTrue(seen["focused"])
                style, width, colour = seen["ring"]
                self.assertEqual(style, "solid")
                self.assertGreaterEqual(float(width.rstrip("px")), 3)
                self.assertGreaterEqual(contrast(colour, seen["page"][0]), 3,
                                        f"the focus ring {colour} on {seen['page'][0]}")
                if media:
                    self.assertEqual(seen["page"], seen["system"])
                    self.assertEqual(seen["view"], seen["system"])
                else:
                    self.assertEqual(seen["page"][0], "rgb(0, 0, 0)")


def main():
    problem = harness.missing_prerequisite()
    if problem:
        print(f"skipped: {problem}")
        sys.exit(77)
    names = sys.argv[1:] or ["ParityWithTheFake", "TextLayer", "Glyphs", "TextErrors",
                             "Printing", "Keys", "ConfiguredCopy", "Hands", "Sizing", "TextView",
                             "Announcements", "SameReader", "Calm"]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromName(name, sys.modules[__name__])
                               for name in names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
