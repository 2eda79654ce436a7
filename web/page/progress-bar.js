// The bar of progress: how many of the drill's questions are done, told by
// the drill after every pass.

import { exposed } from './testing.js';

const $ = (id) => document.getElementById(id);
let passes = 0;

export function resetProgress() {
  passes = 0;
  $('progress-box').hidden = true;
}

// `text` is "in_play in_bank".
export function showProgress(text) {
  const [inPlay, inBank] = text.split(' ').map(Number);
  passes++;
  const done = inBank - inPlay;
  exposed.progress = { done, total: inBank, pass: passes };
  $('progress-box').hidden = false;
  $('progress').max = Math.max(inBank, 1);
  $('progress').value = done;
  $('progress-text').textContent = `${done} av ${inBank} klara`;
  $('pass').textContent = `Varv ${passes} klart`;
}
