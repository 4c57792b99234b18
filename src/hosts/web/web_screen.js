// The PC's 80x25 text screen on a canvas: cells of 9x16 pixels drawn at a
// whole number of device pixels each, sized in CSS pixels so that the
// browser's zoom enlarges it; the sixteen colours of the attribute byte, bit
// 7 blinking the foreground as on a colour adapter, and the blinking
// underline cursor. Characters are the PC's own 8x16 glyphs of code page 437,
// from the glyph sheet that the build makes of a console font.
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
  // Blinking stops this long after the screen last changed (a page may set
  // another time on the canvas, data-blink-seconds), and never starts for a
  // visitor who asks for reduced motion: the cursor and blinking text then
  // stay in their visible phase, and no timer runs.
  const blinkSecondsByDefault = 10;
  // The screen's natural size: a CSS pixel a cell pixel, 720x400, as the PC's
  // own screen at 96 dots an inch; the page's margins beside it.
  const margin = 16;

  // The adapter draws a 9-pixel cell from the font's 8 columns: the ninth is
  // blank, but for C0h-DFh (the line and block characters that reach the
  // cell's right edge) it repeats the eighth, so that lines join.
  const repeatsEighth = (code) => code >= 0xc0 && code <= 0xdf;
  const sheetColumns = 16;

  function create(canvas, glyphSheet) {
    const context = canvas.getContext('2d', { alpha: false });
    const font = Uint8Array.from(atob(glyphSheet.rows), (c) => c.charCodeAt(0));
    const cells = new Uint8Array(columns * rows * 2);
    let scale = 1;
    let width = cellWidth;
    let height = cellHeight;
    let cursor = -1;
    let cursorOn = true;
    let textOn = true;
    let ticks = 0;
    let timer = 0;
    // The glyphs in one colour at the present scale, 16 to a row of the sheet;
    // made when a colour is first drawn, dropped when the scale changes.
    let sheets = [];
    let mask = null;

    function lit(code, x, y) {
      const bits = font[code * cellHeight + y];
      return x < 8 ? (bits & (0x80 >> x)) !== 0 : repeatsEighth(code) && (bits & 1) !== 0;
    }

    // The glyphs' lit pixels, opaque on transparent, at the present scale.
    function makeMask() {
      const sheet = document.createElement('canvas');
      sheet.width = sheetColumns * width;
      sheet.height = (256 / sheetColumns) * height;
      const image = new ImageData(sheet.width, sheet.height);
      const pixels = new Uint32Array(image.data.buffer);
      for (let code = 0; code < 256; ++code) {
        const left = (code % sheetColumns) * width;
        const top = Math.floor(code / sheetColumns) * height;
        for (let y = 0; y < cellHeight; ++y) {
          for (let x = 0; x < cellWidth; ++x) {
            if (!lit(code, x, y)) continue;
            for (let dy = 0; dy < scale; ++dy) {
              const at = (top + y * scale + dy) * sheet.width + left + x * scale;
              pixels.fill(0xffffffff, at, at + scale);
            }
          }
        }
      }
      sheet.getContext('2d').putImageData(image, 0, 0);
      return sheet;
    }

    // A colour's sheet: the mask, its lit pixels filled with the colour.
    function sheetFor(colour) {
      if (sheets[colour]) return sheets[colour];
      mask = mask || makeMask();
      const sheet = document.createElement('canvas');
      sheet.width = mask.width;
      sheet.height = mask.height;
      const paper = sheet.getContext('2d');
      paper.drawImage(mask, 0, 0);
      paper.globalCompositeOperation = 'source-in';
      paper.fillStyle = palette[colour];
      paper.fillRect(0, 0, sheet.width, sheet.height);
      return (sheets[colour] = sheet);
    }

    // Glyphs without a lit pixel (the blanks 00h, 20h and FFh) need no drawing.
    const blank = Array.from({ length: 256 }, (_, code) =>
      font.subarray(code * cellHeight, (code + 1) * cellHeight).every((bits) => bits === 0));

    function drawGlyph(code, colour, x, y) {
      if (blank[code]) return;
      context.drawImage(sheetFor(colour), (code % sheetColumns) * width,
                        Math.floor(code / sheetColumns) * height, width, height, x, y, width, height);
    }

    function paint(index) {
      const character = cells[index * 2];
      const attribute = cells[index * 2 + 1];
      const x = (index % columns) * width;
      const y = Math.floor(index / columns) * height;
      context.fillStyle = palette[(attribute >> 4) & 7];
      context.fillRect(x, y, width, height);
      if (textOn || (attribute & 0x80) === 0) drawGlyph(character, attribute & 15, x, y);
      // The cursor: the cell's two bottom scan lines in its foreground colour.
      context.fillStyle = palette[attribute & 15];
      if (index === cursor && cursorOn) context.fillRect(x, y + 14 * scale, width, 2 * scale);
    }

    function paintAll() {
      for (let index = 0; index < columns * rows; ++index) paint(index);
    }

    const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
    const blinkMs = (Number(canvas.dataset.blinkSeconds) > 0
      ? Number(canvas.dataset.blinkSeconds) : blinkSecondsByDefault) * 1000;
    let running = true;   // until the reader ends
    let blinkUntil = 0;
    let blinkingCells = 0;

    function paintBlinking() {
      if (cursor >= 0) paint(cursor);
      for (let index = 0; index < columns * rows; ++index) {
        if (cells[index * 2 + 1] & 0x80) paint(index);
      }
    }

    // Everything in its visible phase, and the timer gone.
    function steady() {
      clearInterval(timer);
      timer = 0;
      if (!cursorOn || !textOn) {
        cursorOn = textOn = true;
        paintBlinking();
      }
    }

    function blink() {
      if (performance.now() >= blinkUntil || reducedMotion.matches) {
        steady();
        return;
      }
      cursorOn = !cursorOn;
      if (cursor >= 0) paint(cursor);
      if (++ticks % 2 === 0) {
        textOn = !textOn;
        for (let index = 0; index < columns * rows; ++index) {
          if (cells[index * 2 + 1] & 0x80) paint(index);
        }
      }
    }

    // After a change: blink for a while, where anything blinks.
    function blinkAgain() {
      blinkUntil = performance.now() + blinkMs;
      if (!timer && running && !reducedMotion.matches && (cursor >= 0 || blinkingCells > 0)) {
        timer = setInterval(blink, cursorBlinkMs);
      } else if (timer && cursor < 0 && blinkingCells === 0) {
        steady();
      }
    }
    reducedMotion.addEventListener('change',
                                   () => (reducedMotion.matches ? steady() : blinkAgain()));

    // The screen's size in CSS pixels: its natural size, or the width there is
    // where that is less. The canvas holds a whole number of device pixels a
    // cell pixel; where that number, shown one to one, gives the size, every
    // pixel is crisp; where it does not (a narrow phone) the browser scales
    // the canvas to the width without smoothing.
    function fit() {
      const ratio = window.devicePixelRatio || 1;
      const room = Math.max(1, document.documentElement.clientWidth - margin);
      const natural = columns * cellWidth;
      const wanted = Math.min(natural, room);
      const exact = Math.max(1, Math.round(ratio));
      const fitsExactly = natural * exact / ratio <= room;
      scale = fitsExactly ? exact : Math.max(1, Math.floor(wanted * ratio / natural));
      width = cellWidth * scale;
      height = cellHeight * scale;
      canvas.width = columns * width;
      canvas.height = rows * height;
      const cssWidth = fitsExactly ? canvas.width / ratio : wanted;
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssWidth * (rows * cellHeight) / natural + 'px';
      // The sheets are drawn one to one, so nothing is smoothed; a resize
      // resets the context, so this is said again each time.
      context.imageSmoothingEnabled = false;
      sheets = [];
      mask = null;
      paintAll();
    }

    // The browser's zoom changes the device pixels a CSS pixel has, which a
    // resize need not tell: the canvas's size in device pixels then changes,
    // and so does the match of a query for the present ratio.
    let fitted = '';
    function refit() {
      const now = `${window.devicePixelRatio} ${document.documentElement.clientWidth}`;
      if (now !== fitted) {
        fitted = now;
        fit();
      }
    }
    // The events can come before the browser says the new ratio, so it is
    // read again after the next frame, and once more a little later.
    function resized() {
      refit();
      requestAnimationFrame(refit);
      setTimeout(refit, 250);
    }
    function followRatio() {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      query.addEventListener('change', () => {
        resized();
        followRatio();
      }, { once: true });
    }
    if (window.ResizeObserver) {
      new ResizeObserver(resized).observe(canvas, { box: 'device-pixel-content-box' });
    }

    function draw(newCells, cursorRow, cursorColumn) {
      const oldCursor = cursor;
      const onGrid = cursorRow < rows && cursorColumn < columns;
      cursor = onGrid && running ? cursorRow * columns + cursorColumn : -1;
      let changed = oldCursor !== cursor;
      blinkingCells = 0;
      for (let index = 0; index < columns * rows; ++index) {
        const at = index * 2;
        if (cells[at] !== newCells[at] || cells[at + 1] !== newCells[at + 1]) {
          cells[at] = newCells[at];
          cells[at + 1] = newCells[at + 1];
          paint(index);
          changed = true;
        }
        if (cells[at + 1] & 0x80) ++blinkingCells;
      }
      if (oldCursor !== cursor) {
        if (oldCursor >= 0) paint(oldCursor);
        if (cursor >= 0) paint(cursor);
      }
      if (changed) blinkAgain();
    }

    // After the reader ends the cursor goes and nothing blinks any more; the
    // blinking cells stay in their visible phase.
    function stop() {
      running = false;
      steady();
      textOn = true;
      cursor = -1;
      paintAll();
    }

    window.addEventListener('resize', resized);
    followRatio();
    refit();
    return { draw, stop, cells: () => cells.slice(), cursor: () => cursor,
             blinking: () => timer !== 0 };
  }

  return { create, palette };
})();
