// The on-screen keypad: exactly the keys the keyboard would send, for touch
// screens (or on request). Its buttons never take the focus: the terminal
// keeps it, so that a keyboard's keys still reach the program after a tap.

import { focusTerminal, sendKeys } from './drill.js';

const $ = (id) => document.getElementById(id);

for (const button of document.querySelectorAll('#keypad button')) {
  button.tabIndex = -1;
  // A press that would move the focus to the button does nothing else.
  button.addEventListener('pointerdown', (event) => event.preventDefault());
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    sendKeys(button.dataset.keys);
    if (document.activeElement !== document.querySelector('#terminal textarea')) focusTerminal();
  });
}
const touchOnly = navigator.maxTouchPoints > 0 && matchMedia('(hover: none)').matches;
$('show-keypad').checked = touchOnly;

export const keypadWanted = () => $('show-keypad').checked;

// Either the keys of an answer or, while the list is offered, only "Ja"
// and "Nej": the program takes "j" or "n" then.
function showKeysFor(offered) {
  for (const button of document.querySelectorAll('#keypad button')) {
    button.hidden = button.classList.contains('answer') !== offered;
  }
  $('keypad').classList.toggle('offer', offered);
}

export function showKeypad() {
  $('keypad').hidden = !keypadWanted();
  $('drill').classList.toggle('with-keypad', keypadWanted());
  showKeysFor(false);
}

// After each event of the drill: "Ja" and "Nej" from its offer of the list
// until the next thing it tells.
export function showKeysForTold({ kind }) {
  const offered = kind === 'offer';
  if (offered !== $('keypad').classList.contains('offer')) showKeysFor(offered);
}

// Once the program has ended: the keypad goes, with the answer keys back in
// place for the next drill.
export function hideKeypad() {
  showKeysFor(false);
  $('keypad').hidden = true;
}
