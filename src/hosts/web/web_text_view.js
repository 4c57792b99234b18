// The whole loaded text as text: a <pre> in the page in place of the screen,
// which the browser's find, selection and copy reach, which reflows on zoom,
// follows forced colours and a screen reader can browse. Its lines are the
// viewer's: code page 437 as Unicode, without the control characters the
// window leaves out. The reader goes on waiting for its next key meanwhile,
// so coming back finds it where it was.
var readerTextView = (function () {
  'use strict';

  const lineFeed = 0x0a;

  function textOf(bytes, codePoints) {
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
    return lines.join('\n');
  }

  // `pre` shows the text, `toggle` is the button that opens and closes the
  // view, `hides` are the screen's parts it stands in for, and `loaded()`
  // gives the loaded text's bytes (none before the text is loaded).
  function create(pre, toggle, hides, loaded, codePoints) {
    let open = false;

    function show(opening) {
      open = opening;
      if (open) {
        const bytes = loaded();
        pre.textContent = bytes.length ? textOf(bytes, codePoints) : 'The text is not loaded yet.';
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
      (open ? pre : hides[0]).focus();
      if (!open) window.scrollTo(0, 0);
    }

    if (toggle) toggle.addEventListener('click', () => show(!open));
    return { isOpen: () => open, show };
  }

  return { create };
})();
