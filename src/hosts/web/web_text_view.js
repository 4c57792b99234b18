// The whole loaded text as text: a <pre> in the page in place of the screen,
// which the browser's find, selection and copy reach, which reflows on zoom,
// follows forced colours and a screen reader can browse. Its lines are the
// viewer's: code page 437 as Unicode, without the control characters the
// window leaves out. The reader goes on waiting for its next key meanwhile,
// so coming back finds it where it was.
var readerTextView = (function () {
  'use strict';

  const lineFeed = 0x0a;

  function linesOf(bytes, codePoints) {
    const glyphs = Array.from(codePoints, (point) => String.fromCodePoint(point));
    const lines = [];
    let line = [];
    for (const byte of bytes) {
      if (byte === lineFeed) {
        lines.push(line.join(''));
        line = [];
      } else if (byte >= 0x20) {
        line.push(glyphs[byte]);
      }
    }
    return lines;
  }

  // Which line the viewer's window starts at, from the lines it shows (the
  // text layer's, each from the window's margin column on): the first place
  // where the text's lines read the same; 0 when none does (the text
  // shifted sideways, or a screen other than the viewer's).
  const windowWidth = 73;
  function placeOf(lines, shown) {
    const same = (line, seen) => line.slice(0, windowWidth).replace(/[\s\u00a0]+$/, '') ===
                                 seen.slice(1);
    const readsSame = (at) => shown.every((seen, row) =>
      (at + row >= lines.length ? seen === '' : same(lines[at + row], seen)));
    for (let at = 0; shown.length && at < lines.length; ++at) {
      if (readsSame(at)) return at;
    }
    return 0;
  }

  // Scrolls the page so that line `at` of `pre`'s text stands at its top.
  function scrollToLine(pre, lines, at) {
    window.scrollTo(0, 0);
    if (at === 0 || !pre.firstChild) return;
    const offset = lines.slice(0, at).reduce((sum, line) => sum + line.length + 1, 0);
    const range = document.createRange();
    range.setStart(pre.firstChild, offset);
    range.setEnd(pre.firstChild, offset);
    window.scrollTo(0, range.getBoundingClientRect().top);
  }

  // `pre` shows the text, `toggle` is the button that opens and closes the
  // view, `hides` are the screen's parts it stands in for, `loaded()` gives
  // the loaded text's bytes (none before the text is loaded) and `shown()`
  // the lines the viewer's window shows.
  function create(pre, toggle, hides, loaded, shown, codePoints) {
    let open = false;

    function show(opening) {
      open = opening;
      let lines = [];
      if (open) {
        const bytes = loaded();
        lines = linesOf(bytes, codePoints);
        pre.textContent = bytes.length ? lines.join('\n') : 'The text is not loaded yet.';
      } else {
        pre.textContent = '';
      }
      pre.hidden = !open;
      for (const part of hides) part.hidden = open;
      if (toggle) {
        toggle.textContent = open ? 'Screen' : 'Text';
        toggle.setAttribute('aria-label', open ? 'Screen, back to the reader\'s screen'
                                               : 'Text, the whole text as text');
      }
      (open ? pre : hides[0]).focus({ preventScroll: true });
      // The text opens where the viewer stands; the screen comes back at the top.
      scrollToLine(pre, lines, open ? placeOf(lines, shown()) : 0);
    }

    if (toggle) toggle.addEventListener('click', () => show(!open));
    return { isOpen: () => open, show };
  }

  return { create };
})();
