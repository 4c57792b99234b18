// The browser side of the web host: keyboard events, the page's key buttons,
// the wheel and swipes to the module, the text fetched from the page's own
// folder, the text view, finished print jobs to the print dialog and a
// download, the beep, and the note under the screen. The module calls the
// functions of readerPage (see page_bridge.h); tests read its state.
var readerPage = (function () {
  'use strict';

  // What is kept of the text's answer: the module prepares a modern text from
  // it, which can shrink (a character of several bytes becomes one), and the
  // reader reads 65,535 bytes of the result.
  const textLimit = 1 << 20;
  const readerReads = 65535;
  // The text's fetch, all of it, gets this long before it counts as failed; a
  // page may set another time on the canvas (data-fetch-seconds).
  const fetchSecondsByDefault = 30;
  const fetchSecondsAtMost = 3600;
  const folder = new URL('.', location.href);
  // The folder of this script, which holds the module's files.
  const scriptFolder = document.currentScript ? new URL('.', document.currentScript.src) : folder;
  const state = {
    keyWaits: 0,         // times the reader began to wait for a key
    waitingForKey: false,
    ended: false,
    jobs: [],            // finished print jobs: { bytes, text }
    prepared: false,     // the text came through the preparation
    textCut: false,      // the reader reads only its start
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
  let keys = null;        // the key buttons, the wheel and swipes
  let textView = null;
  let textCut = false;    // the answer went on past textLimit
  let textFetched = false;
  let problem = '';       // why the text could not be read, for the note
  let textName = '';      // the text's name as the page asked for it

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
    const parts = [];
    let length = 0;
    const reader = response.body.getReader();
    textCut = false;
    while (true) {
      const { done, value } = await reader.read();
      if (done) break;
      if (length + value.length > textLimit) {
        parts.push(value.subarray(0, textLimit - length));
        length = textLimit;
        textCut = true;
        break;
      }
      parts.push(value);
      length += value.length;
    }
    reader.cancel().catch(() => {});
    const kept = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      kept.set(part, at);
      at += part.length;
    }
    return kept;
  }

  // DOS names ignore case and web servers do not: a name that is not found as
  // written is tried in capitals and in small letters.
  async function fetchSpellings(path, signal) {
    const spellings = [...new Set([path, path.toUpperCase(), path.toLowerCase()])];
    for (const spelling of spellings) {
      const url = new URL(spelling, folder);
      if (!insideFolder(url)) {
        problem = `${path} is not fetched: it could reach outside the page's folder.`;
        return -1;
      }
      try {
        // A redirect is not followed: it could lead out of the folder.
        const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin',
                                            redirect: 'manual', signal });
        if (response.status === 404) continue;
        if (!response.ok || notAText(response)) {
          if (response.body) response.body.cancel().catch(() => {});
          problem = response.type === 'opaqueredirect'
            ? `${path} is not read: the server sends it elsewhere.`
            : !response.ok ? `${path} is not read: the server answered ${response.status}.`
            : `${path} is not read: the server sends a web page (a folder's listing or ` +
              'HTML), not a text.';
          return -1;
        }
        text = await readBody(response);
        return text.length;
      } catch (error) {
        problem = signal.aborted ? abortReason(path)
          : `${path} could not be fetched: the connection failed.`;
        return -1;
      }
    }
    problem = `${path} was not found beside the page.`;
    return -1;
  }

  function fetchSeconds() {
    const given = Number(element('reader-screen').dataset.fetchSeconds);
    return given > 0 ? Math.min(given, fetchSecondsAtMost) : fetchSecondsByDefault;
  }

  // A server that never answers, or sends the text a trickle at a time, must
  // not hold the banner for good: the fetch ends at its time limit, or at Esc,
  // and the text is then not read (the reader's text file error).
  let stoppedByEsc = false;
  function abortReason(path) {
    return stoppedByEsc ? `Loading ${path} was stopped by Esc.`
      : `${path} did not arrive within ${fetchSeconds()} seconds.`;
  }

  // The preparation's module, fetched the first time a text needs it.
  let preparation = null;
  async function preparationModule() {
    if (!preparation) {
      const address = new URL('reader-prepare.wasm', scriptFolder);
      preparation = fetch(address, { credentials: 'same-origin' })
        .then((response) => {
          if (!response.ok) throw new Error(String(response.status));
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, {}))
        .then(({ instance }) => {
          if (instance.exports._initialize) instance.exports._initialize();
          return instance.exports;
        });
      preparation.catch(() => { preparation = null; });
    }
    return preparation;
  }

  // A modern text as the preparation makes it; any other stays as it is.
  async function prepared(path) {
    let module;
    try {
      module = await preparationModule();
    } catch (error) {
      say(`${path} is shown as it stands: the page could not load its preparation ` +
          '(reader-prepare.wasm).');
      return;
    }
    new Uint8Array(module.memory.buffer, module.prepare_source(), text.length).set(text);
    const size = module.prepare_text(text.length, textCut ? 1 : 0);
    if (size < 0) return;
    text = new Uint8Array(module.memory.buffer, module.prepare_output(), size).slice();
    textCut = module.prepare_cut() !== 0;
    state.prepared = true;
  }

  async function fetchText(path, prepare) {
    const abort = fetchAbort = new AbortController();
    const timer = setTimeout(() => abort.abort(), fetchSeconds() * 1000);
    textName = path;
    try {
      const size = await fetchSpellings(path, abort.signal);
      textFetched = size >= 0;
      if (textFetched && prepare) await prepared(path);
      return textFetched ? text.length : size;
    } finally {
      clearTimeout(timer);
      fetchAbort = null;
    }
  }

  function refuseText() {
    const name = new URLSearchParams(location.search).get('file') || '';
    problem = name ? `${name} is not fetched: it could reach outside the page's folder, or ` +
                     'name no file.'
                   : 'The page names no text: its address ends in "?file=" and no name.';
  }

  // The whole answer into the module, which then holds the only copy.
  function copyText(into) {
    HEAPU8.set(text, into);
    text = null;
    return textCut ? 1 : 0;
  }

  // The text goes on past what the reader reads.
  function textCutNote() {
    state.textCut = true;
    say(`${textName} is longer than the ${readerReads.toLocaleString('en')} bytes the reader ` +
        'reads: it shows them up to their last line end.');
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
    if (!problem && textFetched && _web_textEnd() === 0) {
      problem = `${textName} is not shown: it holds no line end in the bytes the reader reads.`;
    }
    say((problem ? problem + ' ' : '') +
        'The reader has ended. Reload the page to read the text again.');
    if (keys) keys.ended();
  }

  // Keys the page's own controls need stay with them.
  function forControl(event) {
    const target = event.target;
    return target instanceof Element && target.closest('input, button, a, select, textarea') &&
           (event.key === ' ' || event.key === 'Enter' || event.key === 'Tab');
  }

  // Hands the reader a key, by KeyboardEvent.code and .key, from the keyboard
  // or from the page's controls; what the page should do with the event
  // (web::KeyUse: 0 not the reader's, 1 taken, 2 taken with its browser
  // meaning kept).
  function deliver(code, key, shift, time) {
    const names = _web_keyNames();
    stringToUTF8(code, names, 32);
    stringToUTF8(key, names + 32, 32);
    const use = _web_pressKey(shift ? 1 : 0);
    if (use === 0) return use;
    if (fetchAbort && key === 'Escape') {
      stoppedByEsc = true;
      fetchAbort.abort();
    }
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
    if (wakeReader) {
      pendingKeyTime = time;
      state.waitingForKey = false;
      const wake = wakeReader;
      wakeReader = null;
      wake();
    }
    return use;
  }

  // A key from a key button, the wheel or a swipe, named as KeyboardEvent.key.
  function pressKey(key, time) {
    if (!state.ended && screen && !(textView && textView.isOpen())) deliver(key, key, false, time);
  }

  // T opens the text view and closes it again, as Esc does; while it is open
  // the keys are the browser's, so that they scroll, find and select.
  function forTextView(event) {
    if (!textView) return false;
    const toggles = event.key === 't' || event.key === 'T' ||
                    (textView.isOpen() && event.key === 'Escape');
    if (toggles) {
      event.preventDefault();
      textView.show(!textView.isOpen());
    }
    return toggles || textView.isOpen();
  }

  function onKeyDown(event) {
    if (!screen || event.ctrlKey || event.altKey || event.metaKey || event.isComposing ||
        forControl(event) || forTextView(event) || state.ended) {
      return;
    }
    if (deliver(event.code || '', event.key || '', event.shiftKey, event.timeStamp) === 1) {
      event.preventDefault();
    }
  }

  // The loaded text, as the viewer shows it, for the text view.
  function loadedText() {
    return HEAPU8.slice(_web_textBytes(), _web_textBytes() + _web_textEnd());
  }

  function start() {
    state.timings.moduleStart = performance.now();
    const canvas = element('reader-screen');
    // Copies: the memory's views are replaced when it grows.
    const codePoints = HEAPU32.slice(_web_glyphs() >> 2, (_web_glyphs() >> 2) + 256);
    screen = readerScreen.create(canvas, readerGlyphSheet);
    const title = readerTextLayer.titleOf(HEAPU8.slice(_web_titleText(), _web_titleText() + 80),
                                          codePoints);
    if (title) document.title = title;
    const layer = element('reader-text');
    if (layer) textLayer = readerTextLayer.create(layer, codePoints, document.title);
    const buttons = element('reader-keys');
    keys = readerTouch.create(canvas, buttons, pressKey);
    const pre = element('reader-whole-text');
    const toggle = element('reader-view');
    if (pre && canvas.dataset.textView !== 'off') {
      const hides = [canvas, ...['reader-lines', 'reader-status-row'].map(element).filter(Boolean),
                     ...(buttons ? buttons.querySelectorAll('button[data-key]') : [])];
      const windowLines = () => {
        const shown = textLayer ? textLayer.shown() : null;
        return shown && shown.viewer ? shown.lines : [];
      };
      textView = readerTextView.create(pre, toggle, hides, loadedText, windowLines, codePoints);
    } else if (toggle) {
      toggle.hidden = true;
    }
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
    draw, beep, requestedFile, fetchText, refuseText, copyText, textCut: textCutNote, nextKey,
    printerOnLine, printJob, ended, state,
    screenCells: () => (screen ? screen.cells() : null),
    textShown: () => (textLayer ? textLayer.shown() : null),
    drawnCursor: () => drawnCursor,
    blinking: () => (screen ? screen.blinking() : false),
  };
})();
