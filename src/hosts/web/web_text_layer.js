// The screen's text for assistive technology: the canvas is only a picture,
// so the page keeps the same text in the document, out of sight but not out of
// the accessibility tree. On the viewer's screen that is the title row, the
// window's 19 lines and the status row (the same without the title once the
// reader has ended and moved its screen up a row); on any other screen (the
// banner, a message) its rows that hold text. A page move
// is announced politely; a line move, which changes one line, is not.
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

  // A line move: the lines are the old ones shifted by one, either way.
  function isLineMove(before, after) {
    const same = (a, b) => a.every((line, index) => line === b[index]);
    return before.length === after.length && after.length > 1 &&
           (same(after.slice(0, -1), before.slice(1)) || same(after.slice(1), before.slice(0, -1)));
  }

  // `layer` is the page's element for the text (reader-text), holding the
  // title (reader-title-text), the lines (reader-lines) and the status row
  // (reader-status-row).
  function create(layer, codePoints) {
    const part = (id) => layer.querySelector('#' + id);
    const title = part('reader-title-text');
    const lines = part('reader-lines');
    const status = part('reader-status-row');
    let shown = { title: '', lines: [], status: '' };

    function showLines(newLines) {
      while (lines.children.length < newLines.length) lines.appendChild(document.createElement('div'));
      while (lines.children.length > newLines.length) lines.lastElementChild.remove();
      newLines.forEach((line, index) => {
        if (lines.children[index].textContent !== line) lines.children[index].textContent = line;
      });
    }

    function update(cells) {
      const next = { title: '', lines: [], status: '' };
      const shift = viewerShift(cells);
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
      const linesChanged = next.lines.join('\n') !== shown.lines.join('\n');
      if (linesChanged) {
        // Set before the change, so that the change itself is announced or not.
        lines.setAttribute('aria-live', isLineMove(shown.lines, next.lines) ? 'off' : 'polite');
        showLines(next.lines);
      }
      if (next.title !== shown.title) title.textContent = next.title;
      if (next.status !== shown.status) status.textContent = next.status;
      shown = next;
    }

    return { update, shown: () => shown };
  }

  return { create, titleOf };
})();
