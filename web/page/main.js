// The page around the program: a terminal emulator is its screen, the
// emulator's key events are its keys, Web Audio plays its tones and the
// browser's print dialog is its printer. The command line comes from the
// address: index.html?-a+-m+-l runs "mulbo -a -m -l".

import { Terminal } from './xterm/xterm.mjs';
import createMulbo from './mulbo.js';
import { playTone } from './tone.js';

const COLUMNS = 80;
const ROWS = 25;

// What the tests read, and nothing more: the screen's lines as text, how the
// program ended, and what it handed to the printer.
// For the benchmark: when the first question showed (ms since navigation
// began), and when the last key came and the last output was on screen.
const exposed = {
  started: false,
  status: null,
  printed: null,
  lines: () => [],
  firstQuestionAt: null,
  lastKeyAt: null,
  lastShownAt: null,
};
window.mulboTest = exposed;

export function commandLineOf(search) {
  return search
    .replace(/^\?/, '')
    .split('+')
    .filter((part) => part !== '')
    .map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        return part; // a stray "%" stays as typed
      }
    });
}

const terminal = new Terminal({
  cols: COLUMNS,
  rows: ROWS,
  convertEol: true, // "\n" starts a new line, as a Linux terminal shows it
  cursorBlink: true,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 16,
  scrollback: 1000,
});
// The line the cursor is on, and where on it.
exposed.cursor = () => {
  const buffer = terminal.buffer.active;
  const row = buffer.baseY + buffer.cursorY;
  return { row, column: buffer.cursorX, text: buffer.getLine(row).translateToString(true) };
};
exposed.lines = () => {
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let row = 0; row < buffer.length; row++) lines.push(buffer.getLine(row).translateToString(true));
  return lines;
};

terminal.onWriteParsed(() => {
  exposed.lastShownAt = performance.now();
  if (exposed.firstQuestionAt === null && /= ?$/.test(exposed.cursor().text)) {
    exposed.firstQuestionAt = exposed.lastShownAt;
  }
});
document.addEventListener('keydown', () => { exposed.lastKeyAt = performance.now(); }, true);

// ---- Keys: every key event's bytes, queued whole ----------------------------

const encoder = new TextEncoder();
const keys = { bytes: [], wake: null };
terminal.onData((data) => {
  keys.bytes.push(...encoder.encode(data));
  if (keys.wake) {
    const wake = keys.wake;
    keys.wake = null;
    wake();
  }
});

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

// ---- The printer: a print view holding exactly the list -------------------

function printList(bytes) {
  const text = new TextDecoder().decode(bytes);
  document.getElementById('print-view').textContent = text;
  exposed.printed = text;
  setTimeout(() => window.print(), 0);
}

// ---- The end: the status, and no error for the program's own exit ---------

const status = document.getElementById('status');
function ended(code) {
  exposed.status = code;
  status.textContent = `Programmet har slutat (status ${code}). Ladda om sidan för att köra igen.`;
}
const isExit = (thrown) => thrown && (thrown.name === 'ExitStatus' || /^ExitStatus/.test(String(thrown)));
window.addEventListener('error', (event) => {
  if (isExit(event.error)) event.preventDefault();
});
window.addEventListener('unhandledrejection', (event) => {
  if (isExit(event.reason)) event.preventDefault();
});

// The program's module is fetched and compiled while the emulator draws
// itself: what it writes meanwhile waits in the emulator.
createMulbo({
  arguments: commandLineOf(location.search),
  thisProgram: '/mulbo/mulbo',
  stdin: () => null,
  stdout: put,
  stderr: put,
  onExit: ended,
  mulboReadKeys: readKeys,
  mulboKeysWaiting: () => keys.bytes.length,
  mulboTone: (frequency, milliseconds) => playTone(audio, frequency, milliseconds),
  mulboPrintList: printList,
}).then(() => {
  exposed.started = true;
}).catch((error) => {
  if (!isExit(error)) status.textContent = `Programmet kunde inte starta: ${error}`;
});

terminal.open(document.getElementById('terminal'));
terminal.focus();
