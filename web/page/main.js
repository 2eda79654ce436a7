// The classroom page around the program: a chooser that makes the command
// line, the program on a terminal emulator (its screen), the emulator's key
// events or an on-screen keypad (its keys), Web Audio (its tones), the print
// dialog (its printer), a bar of progress and, on request, the questions
// read aloud. The address carries the command line: index.html?-a+-m+-l
// runs "mulbo -a -m -l" at once.

import { Terminal } from './xterm/xterm.mjs';
import createMulbo from './mulbo.js';
import { playTone } from './tone.js';
import {
  MOST_SWITCHES, TABLES, argumentsOfSearch, argumentsOfTyped, commandLineText, searchOf, switchesOf,
} from './commandline.js';
import { speak, spokenQuestion, spokenVerdict, swedishVoice } from './speech.js';

const COLUMNS = 80;
const ROWS = 25;
const $ = (id) => document.getElementById(id);

// What the tests and the benchmark read, and nothing more: the screen's
// lines, how the program ended, what it printed, the progress shown, and
// when the first question showed, the last key came and the last output was
// on screen (ms since navigation began).
const exposed = {
  status: null,
  printed: null,
  progress: null,
  lines: () => [],
  cursor: () => ({ row: 0, column: 0, text: '' }),
  firstQuestionAt: null,
  lastKeyAt: null,
  lastShownAt: null,
};
window.mulboTest = exposed;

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

// The 80 columns kept whole: a narrow screen shows them smaller.
function fitTerminal() {
  const element = $('terminal');
  element.style.transform = '';
  const scale = Math.min(1, $('terminal-frame').clientWidth / element.offsetWidth);
  element.style.transform = scale < 1 ? `scale(${scale})` : '';
  $('terminal-frame').style.height = `${element.offsetHeight * scale}px`;
}
window.addEventListener('resize', () => terminalOpen && fitTerminal());

// The list's offer takes "j" or "n": the keypad shows them only then.
function showAnswerKeys() {
  const offered = /\[nj\] ?$/.test(exposed.cursor().text);
  for (const button of document.querySelectorAll('#keypad .answer')) button.hidden = !offered;
}

terminal.onWriteParsed(() => {
  exposed.lastShownAt = performance.now();
  if (exposed.firstQuestionAt === null && /= ?$/.test(exposed.cursor().text)) {
    exposed.firstQuestionAt = exposed.lastShownAt;
  }
  showAnswerKeys();
});
document.addEventListener('keydown', () => { exposed.lastKeyAt = performance.now(); }, true);

// ---- Keys: every key event's bytes, queued whole ----------------------------

const encoder = new TextEncoder();
const keys = { bytes: [], wake: null };
function sendKeys(data) {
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

// The keypad sends exactly what the keyboard would.
for (const button of document.querySelectorAll('#keypad button')) {
  button.addEventListener('click', () => sendKeys(button.dataset.keys));
}
const touchOnly = navigator.maxTouchPoints > 0 && matchMedia('(hover: none)').matches;
$('show-keypad').checked = touchOnly;
const keypadWanted = () => $('show-keypad').checked;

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

// ---- The printer: a worksheet holding exactly the list --------------------

function printList(bytes) {
  const text = new TextDecoder().decode(bytes);
  const sheet = document.createElement('section');
  sheet.className = 'worksheet';
  const heading = document.createElement('h1');
  heading.textContent = 'Mulbo – övningslista';
  const date = document.createElement('p');
  date.className = 'date';
  date.textContent = new Date().toLocaleDateString('sv-SE', { year: 'numeric', month: 'long', day: 'numeric' });
  const list = document.createElement('pre');
  list.textContent = text;
  sheet.append(heading, date, list);
  $('print-view').replaceChildren(sheet);
  exposed.printed = text;
  setTimeout(() => window.print(), 0);
}

// ---- What the drill tells the page: progress, and the words to read -------

let voice = null;
function offerReadingAloud() {
  voice = swedishVoice();
  $('read-aloud-choice').hidden = voice === null;
}
if ('speechSynthesis' in window) speechSynthesis.addEventListener?.('voiceschanged', offerReadingAloud);
offerReadingAloud();

let passes = 0;
const decoder = new TextDecoder();
function told(kind, bytes) {
  const text = decoder.decode(bytes);
  if (kind === 'progress') {
    const [inPlay, inBank] = text.split(' ').map(Number);
    passes++;
    const done = inBank - inPlay;
    exposed.progress = { done, total: inBank, pass: passes };
    $('progress-box').hidden = false;
    $('progress').max = Math.max(inBank, 1);
    $('progress').value = done;
    $('progress-text').textContent = `${done} av ${inBank} klara`;
    $('pass').textContent = `Varv ${passes} klart`;
    return;
  }
  if (!$('read-aloud').checked || voice === null) return;
  speak(kind === 'question' ? spokenQuestion(text) : spokenVerdict(text), voice);
}

// ---- One run of the program: a fresh instance each time --------------------

const isExit = (thrown) => thrown && (thrown.name === 'ExitStatus' || /^ExitStatus/.test(String(thrown)));
window.addEventListener('error', (event) => {
  if (isExit(event.error)) event.preventDefault();
});
window.addEventListener('unhandledrejection', (event) => {
  if (isExit(event.reason)) event.preventDefault();
});

let lastArguments = [];
function run(args) {
  lastArguments = args;
  $('chooser').hidden = true;
  $('drill').hidden = false;
  $('after').hidden = true;
  $('progress-box').hidden = true;
  $('keypad').hidden = !keypadWanted();
  $('status').textContent = '';
  passes = 0;
  exposed.status = null;
  exposed.progress = null;
  keys.bytes.length = 0;
  history.replaceState(null, '', `${location.pathname}${searchOf(args)}`);
  if (terminalOpen) {
    terminal.reset();
  }
  // The program's module is fetched and compiled while the emulator draws
  // itself: what it writes meanwhile waits in the emulator.
  createMulbo({
    arguments: args,
    thisProgram: '/mulbo/mulbo',
    stdin: () => null,
    stdout: put,
    stderr: put,
    onExit: ended,
    mulboReadKeys: readKeys,
    mulboKeysWaiting: () => keys.bytes.length,
    mulboTone: (frequency, milliseconds) => playTone(audio, frequency, milliseconds),
    mulboPrintList: printList,
    mulboTell: told,
  }).catch((error) => {
    if (!isExit(error)) $('status').textContent = `Programmet kunde inte starta: ${error}`;
  });
  if (!terminalOpen) {
    terminal.open($('terminal'));
    terminalOpen = true;
  }
  fitTerminal();
  if (!keypadWanted()) terminal.focus();
}

function ended(code) {
  exposed.status = code;
  $('status').textContent = code === 0 ? 'Övningen är slut.' : `Programmet slutade med status ${code}.`;
  $('after').hidden = false;
  for (const button of document.querySelectorAll('#keypad .answer')) button.hidden = true;
  $('again').focus();
}

$('again').addEventListener('click', () => run(lastArguments));
$('choose').addEventListener('click', () => {
  $('drill').hidden = true;
  $('chooser').hidden = false;
  history.replaceState(null, '', location.pathname);
  $('start').focus();
});

// ---- The chooser -----------------------------------------------------------

const choice = { counts: {}, words: false, list: { to: 'printer', name: 'lista.txt' } };
let typedByHand = false;

function switchCount() {
  return switchesOf(choice).length;
}

function showChoice() {
  const switches = switchesOf(choice);
  $('command').value = commandLineText(switches);
  if (!typedByHand) $('typed').value = commandLineText(switches);
  for (const table of TABLES) {
    $(`count${table.switch}`).textContent = String(choice.counts[table.switch] ?? 0);
    $(`less${table.switch}`).disabled = !choice.counts[table.switch];
  }
}

// Four switches in all: a fifth is refused here, before the program sees it.
function refuseFifth() {
  $('notice').textContent = `Högst ${MOST_SWITCHES} val i allt. Ta bort något först.`;
}

function change(apply) {
  const before = JSON.stringify(choice);
  apply();
  if (switchCount() > MOST_SWITCHES) {
    Object.assign(choice, JSON.parse(before));
    refuseFifth();
    showChoice();
    return false;
  }
  $('notice').textContent = '';
  typedByHand = false;
  showChoice();
  return true;
}

for (const table of TABLES) {
  const row = document.createElement('div');
  row.className = 'table';
  row.innerHTML = `<span class="name"></span><span class="example"></span>
    <button type="button" class="less" aria-label="">−</button>
    <span class="count" aria-live="polite">0</span>
    <button type="button" class="more" aria-label="">+</button>`;
  row.querySelector('.name').textContent = table.name;
  row.querySelector('.example').textContent = table.example;
  const less = row.querySelector('.less');
  const more = row.querySelector('.more');
  less.id = `less${table.switch}`;
  more.id = `more${table.switch}`;
  less.setAttribute('aria-label', `En ${table.name.toLowerCase()} mindre`);
  more.setAttribute('aria-label', `En ${table.name.toLowerCase()} till (${table.switch})`);
  row.querySelector('.count').id = `count${table.switch}`;
  less.addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = Math.max(0, (choice.counts[table.switch] ?? 0) - 1); }));
  more.addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = (choice.counts[table.switch] ?? 0) + 1; }));
  $('tables').append(row);
}
$('words').addEventListener('change', (event) => {
  if (!change(() => { choice.words = event.target.checked; })) event.target.checked = false;
});
for (const radio of document.querySelectorAll('input[name="list"]')) {
  radio.addEventListener('change', () => {
    if (!change(() => { choice.list.to = radio.value; })) {
      document.querySelector('input[name="list"][value="printer"]').checked = true;
    }
  });
}
$('list-name').addEventListener('input', (event) => change(() => { choice.list.name = event.target.value; }));
$('typed').addEventListener('input', () => { typedByHand = true; });

// What the field holds goes to the program unchanged: a bad switch shows
// the program's own message and help.
$('start').addEventListener('click', () => run(argumentsOfTyped($('typed').value)));

$('share').addEventListener('click', async () => {
  const args = argumentsOfTyped($('typed').value);
  const link = new URL(`${location.pathname}${searchOf(args)}`, location.href).href;
  exposed.sharedLink = link;
  try {
    await navigator.clipboard.writeText(link);
    $('notice').textContent = 'Länken är kopierad. Klistra in den där klassen ser den.';
  } catch {
    $('notice').textContent = `Kopiera länken: ${link}`;
  }
});

choice.counts['-a'] = 1;
showChoice();

// ---- Offline: every file kept after one visit --------------------------------

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Without it the page still works while the network does.
  });
}

// A link for the class starts the drill it names at once.
const fromAddress = argumentsOfSearch(location.search);
if (fromAddress.length > 0) run(fromAddress);
