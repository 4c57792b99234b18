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
        """The viewer's text on `screen`, standing `shift` rows above its place."""
        return {"title": harness.screen_text(screen, 0).strip() if not shift else "",
                "lines": [harness.screen_text(screen, row - shift, 3, 76) for row in range(3, 22)],
                "status": harness.screen_text(screen, 24 - shift).strip()}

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
        self.assertTextLayer({"title": "", "lines": [row for row in rows if row], "status": ""},
                             "the text file error")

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
        for size, scale in (((1280, 900), 1), ((1700, 1050), 2)):
            self.browser.driver.set_window_size(*size)
            time.sleep(0.3)
            self.assertEqual(self.browser.scale(), scale, f"the window of {size}")
            for row, column, code, what in self.CELLS:
                with self.subTest(what=what, scale=scale):
                    self.assertEqual(bytes.fromhex(screen["cells"])[(row * 80 + column) * 2], code)
                    self.assertEqual(self.browser.cell_pixels(row, column),
                                     self.expected_pixels(screen, row, column))
        self.browser.shot("glyphs-scale-2")


class TextErrors(BrowserCase):
    """A missing text, and query strings that name a file outside the page's
    folder or on another origin: the reader's own text file error."""

    def error_screen(self):
        return expected(self.program)["final"]

    def assertTextFileError(self, url):
        self.browser.open(url)
        self.assertTrue(self.browser.wait_idle()["ended"], url)
        self.assertSameScreen(self.browser.screen(), self.error_screen(), url)
        self.assertIn("has ended", self.browser.note())

    def test_a_missing_text_gives_the_text_file_error(self):
        self.site.folder("empty")
        self.assertTextFileError(self.site.origin + "/empty/reader.html")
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
                    self.assertTextFileError(self.site.origin + "/page/reader.html?file=" + query)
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
                self.assertTextFileError(self.site.origin + "/page/reader.html?file=" + query)
        folders = [path for path in self.site.requests if path.split("?", 1)[0].endswith("/")]
        self.assertEqual(folders, [])

    def test_a_folder_listing_is_not_shown_as_the_text(self):
        self.site.folder("page", files={"in.txt": OTHER_TEXT})
        self.assertTextFileError(self.site.origin + "/page/reader.html?file=LISTING.TXT")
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
                self.assertTextFileError(self.site.origin + "/slow/reader.html?file=" + name)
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
        self.assertSameScreen(self.browser.screen(), self.error_screen(), "after Esc")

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


def main():
    problem = harness.missing_prerequisite()
    if problem:
        print(f"skipped: {problem}")
        sys.exit(77)
    names = sys.argv[1:] or ["ParityWithTheFake", "TextLayer", "Glyphs", "TextErrors",
                             "Printing", "Keys", "ConfiguredCopy"]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromName(name, sys.modules[__name__])
                               for name in names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
