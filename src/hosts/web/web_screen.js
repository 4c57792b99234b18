// The PC's 80x25 text screen on a canvas: cells of 9x16 pixels times a whole
// number of device pixels, so every edge is crisp; the sixteen colours of the
// attribute byte, bit 7 blinking the foreground as on a colour adapter, and the
// blinking underline cursor. Characters are the Unicode glyphs of the module's
// code page 437 table; the line-drawing, block and shade characters are drawn
// as rectangles so that the frame's lines join from cell to cell.
var readerScreen = (function () {
  'use strict';

  const columns = 80;
  const rows = 25;
  const cellWidth = 9;
  const cellHeight = 16;
  // The colours of the PC's text modes, attribute order (1 blue, 4 red, 6 brown).
  const palette = [
    '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
    '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
  ];
  // A colour adapter blinks text every 16 frames and the cursor every 8, at 70 Hz.
  const cursorBlinkMs = 114;

  // Line arms of the box-drawing characters: up, right, down, left; 1 single, 2 double.
  const boxArms = {
    0x2500: '0101', 0x2502: '1010', 0x250c: '0110', 0x2510: '0011', 0x2514: '1100',
    0x2518: '1001', 0x251c: '1110', 0x2524: '1011', 0x252c: '0111', 0x2534: '1101',
    0x253c: '1111', 0x2550: '0202', 0x2551: '2020', 0x2552: '0210', 0x2553: '0120',
    0x2554: '0220', 0x2555: '0012', 0x2556: '0021', 0x2557: '0022', 0x2558: '1200',
    0x2559: '2100', 0x255a: '2200', 0x255b: '1002', 0x255c: '2001', 0x255d: '2002',
    0x255e: '1210', 0x255f: '2120', 0x2560: '2220', 0x2561: '1012', 0x2562: '2021',
    0x2563: '2022', 0x2564: '0212', 0x2565: '0121', 0x2566: '0222', 0x2567: '1202',
    0x2568: '2101', 0x2569: '2202', 0x256a: '1212', 0x256b: '2121', 0x256c: '2222',
  };
  // Blocks as fractions of the cell: left, top, right, bottom.
  const blocks = {
    0x2588: [0, 0, 1, 1], 0x2584: [0, 0.5, 1, 1], 0x2580: [0, 0, 1, 0.5],
    0x258c: [0, 0, 0.5, 1], 0x2590: [0.5, 0, 1, 1], 0x25a0: [0.2, 0.3, 0.8, 0.7],
  };
  const shades = { 0x2591: 0.25, 0x2592: 0.5, 0x2593: 0.75 };

  function create(canvas, codePoints) {
    const context = canvas.getContext('2d', { alpha: false });
    const glyphText = Array.from(codePoints, (point) => String.fromCodePoint(point));
    const cells = new Uint8Array(columns * rows * 2);
    let scale = 1;
    let width = cellWidth;
    let height = cellHeight;
    let cursor = -1;
    let cursorOn = true;
    let textOn = true;
    let ticks = 0;
    let timer = 0;

    // The inner end of a line arm, as a distance from the cell's centre line
    // towards the arm's edge, so that single and double lines meet as the
    // glyph shows them.
    function doubleInnerEnd(side, otherSide, gap) {
      if (side) return side === 2 ? gap : 0;
      return otherSide === 2 ? -gap : 0;
    }
    function singleInnerEnd(sideA, sideB, opposite, gap) {
      if (sideA === 2 && sideB === 2) return opposite ? 0 : gap;
      if (sideA === 2 || sideB === 2) return -gap;
      return 0;
    }

    // One arm: a band of thickness `line` from the inner end to the cell's edge.
    function arm(horizontal, towardsEnd, across, innerEnd, x, y, centreX, centreY, line) {
      const along = horizontal ? centreX : centreY;
      const start = along + (towardsEnd ? innerEnd : -innerEnd);
      const cellStart = horizontal ? x : y;
      const cellEnd = cellStart + (horizontal ? width : height);
      const from = towardsEnd ? start : cellStart;
      const to = towardsEnd ? cellEnd : start + line;
      if (horizontal) context.fillRect(from, across, to - from, line);
      else context.fillRect(across, from, line, to - from);
    }

    function drawBox(arms, x, y) {
      const [up, right, down, left] = Array.from(arms, Number);
      const line = scale;
      const gap = 2 * scale;
      const centreX = x + ((width - line) >> 1);
      const centreY = y + ((height - line) >> 1);
      const sides = [
        // weight, horizontal, towards the end, the arms to either side, the opposite arm
        [right, true, true, up, down, left],
        [left, true, false, up, down, right],
        [down, false, true, left, right, up],
        [up, false, false, left, right, down],
      ];
      for (const [weight, horizontal, towardsEnd, before, after, opposite] of sides) {
        const centre = horizontal ? centreY : centreX;
        if (weight === 1) {
          const inner = singleInnerEnd(before, after, opposite, gap);
          arm(horizontal, towardsEnd, centre, inner, x, y, centreX, centreY, line);
        } else if (weight === 2) {
          arm(horizontal, towardsEnd, centre - gap, doubleInnerEnd(before, after, gap), x, y,
              centreX, centreY, line);
          arm(horizontal, towardsEnd, centre + gap, doubleInnerEnd(after, before, gap), x, y,
              centreX, centreY, line);
        }
      }
    }

    function drawGlyph(code, x, y) {
      const point = codePoints[code];
      if (point === 0x20 || point === 0xa0) return;
      const arms = boxArms[point];
      if (arms) return drawBox(arms, x, y);
      const block = blocks[point];
      if (block) {
        const left = Math.round(block[0] * width);
        const top = Math.round(block[1] * height);
        return context.fillRect(x + left, y + top, Math.round(block[2] * width) - left,
                                Math.round(block[3] * height) - top);
      }
      const shade = shades[point];
      if (shade) {
        context.globalAlpha = shade;
        context.fillRect(x, y, width, height);
        context.globalAlpha = 1;
        return;
      }
      context.fillText(glyphText[code], x + width / 2, y + height / 2 + scale);
    }

    function paint(index) {
      const character = cells[index * 2];
      const attribute = cells[index * 2 + 1];
      const x = (index % columns) * width;
      const y = Math.floor(index / columns) * height;
      context.fillStyle = palette[(attribute >> 4) & 7];
      context.fillRect(x, y, width, height);
      context.fillStyle = palette[attribute & 15];
      if (textOn || (attribute & 0x80) === 0) drawGlyph(character, x, y);
      // The cursor: the cell's two bottom scan lines in its foreground colour.
      if (index === cursor && cursorOn) context.fillRect(x, y + 14 * scale, width, 2 * scale);
    }

    function paintAll() {
      for (let index = 0; index < columns * rows; ++index) paint(index);
    }

    function blink() {
      cursorOn = !cursorOn;
      if (cursor >= 0) paint(cursor);
      if (++ticks % 2 === 0) {
        textOn = !textOn;
        for (let index = 0; index < columns * rows; ++index) {
          if (cells[index * 2 + 1] & 0x80) paint(index);
        }
      }
    }

    // The largest whole number of device pixels per cell pixel that fits the window.
    function fit() {
      const ratio = window.devicePixelRatio || 1;
      const room = Math.min((window.innerWidth - 16) * ratio / (columns * cellWidth),
                            (window.innerHeight - 96) * ratio / (rows * cellHeight));
      scale = Math.max(1, Math.floor(room));
      width = cellWidth * scale;
      height = cellHeight * scale;
      canvas.width = columns * width;
      canvas.height = rows * height;
      canvas.style.width = canvas.width / ratio + 'px';
      canvas.style.height = canvas.height / ratio + 'px';
      context.textAlign = 'center';
      context.textBaseline = 'middle';
      let size = height;
      context.font = size + 'px monospace';
      const advance = context.measureText('M').width;
      if (advance > width) size = Math.floor(size * width / advance);
      context.font = size + 'px monospace';
      paintAll();
    }

    function draw(newCells, cursorRow, cursorColumn) {
      const oldCursor = cursor;
      const onGrid = cursorRow < rows && cursorColumn < columns;
      cursor = onGrid && timer ? cursorRow * columns + cursorColumn : -1;
      for (let index = 0; index < columns * rows; ++index) {
        const at = index * 2;
        if (cells[at] !== newCells[at] || cells[at + 1] !== newCells[at + 1]) {
          cells[at] = newCells[at];
          cells[at + 1] = newCells[at + 1];
          paint(index);
        }
      }
      if (oldCursor !== cursor) {
        if (oldCursor >= 0) paint(oldCursor);
        if (cursor >= 0) paint(cursor);
      }
    }

    // After the reader ends the cursor goes and nothing blinks any more; the
    // blinking cells stay in their visible phase.
    function stop() {
      clearInterval(timer);
      timer = 0;
      textOn = true;
      cursor = -1;
      paintAll();
    }

    timer = setInterval(blink, cursorBlinkMs);
    window.addEventListener('resize', fit);
    fit();
    return { draw, stop, cells: () => cells.slice(), cursor: () => cursor };
  }

  return { create, palette };
})();
