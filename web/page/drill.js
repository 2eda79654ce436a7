// One run of the program on a terminal emulator: its screen, its keys, its
// tones, and what it tells the page. The emulator and the program are
// fetched while the chooser shows (loadDrill), not before the page can be
// used; a fresh instance of the program runs each time, and the emulator is
// opened once and reset between runs.

import { playTone } from './tone.js';
import { exposed } from './testing.js';

const COLUMNS = 80;
const ROWS = 25;
const $ = (id) => document.getElementById(id);

// Who listens to the run: `screen` after each output is on screen, `told`
// for each event the drill tells (an object: its `kind` and its fields, as
// console/web/terminal.cpp lists them; a message also with the `row` of the
// screen's record where it ends), `started` with the arguments, `ended`
// with the exit status.
const listeners = { screen: [], told: [], ended: [], started: [] };
export function onDrill(event, listener) {
  listeners[event].push(listener);
}
const notify = (event, ...values) => listeners[event].forEach((listener) => listener(...values));

// ---- Loading: the emulator's code and style, and the program's module --------

let terminal = null;
let createProgram = null;
let programLoading = null;
let terminalLoading = null;

function styleSheet(href) {
  return new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = href;
    link.onload = resolve;
    link.onerror = resolve; // the drill still runs, plainer
    document.head.append(link);
  });
}

// The program's module (compiled once per page load), and the emulator
// opened out of sight.
const loadProgram = () => (programLoading ??= Promise.all([
  import('./program.js'), import('./mulbo.js'), // fetched side by side, not one after the other
]).then(([program]) => {
  createProgram = program.startProgram;
}));
const loadTerminal = () => (terminalLoading ??= Promise.all([
  import('./xterm/xterm.mjs'), styleSheet('xterm/xterm.css'),
]).then(([emulator]) => {
  makeTerminal(emulator.Terminal);
  openTerminal();
}));

// Starts fetching everything a drill needs; resolves once it is here.
export function loadDrill() {
  return Promise.all([loadProgram(), loadTerminal()]).then(() => { exposed.drillLoaded = true; });
}

// ---- The terminal --------------------------------------------------------

let terminalOpen = false;
let terminalUsed = false; // a run has shown something on it since it was opened

function makeTerminal(Terminal) {
  terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: true, // "\n" starts a new line, as a Linux terminal shows it
    cursorBlink: true,
    screenReaderMode: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
    fontSize: 16,
    scrollback: 1000,
  });
  terminal.onWriteParsed(() => {
    exposed.lastShownAt = performance.now();
    notify('screen');
  });
  terminal.onData((data) => sendKeys(data));
  terminal.attachCustomKeyEventHandler(keepKeyInDrill);
}

// Opened while the chooser shows, out of sight but laid out, so that the
// emulator has measured its letters when the drill starts; the drill moves
// it to its place.
function openTerminal() {
  if ($('drill').hidden) {
    const aside = document.createElement('div');
    aside.className = 'terminal-aside';
    document.body.append(aside);
    aside.append($('terminal'));
  }
  terminal.open($('terminal'));
  terminalOpen = true;
  watchTerminalInput(terminal.textarea);
}

function placeTerminal() {
  const element = $('terminal');
  if (element.parentElement === $('terminal-frame')) return;
  const aside = element.parentElement;
  $('terminal-frame').append(element);
  aside.remove();
}

// The line the cursor is on, as the screen shows it (for the tests; the
// page learns nothing from the screen's text).
function cursorLine() {
  if (!terminal) return { row: 0, column: 0, text: '' };
  const buffer = terminal.buffer.active;
  const row = buffer.baseY + buffer.cursorY;
  return { row, column: buffer.cursorX, text: buffer.getLine(row).translateToString(true) };
}
exposed.cursor = cursorLine;

function screenLines() {
  if (!terminal) return [];
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let row = 0; row < buffer.length; row++) lines.push(buffer.getLine(row).translateToString(true));
  return lines;
}
exposed.lines = screenLines;

// Shows `row` of the screen's record at the top of the terminal.
export function scrollTerminalTo(row) {
  terminal?.scrollToLine(row);
}

// The 80 columns kept whole: a narrow space shows them smaller.
function fitTerminal() {
  if (!terminalOpen || $('terminal').parentElement !== $('terminal-frame')) return;
  const element = $('terminal');
  const frame = $('terminal-frame');
  element.style.transform = '';
  const scale = Math.min(1, frame.clientWidth / element.offsetWidth);
  element.style.transform = scale < 1 ? `scale(${scale})` : '';
  frame.style.height = `${element.offsetHeight * scale}px`;
}
if ('ResizeObserver' in window) {
  // The frame's height is fitTerminal's own: only a new width fits again,
  // and on the next frame, so that the height set is no change the
  // observer must still deliver now (a loop the engines report as an error).
  let fittedWidth = null;
  new ResizeObserver(([entry]) => {
    const width = entry.contentRect.width;
    if (width === fittedWidth) return;
    fittedWidth = width;
    requestAnimationFrame(fitTerminal);
  }).observe($('terminal-frame'));
} else {
  window.addEventListener('resize', fitTerminal);
}

export function focusTerminal() {
  terminal?.focus();
}

// ---- Keys: every key event's bytes, queued whole for the run they belong to --

const encoder = new TextEncoder();
let current = null; // the run that keys go to

export function sendKeys(data) {
  if (!current) return;
  const keys = current.keys;
  keys.bytes.push(...encoder.encode(data));
  if (keys.wake) {
    const wake = keys.wake;
    keys.wake = null;
    wake();
  }
}

async function readKeys(keys, size) {
  while (keys.bytes.length === 0) await new Promise((resolve) => { keys.wake = resolve; });
  return Uint8Array.from(keys.bytes.splice(0, size));
}

const drillRunning = () => current !== null && !current.over;

// During a drill every key is the program's: none moves the focus out of
// the terminal or starts something of the browser (reload, scrolling,
// printing). Plain characters go on to the terminal's input, where screen
// readers hear them; the browser's zoom keys keep working.
function keepKeyInDrill(event) {
  if (event.type !== 'keydown' || !drillRunning()) return true;
  const plain = (event.key ?? '').length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey;
  const composing = event.isComposing || event.keyCode === 229;
  const zoom = (event.ctrlKey || event.metaKey) && ['+', '-', '=', '0'].includes(event.key);
  if (!plain && !composing && !zoom) event.preventDefault();
  return true;
}

// Text that arrives with no key event (a tablet's own keyboard, an input
// method, dictation) reaches the program as the same keys. The emulator's
// screen-reader mode leaves such text in its input element; text that
// comes while a key is down is that key's, which the emulator has taken
// (a key an input method holds, code 229, by the change it makes).
let keyDown = false;
function takeInsertedText(event) {
  if (event.inputType !== 'insertText' || !event.data || event.isComposing || keyDown) return;
  sendKeys(event.data);
}

function watchTerminalInput(input) {
  input.setAttribute('aria-label', 'Ditt svar');
  input.addEventListener('keydown', () => { keyDown = true; }, true);
  input.addEventListener('keyup', () => { keyDown = false; }, true);
  input.addEventListener('blur', () => {
    keyDown = false;
    // A tap beside the terminal does not take the keys away from the drill.
    setTimeout(() => {
      if (drillRunning() && document.hasFocus() && document.activeElement === document.body) terminal.focus();
    }, 0);
  });
  input.addEventListener('input', takeInsertedText);
}

// ---- Tones: browsers allow sound only after the pupil's first key or tap ---

let audio = null;
function startAudio() {
  if (!('AudioContext' in window)) return;
  if (!audio) audio = new AudioContext();
  if (audio.state === 'suspended') audio.resume().catch(() => {});
}
// Seen before anything else on the page can stop them: the emulator keeps
// Enter and Escape to itself.
for (const gesture of ['keydown', 'keyup', 'pointerdown', 'pointerup', 'touchend', 'click']) {
  window.addEventListener(gesture, startAudio, { capture: true, passive: true });
}

// A context that was just allowed to start may take a while to run: the
// tone is played once it does (see playTone).
function tone(frequency, milliseconds) {
  if (audio?.state === 'suspended') audio.resume().catch(() => {});
  return playTone(audio, frequency, milliseconds);
}

// ---- One run -------------------------------------------------------------------

const isExit = (thrown) => thrown && (thrown.name === 'ExitStatus' || /^ExitStatus/.test(String(thrown)));
window.addEventListener('error', (event) => {
  if (isExit(event.error)) event.preventDefault();
});

// Ends the run under way without a word on the page: the program hears
// Ctrl-C, and nothing it does after that is shown.
export function stopDrill() {
  if (!current) return;
  const run = current;
  current = null;
  run.abandoned = true;
  run.keys.bytes.push(0x03);
  run.keys.wake?.();
}

// Runs "mulbo args…"; `printList(bytes)` takes the list meant for "prn"
// and resolves to true once it is shown for printing (anything else, and
// the program says the list could not be written), `openList(name)` opens
// a stored list, `failed(text)` hears that the
// program could not start; with `keypad` the terminal's input asks for no
// on-screen keyboard.
export async function runDrill(args, { printList, openList, failed, keypad }) {
  stopDrill();
  const run = { args, keys: { bytes: [], wake: null }, over: false, abandoned: false };
  current = run;
  exposed.status = null;
  exposed.progress = null;
  exposed.firstQuestionAt = null;
  const cannotFetch = () => {
    if (current !== run) return;
    run.over = true;
    failed('Övningen gick inte att hämta. Kontrollera nätet och ladda om sidan.');
  };
  // The program starts as soon as it is here; what it writes meanwhile
  // waits for the emulator.
  const terminalReady = loadTerminal();
  try {
    await loadProgram();
  } catch {
    cannotFetch();
    return;
  }
  if (current !== run) return;

  // The program's bytes, one write per turn of the event loop once the
  // emulator is in its place. A mark in them runs its `parsed` once the
  // emulator has taken in every byte before it.
  const output = [];
  const marks = [];
  let shown = false;
  let flushing = false;
  const writeOut = () => {
    let from = 0;
    for (const { at, parsed } of marks.splice(0)) {
      terminal.write(Uint8Array.from(output.slice(from, at)), parsed);
      from = at;
    }
    if (from < output.length) terminal.write(Uint8Array.from(output.slice(from)));
    output.length = 0;
  };
  const flushSoon = () => {
    if (flushing || !shown) return;
    flushing = true;
    queueMicrotask(() => {
      flushing = false;
      if (!run.abandoned) writeOut();
    });
  };
  const put = (byte) => {
    if (byte === null || byte === undefined || run.abandoned) return;
    output.push(byte & 0xff);
    flushSoon();
  };
  const mark = (parsed) => {
    marks.push({ at: output.length, parsed: () => current === run && parsed() });
    flushSoon();
  };
  // The program shows what stands before an event before it tells it.
  const told = (event) => {
    if (run.abandoned) return;
    if (event.kind === 'question' && exposed.firstQuestionAt === null) {
      mark(() => { exposed.firstQuestionAt ??= performance.now(); });
    }
    // A message is heard with the row it ends on, once it is there.
    if (event.kind === 'message') mark(() => notify('told', { ...event, row: cursorLine().row }));
    else notify('told', event);
  };
  const ended = (code) => {
    run.over = true;
    terminalReady.then(() => {
      if (run.abandoned) return;
      writeOut();
      terminal.write('', () => {
        exposed.status = code;
        notify('ended', code);
      });
    }, () => {});
  };
  notify('started', args);
  createProgram({
    arguments: args,
    thisProgram: '/mulbo/mulbo',
    stdin: () => null,
    stdout: put,
    stderr: put,
    onExit: ended,
    mulboReadKeys: (size) => readKeys(run.keys, size),
    mulboKeysWaiting: () => run.keys.bytes.length,
    mulboTone: (frequency, milliseconds) => (run.abandoned ? Promise.resolve() : tone(frequency, milliseconds)),
    mulboPrintList: (bytes) => run.abandoned || printList(bytes),
    mulboOpenList: openList,
    mulboTell: told,
  }).catch((error) => {
    if (isExit(error) || run.abandoned) return;
    run.over = true;
    console.error(error);
    failed('Övningen gick inte att starta. Ladda om sidan och försök igen.');
  });
  try {
    await terminalReady;
  } catch {
    cannotFetch();
    return;
  }
  if (run.abandoned) return;
  placeTerminal();
  // A fresh emulator is blank already; resetting it costs a link's drill time.
  if (terminalUsed) terminal.reset();
  terminalUsed = true;
  if (keypad) terminal.textarea.setAttribute('inputmode', 'none');
  else terminal.textarea.removeAttribute('inputmode');
  shown = true;
  if (!run.over) writeOut();
  fitTerminal();
  terminal.focus();
}
