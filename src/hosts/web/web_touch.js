// The reader's keys for hands without a keyboard: the row of key buttons under
// the screen, the wheel over the screen by lines, and swipes on it: up and
// down by pages, sideways to shift the text as far as the finger went. Each
// gives the reader the key it stands for, by the keyboard's own path, so the
// reader sees only keys of its table.
var readerTouch = (function () {
  'use strict';

  // A wheel that counts in pixels moves a line for this many; one notch is
  // usually 100 or 120, three or so lines, as in a page that scrolls.
  const wheelPixelsPerLine = 40;
  const linesPerPage = 19;
  // The reader's key buffer holds 15 keys; one wheel event or swipe gives
  // at most this many, so that none is lost.
  const keysAtMost = 8;
  // Shorter moves are taps.
  const swipeAtLeast = 30;
  // A sideways swipe shifts a column a cell it crosses, or a column this many
  // CSS pixels where the cells are smaller (a phone).
  const columnAtLeast = 16;
  const columns = 80;

  // `press(key, time)` hands the reader a key by its KeyboardEvent.key name.
  function create(canvas, buttons, press) {
    function pressTimes(key, count, time) {
      for (let n = 0; n < Math.min(count, keysAtMost); ++n) press(key, time);
    }

    if (buttons) {
      for (const button of buttons.querySelectorAll('button[data-key]')) {
        button.addEventListener('click', (event) => press(button.dataset.key, event.timeStamp));
      }
    }

    // What the wheel turned, in lines, carried over until it makes a whole one.
    const rest = { x: 0, y: 0 };
    function wheelLines(event, delta, axis) {
      const lines = event.deltaMode === 1 ? delta
        : event.deltaMode === 2 ? delta * linesPerPage : delta / wheelPixelsPerLine;
      rest[axis] += lines;
      const whole = Math.trunc(rest[axis]);
      rest[axis] -= whole;
      return whole;
    }
    canvas.addEventListener('wheel', (event) => {
      if (event.ctrlKey) return; // the browser's zoom
      event.preventDefault();
      const down = wheelLines(event, event.deltaY, 'y');
      const right = wheelLines(event, event.deltaX, 'x');
      if (down) pressTimes(down > 0 ? 'ArrowDown' : 'ArrowUp', Math.abs(down), event.timeStamp);
      if (right) {
        pressTimes(right > 0 ? 'ArrowRight' : 'ArrowLeft', Math.abs(right), event.timeStamp);
      }
    }, { passive: false });

    // A swipe by touch or pen: up shows the next page, down the one before;
    // to the left the text follows the finger left (the Right key), to the
    // right it comes back (the Left key).
    const touches = new Map();
    canvas.addEventListener('pointerdown', (event) => {
      if (event.pointerType !== 'mouse') {
        touches.set(event.pointerId, [event.clientX, event.clientY]);
      }
    });
    canvas.addEventListener('pointercancel', (event) => touches.delete(event.pointerId));
    canvas.addEventListener('pointerup', (event) => {
      const start = touches.get(event.pointerId);
      touches.delete(event.pointerId);
      if (!start || touches.size) return; // a pinch is the browser's zoom
      const dx = event.clientX - start[0];
      const dy = event.clientY - start[1];
      if (Math.max(Math.abs(dx), Math.abs(dy)) < swipeAtLeast) return;
      if (Math.abs(dy) >= Math.abs(dx)) {
        press(dy < 0 ? 'PageDown' : 'PageUp', event.timeStamp);
      } else {
        const cell = Math.max(columnAtLeast, canvas.getBoundingClientRect().width / columns);
        const columnsCrossed = Math.max(1, Math.round(Math.abs(dx) / cell));
        pressTimes(dx < 0 ? 'ArrowRight' : 'ArrowLeft', columnsCrossed, event.timeStamp);
      }
    });

    return {
      // After the reader has ended its keys do nothing, so the buttons go.
      ended() {
        if (buttons) {
          for (const button of buttons.querySelectorAll('button[data-key]')) button.disabled = true;
        }
      },
    };
  }

  return { create };
})();
