// The on-screen keypad: exactly the keys the keyboard would send, for touch
// screens (or on request).

import { cursorLine, sendKeys } from './drill.js';

const $ = (id) => document.getElementById(id);

for (const button of document.querySelectorAll('#keypad button')) {
  button.addEventListener('click', () => sendKeys(button.dataset.keys));
}
const touchOnly = navigator.maxTouchPoints > 0 && matchMedia('(hover: none)').matches;
$('show-keypad').checked = touchOnly;

export const keypadWanted = () => $('show-keypad').checked;

export function showKeypad() {
  $('keypad').hidden = !keypadWanted();
}

// The list's offer takes "j" or "n": the keypad shows them only then.
export function showAnswerKeys() {
  const offered = /\[nj\] ?$/.test(cursorLine().text);
  for (const button of document.querySelectorAll('#keypad .answer')) button.hidden = !offered;
}

export function hideAnswerKeys() {
  for (const button of document.querySelectorAll('#keypad .answer')) button.hidden = true;
}
