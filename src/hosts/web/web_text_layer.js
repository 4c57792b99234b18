// The screen's text for assistive technology: the canvas is only a picture,
// so the page keeps the same text in the document, out of sight but not out of
// the accessibility tree. On the viewer's screen that is the title row, the
// window's 19 lines and the status row (the same without the title once the
// reader has ended and moved its screen up a row); on any other screen (the
// banner, a message) its rows that hold text. The heading is the title row,
// or the page's name where the screen has none. What changed is announced
// politely, once: a new page as one region, in reading order; after a line
// move the one line that came in; after a sideways shift the column the
// window now starts at.
var readerTextLayer = (function () {
  'use strict';

  const columns = 80;
  const rows = 25;
  const windowRows = [3, 21];      // the text region, rows 3-21
  const windowColumns = [3, 76];   // and columns 3-76
  const statusRow = 24;
  const attributeEscape = 0x01;

  // The characters of row `row`, columns `from` to `to`, as Unicode.
  function rowText(cells, codePoints, row, from = 0, to = columns - 1) {
    let text = '';
    for (let column = from; column <= to; ++column) {
      text += String.fromCodePoint(codePoints[cells[(row * columns + column) * 2]]);
    }
    return text.replace(/[\s\u00a0]+$/, '');
  }

  // How far the viewer's screen stands above its place: 0 while the reader
  // runs (the frame's corners at rows 1 and 23, column 0), 1 after the end,
  // which moves the screen up a row; -1 for any other screen.
  function viewerShift(cells) {
    for (const shift of [0, 1]) {
      if (cells[(1 - shift) * columns * 2] === 0xd5 && cells[(23 - shift) * columns * 2] === 0xd4) {
        return shift;
      }
    }
    return -1;
  }

  // The title text of the configuration block (an attribute string up to its
  // zero byte) as plain words: attribute switches dropped, row moves as spaces.
  function titleOf(bytes, codePoints) {
    let text = '';
    for (let at = 0; at < bytes.length && bytes[at] !== 0; ++at) {
      if (bytes[at] === attributeEscape) {
        if (++at >= bytes.length || bytes[at] === 0) break;
      } else {
        text += bytes[at] === 0x0a || bytes[at] === 0x0d
          ? ' ' : String.fromCodePoint(codePoints[bytes[at]]);
      }
    }
    return text.replace(/[\s\u00a0]+/g, ' ').trim();
  }

  // A line move: the lines are the old ones moved by one, either way. The
  // line that came in, or null.
  function lineMoveIn(before, after) {
    const same = (a, b) => a.every((line, index) => line === b[index]);
    if (before.length !== after.length || after.length < 2) return null;
    if (same(after.slice(0, -1), before.slice(1))) return after[after.length - 1];
    if (same(after.slice(1), before.slice(0, -1))) return after[0];
    return null;
  }

  // A sideways shift: every line the old one moved by one column; +1 when
  // the text moved left (one more of its columns hidden), -1 when it moved
  // right, 0 for anything else.
  function shiftOf(before, after) {
    if (before.length !== after.length || before.every((line, index) => line === after[index])) {
      return 0;
    }
    // From the window's first column on that text can reach: the one before
    // it is the window's margin.
    const text = (line) => line.slice(1);
    const moved = (from, to) =>
      from.every((line, index) => text(to[index]).startsWith(text(line).slice(1)));
    if (moved(before, after)) return 1;
    if (moved(after, before)) return -1;
    return 0;
  }

  // `layer` is the page's element for the text (reader-text), holding the
  // title (reader-title-text), the lines (reader-lines), the status row
  // (reader-status-row) and where changes are announced (reader-announce).
  // `pageName` is the heading where the screen has no title row.
  function create(layer, codePoints, pageName) {
    const part = (id) => layer.querySelector('#' + id);
    const title = part('reader-title-text');
    const lines = part('reader-lines');
    const status = part('reader-status-row');
    const announce = part('reader-announce');
    let shown = { title: '', lines: [], status: '' };
    // How far the text is shifted: its columns hidden, less the blank ones
    // put before it; kept from shift to shift.
    let shifted = 0;
    title.textContent = pageName;

    // The lines in one change of the region, so that they are read as one.
    function showLines(newLines) {
      lines.replaceChildren(...newLines.map((line) => {
        const element = document.createElement('div');
        element.textContent = line;
        return element;
      }));
    }

    // A new node each time, so that the same words said again are said.
    function say(words) {
      if (announce) announce.replaceChildren(document.createTextNode(words));
    }

    function shiftWords() {
      return shifted >= 0 ? `Shifted to column ${shifted + 1}`
        : `Shifted right: ${-shifted} blank column${shifted === -1 ? '' : 's'} before the text`;
    }

    function update(cells) {
      const shift = viewerShift(cells);
      const next = { title: '', lines: [], status: '', viewer: shift >= 0 };
      if (shift >= 0) {
        next.title = shift ? '' : rowText(cells, codePoints, 0).trim();
        for (let row = windowRows[0]; row <= windowRows[1]; ++row) {
          next.lines.push(rowText(cells, codePoints, row - shift, windowColumns[0],
                                  windowColumns[1]));
        }
        next.status = rowText(cells, codePoints, statusRow - shift).trim();
      } else {
        for (let row = 0; row < rows; ++row) {
          const text = rowText(cells, codePoints, row).trim();
          if (text) next.lines.push(text);
        }
      }
      if (next.lines.join('\n') !== shown.lines.join('\n')) {
        const cameIn = shift >= 0 ? lineMoveIn(shown.lines, next.lines) : null;
        const sideways = shift >= 0 && cameIn === null ? shiftOf(shown.lines, next.lines) : 0;
        // Set before the change, so that the change itself is announced or not.
        lines.setAttribute('aria-live', cameIn !== null || sideways ? 'off' : 'polite');
        showLines(next.lines);
        if (cameIn !== null) {
          say(cameIn || 'Blank line');
        } else if (sideways) {
          shifted += sideways;
          say(shiftWords());
        }
      }
      const heading = next.title || pageName;
      if (title.textContent !== heading) title.textContent = heading;
      if (next.status !== shown.status) status.textContent = next.status;
      shown = next;
    }

    return { update, shown: () => shown };
  }

  return { create, titleOf };
})();
