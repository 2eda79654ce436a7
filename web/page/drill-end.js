// What the page shows when the program has ended, and where the focus goes:
// not at once to "Kör igen", so that a second Enter or tap right after the
// last answer does not start a new drill.

import { scrollTerminalTo } from './drill.js';

const $ = (id) => document.getElementById(id);
const SETTLE_MS = 600;
let endedAt = -Infinity;
let keyAfterEnd = null;
// The last message the program told before it ended (the one that ended
// it), with the row of the screen's record where it ends.
let message = null;
// Whether this run asked a question: a list that could not be written at
// the end of a drill is no reason not to drill again.
let asked = false;

export function messageTold(event) {
  if (event.kind === 'message') message = event;
  if (event.kind === 'question') asked = true;
}

const words = {
  0: 'Övningen är slut.',
  130: 'Du avbröt övningen med Ctrl-C.',
  131: 'Du avbröt övningen med Ctrl-\\.',
};

export function resetEnd() {
  message = null;
  asked = false;
  $('after').hidden = true;
  $('problem').hidden = true;
  $('problem').textContent = '';
  $('status').textContent = '';
  $('status-detail').hidden = true;
  $('status-detail').open = false;
  if (keyAfterEnd) document.removeEventListener('keydown', keyAfterEnd, true);
  keyAfterEnd = null;
}

// The program could not be fetched or started at all.
export function showFailure(text) {
  resetEnd();
  $('problem').textContent = text;
  $('problem').hidden = false;
  $('again').hidden = false;
  $('after').hidden = false;
  $('again').focus();
}

export function showEnd(code) {
  // A bad command line, or a file that cannot be used: the program said why.
  const refused = code === 1 || code === 2;
  // Refused before any question, running the same again would only show
  // the same message.
  const refusedAtStart = refused && !asked;
  endedAt = refusedAtStart ? -Infinity : performance.now();
  $('again').hidden = refusedAtStart;
  $('after').hidden = false;
  $('status').textContent = words[code] ?? (refused ? '' : 'Övningen avbröts.');
  // Any other end: its status is for the teacher, folded away.
  if (!(code in words) && !refused) {
    $('status-code').textContent = `Programmet slutade med status ${code}.`;
    $('status-detail').hidden = false;
  }
  if (refused) {
    $('problem').textContent = message
      ? `Det gick inte. Programmet säger: ${message.text.trim()}`
      : 'Det gick inte att starta övningen.';
    $('problem').hidden = false;
    if (message) scrollTerminalTo(Math.max(0, message.row - 3));
    $('choose').focus();
    return;
  }
  // The first key after the end only brings the focus to "Kör igen".
  keyAfterEnd = (event) => {
    if (['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
    document.removeEventListener('keydown', keyAfterEnd, true);
    keyAfterEnd = null;
    // Only a key meant for the drill: not one typed elsewhere since.
    const inDrill = event.target === document.body || event.target.closest?.('#terminal');
    if ($('drill').hidden || $('after').hidden || !inDrill) return;
    event.preventDefault();
    event.stopPropagation();
    $('again').focus();
  };
  document.addEventListener('keydown', keyAfterEnd, true);
}

// A tap that comes right after the end was meant for the keypad.
let lastPointer = '';
document.addEventListener('pointerdown', (event) => { lastPointer = event.pointerType; }, true);
export const justEnded = (click) =>
  click.detail > 0 && lastPointer === 'touch' && performance.now() - endedAt < SETTLE_MS;
