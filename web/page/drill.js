// One run of the program on a terminal emulator: its screen, its keys, its
// tones, and what it tells the page. A fresh instance of the program runs
// each time; the emulator is opened once and reset between runs.

import { Terminal } from './xterm/xterm.mjs';
import { startProgram } from './program.js';
import { playTone } from './tone.js';
import { exposed } from './testing.js';

const COLUMNS = 80;
const ROWS = 25;
const $ = (id) => document.getElementById(id);

// Who listens to the run: `screen` after each output is on screen, `told`
// for what the drill tells (kind, text), `ended` with the exit status.
const listeners = { screen: [], told: [], ended: [], started: [] };
export function onDrill(event, listener) {
  listeners[event].push(listener);
}
const notify = (event, ...values) => listeners[event].forEach((listener) => listener(...values));

// ---- The terminal --------------------------------------------------------

const terminal = new Terminal({
  cols: COLUMNS,
  rows: ROWS,
  convertEol: true, // "\n" starts a new line, as a Linux terminal shows it
  cursorBlink: true,
  screenReaderMode: true,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16,
  scrollback: 1000,
});
let terminalOpen = false;

// The line the cursor is on, as the screen shows it.
export function cursorLine() {
  const buffer = terminal.buffer.active;
  const row = buffer.baseY + buffer.cursorY;
  return { row, column: buffer.cursorX, text: buffer.getLine(row).translateToString(true) };
}
exposed.cursor = cursorLine;
exposed.lines = () => {
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let row = 0; row < buffer.length; row++) lines.push(buffer.getLine(row).translateToString(true));
  return lines;
};

// The 80 columns kept whole: a narrow screen shows them smaller.
function fitTerminal() {
  const element = $('terminal');
  element.style.transform = '';
  const scale = Math.min(1, $('terminal-frame').clientWidth / element.offsetWidth);
  element.style.transform = scale < 1 ? `scale(${scale})` : '';
  $('terminal-frame').style.height = `${element.offsetHeight * scale}px`;
}
window.addEventListener('resize', () => terminalOpen && fitTerminal());

terminal.onWriteParsed(() => {
  exposed.lastShownAt = performance.now();
  if (exposed.firstQuestionAt === null && /= ?$/.test(cursorLine().text)) {
    exposed.firstQuestionAt = exposed.lastShownAt;
  }
  notify('screen');
});

export function focusTerminal() {
  terminal.focus();
}

// ---- Keys: every key event's bytes, queued whole ----------------------------

const encoder = new TextEncoder();
const keys = { bytes: [], wake: null };
export function sendKeys(data) {
  keys.bytes.push(...encoder.encode(data));
  if (keys.wake) {
    const wake = keys.wake;
    keys.wake = null;
    wake();
  }
}
terminal.onData(sendKeys);

async function readKeys(size) {
  while (keys.bytes.length === 0) await new Promise((resolve) => { keys.wake = resolve; });
  return Uint8Array.from(keys.bytes.splice(0, size));
}

// ---- Tones: browsers allow sound only after the pupil's first key ----------

let audio = null;
function startAudio() {
  if (!audio) audio = new AudioContext();
  if (audio.state === 'suspended') audio.resume();
}
for (const gesture of ['keydown', 'pointerdown']) document.addEventListener(gesture, startAudio);

// ---- The screen: the program's bytes, one write per turn of the event loop -

const output = [];
let flushing = false;
function put(byte) {
  if (byte === null || byte === undefined) return;
  output.push(byte & 0xff);
  if (flushing) return;
  flushing = true;
  queueMicrotask(() => {
    flushing = false;
    terminal.write(Uint8Array.from(output.splice(0)));
  });
}

// ---- What the drill tells the page --------------------------------------------

const decoder = new TextDecoder();
function told(kind, bytes) {
  notify('told', kind, decoder.decode(bytes));
}

// ---- One run -------------------------------------------------------------------

const isExit = (thrown) => thrown && (thrown.name === 'ExitStatus' || /^ExitStatus/.test(String(thrown)));
window.addEventListener('error', (event) => {
  if (isExit(event.error)) event.preventDefault();
});
window.addEventListener('unhandledrejection', (event) => {
  if (isExit(event.reason)) event.preventDefault();
});

// Runs "mulbo args…"; `printList(bytes)` takes the list meant for "prn",
// `openList(name)` opens a stored list, `failed(text)` hears that the
// program could not start.
export function runDrill(args, { printList, openList, failed, focus }) {
  exposed.status = null;
  exposed.progress = null;
  keys.bytes.length = 0;
  if (terminalOpen) terminal.reset();
  notify('started', args);
  // The program starts while the emulator draws itself: what it writes
  // meanwhile waits in the emulator.
  startProgram({
    arguments: args,
    thisProgram: '/mulbo/mulbo',
    stdin: () => null,
    stdout: put,
    stderr: put,
    onExit: (code) => {
      exposed.status = code;
      notify('ended', code);
    },
    mulboReadKeys: readKeys,
    mulboKeysWaiting: () => keys.bytes.length,
    mulboTone: (frequency, milliseconds) => playTone(audio, frequency, milliseconds),
    mulboPrintList: printList,
    mulboOpenList: openList,
    mulboTell: told,
  }).catch((error) => {
    if (!isExit(error)) failed(`Programmet kunde inte starta: ${error}`);
  });
  if (!terminalOpen) {
    terminal.open($('terminal'));
    terminal.textarea?.setAttribute('aria-label', 'Ditt svar');
    terminalOpen = true;
  }
  fitTerminal();
  if (focus) terminal.focus();
}
