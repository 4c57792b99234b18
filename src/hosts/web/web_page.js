// The browser side of the web host: keyboard events to the module, the text
// fetched from the page's own folder, finished print jobs to the print dialog
// and a download, the beep, and the note under the screen. The module calls
// the functions of readerPage (see page_bridge.h); tests read its state.
var readerPage = (function () {
  'use strict';

  // The reader reads at most 65,535 bytes; one more tells it the file went on.
  const textLimit = 65536;
  // The text's fetch, all of it, gets this long before it counts as failed; a
  // page may set another time on the canvas (data-fetch-seconds).
  const fetchSecondsByDefault = 30;
  const fetchSecondsAtMost = 3600;
  const folder = new URL('.', location.href);
  const state = {
    keyWaits: 0,         // times the reader began to wait for a key
    waitingForKey: false,
    ended: false,
    jobs: [],            // finished print jobs: { bytes, text }
    // performance.now() times: the module's start, the first screen drawn (the
    // banner), the first wait for a key (the first page of text is on screen),
    // and each key's time from its event to its screen drawn and to the start
    // of the frame that shows it.
    timings: { moduleStart: 0, firstDraw: 0, firstKeyWait: 0, draws: 0, keyToDraw: [],
               keyToFrame: [] },
  };
  let screen = null;
  let textLayer = null;
  let text = null;
  let wakeReader = null;
  let pendingKeyTime = 0;
  let audio = null;
  let jobLink = null;
  let printFrame = null;
  let drawnCursor = [0, 0];
  let fetchAbort = null; // while the text is fetched: ends the fetch

  // The page's elements: the canvas (reader-screen) is needed; the note
  // (reader-note), the printer switch (reader-printer) and the job's download
  // link (reader-job) are used where the page has them.
  function element(id) { return document.getElementById(id); }
  function say(message) {
    const note = element('reader-note');
    if (note) note.textContent = message;
  }

  function draw(cellsPointer, cursorRow, cursorColumn) {
    const cells = HEAPU8.subarray(cellsPointer, cellsPointer + 4000);
    screen.draw(cells, cursorRow, cursorColumn);
    if (textLayer) textLayer.update(cells);
    drawnCursor = [cursorRow, cursorColumn];
    const now = performance.now();
    if (state.timings.draws++ === 0) state.timings.firstDraw = now;
    if (pendingKeyTime) {
      const keyTime = pendingKeyTime;
      state.timings.keyToDraw.push(now - keyTime);
      requestAnimationFrame(() => state.timings.keyToFrame.push(performance.now() - keyTime));
      pendingKeyTime = 0;
    }
  }

  // The PC speaker's beep, where the browser lets the page make a sound: not
  // before the visitor's first key press, which lets the sound on.
  function beep() {
    try {
      audio = audio || new AudioContext();
      if (audio.state !== 'running') return;
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 880;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.15);
    } catch (error) {
      // No sound: the message on screen says what happened.
    }
  }

  function requestedFile(buffer, capacity) {
    const name = new URLSearchParams(location.search).get('file');
    if (name === null) return -1;
    if (lengthBytesUTF8(name) + 1 > capacity) return -2;
    stringToUTF8(name, buffer, capacity);
    return lengthBytesUTF8(name);
  }

  // An address the reader may fetch: this origin, inside the page's folder.
  function insideFolder(url) {
    return url.origin === folder.origin && url.pathname.startsWith(folder.pathname) &&
           !url.search && !url.hash;
  }

  // A folder's listing is a page, not a text: an answer from an address that
  // ends in a slash, or one served as HTML (as servers list folders), is not
  // shown as the text.
  function notAText(response) {
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    return new URL(response.url).pathname.endsWith('/') || type === 'text/html' ||
           type === 'application/xhtml+xml';
  }

  // Reads at most textLimit bytes of the body, so that no file can fill memory.
  async function readBody(response) {
    const kept = new Uint8Array(textLimit);
    let length = 0;
    const reader = response.body.getReader();
    while (length < textLimit) {
      const { done, value } = await reader.read();
      if (done) break;
      const part = value.subarray(0, textLimit - length);
      kept.set(part, length);
      length += part.length;
    }
    reader.cancel().catch(() => {});
    return kept.slice(0, length);
  }

  // DOS names ignore case and web servers do not: a name that is not found as
  // written is tried in capitals and in small letters.
  async function fetchSpellings(path, signal) {
    const spellings = [...new Set([path, path.toUpperCase(), path.toLowerCase()])];
    for (const spelling of spellings) {
      const url = new URL(spelling, folder);
      if (!insideFolder(url)) return -1;
      try {
        // A redirect is not followed: it could lead out of the folder.
        const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin',
                                            redirect: 'manual', signal });
        if (response.status === 404) continue;
        if (!response.ok || notAText(response)) {
          if (response.body) response.body.cancel().catch(() => {});
          return -1;
        }
        text = await readBody(response);
        return text.length;
      } catch (error) {
        return -1;
      }
    }
    return -1;
  }

  function fetchSeconds() {
    const given = Number(element('reader-screen').dataset.fetchSeconds);
    return given > 0 ? Math.min(given, fetchSecondsAtMost) : fetchSecondsByDefault;
  }

  // A server that never answers, or sends the text a trickle at a time, must
  // not hold the banner for good: the fetch ends at its time limit, or at Esc,
  // and the text is then not read (the reader's text file error).
  async function fetchText(path) {
    const abort = fetchAbort = new AbortController();
    const timer = setTimeout(() => abort.abort(), fetchSeconds() * 1000);
    try {
      return await fetchSpellings(path, abort.signal);
    } finally {
      clearTimeout(timer);
      fetchAbort = null;
    }
  }

  function copyText(offset, count, into) {
    const part = text.subarray(offset, offset + count);
    HEAPU8.set(part, into);
    return part.length;
  }

  function nextKey() {
    if (state.keyWaits++ === 0) state.timings.firstKeyWait = performance.now();
    state.waitingForKey = true;
    return new Promise((resolve) => { wakeReader = resolve; });
  }

  function printerOnLine() {
    const printer = element('reader-printer');
    return !printer || printer.checked;
  }

  // The focus back on the reader's screen, when the print frame holds it.
  function focusFromFrame() {
    if (document.activeElement === printFrame) element('reader-screen').focus();
  }

  // The paper's text in a frame of its own, one <pre> per page, for the
  // browser's print dialog. A cancelled dialog is simply a job not printed.
  // The frame is unseen and never takes the focus (out of the tab order,
  // inert); should the print dialog leave the focus in it, its keys still go
  // to the reader and the focus goes back to the screen.
  function openPrintDialog(paperText) {
    if (printFrame) printFrame.remove();
    const frame = printFrame = document.createElement('iframe');
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.inert = true;
    frame.style.cssText = 'position:fixed;width:0;height:0;border:0;left:-10px';
    document.body.appendChild(frame);
    frame.contentWindow.addEventListener('keydown', (event) => {
      focusFromFrame();
      onKeyDown(event);
    });
    frame.contentWindow.addEventListener('focus', focusFromFrame);
    frame.contentWindow.addEventListener('afterprint', focusFromFrame);
    const page = frame.contentDocument;
    const style = page.createElement('style');
    style.textContent = 'pre{font:10pt monospace;margin:0;white-space:pre}' +
                        'pre+pre{break-before:page}';
    page.head.appendChild(style);
    for (const part of paperText.split('\f')) {
      const pre = page.createElement('pre');
      pre.textContent = part;
      page.body.appendChild(pre);
    }
    frame.contentWindow.print();
  }

  function printJob(bytes, paperText) {
    state.jobs.push({ bytes: Array.from(bytes), text: paperText });
    jobLink = jobLink || element('reader-job');
    if (jobLink) {
      if (jobLink.href) URL.revokeObjectURL(jobLink.href);
      jobLink.href = URL.createObjectURL(new Blob([paperText], { type: 'text/plain' }));
      jobLink.hidden = false;
    }
    setTimeout(() => openPrintDialog(paperText), 0);
  }

  function ended() {
    state.ended = true;
    screen.stop();
    say('The reader has ended. Reload the page to read the text again.');
  }

  // Keys the page's own controls need stay with them.
  function forControl(event) {
    const target = event.target;
    return target instanceof Element && target.closest('input, button, a, select, textarea') &&
           (event.key === ' ' || event.key === 'Enter' || event.key === 'Tab');
  }

  function onKeyDown(event) {
    if (state.ended || !screen || event.ctrlKey || event.altKey || event.metaKey ||
        event.isComposing || forControl(event)) {
      return;
    }
    const names = _web_keyNames();
    stringToUTF8(event.code || '', names, 32);
    stringToUTF8(event.key || '', names + 32, 32);
    const use = _web_pressKey(event.shiftKey ? 1 : 0);
    if (use === 0) return;
    if (fetchAbort && event.key === 'Escape') fetchAbort.abort();
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
    if (use === 1) event.preventDefault();
    if (wakeReader) {
      pendingKeyTime = event.timeStamp;
      state.waitingForKey = false;
      const wake = wakeReader;
      wakeReader = null;
      wake();
    }
  }

  function start() {
    state.timings.moduleStart = performance.now();
    const canvas = element('reader-screen');
    // Copies: the memory's views are replaced when it grows.
    const codePoints = HEAPU32.slice(_web_glyphs() >> 2, (_web_glyphs() >> 2) + 256);
    screen = readerScreen.create(canvas, readerGlyphSheet);
    const layer = element('reader-text');
    if (layer) textLayer = readerTextLayer.create(layer, codePoints);
    const title = readerTextLayer.titleOf(HEAPU8.slice(_web_titleText(), _web_titleText() + 80),
                                          codePoints);
    if (title) document.title = title;
    window.addEventListener('keydown', onKeyDown);
    const printer = element('reader-printer');
    if (printer) printer.addEventListener('change', () => canvas.focus());
    canvas.addEventListener('pointerdown', () => canvas.focus());
    canvas.focus();
    say('');
  }

  Module.onRuntimeInitialized = start;
  Module.onAbort = () => {
    if (screen) {
      screen.stop();
      say('The reader stopped on an internal error. Reload the page to read the text again.');
    } else {
      say(location.protocol === 'file:'
        ? 'The reader must be opened through a web server, not as a file (see the README).'
        : 'The reader could not start in this browser.');
    }
  };

  return {
    draw, beep, requestedFile, fetchText, copyText, nextKey, printerOnLine, printJob, ended,
    dropText: () => { text = null; },
    state,
    screenCells: () => (screen ? screen.cells() : null),
    textShown: () => (textLayer ? textLayer.shown() : null),
    drawnCursor: () => drawnCursor,
  };
})();
