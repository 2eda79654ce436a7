// The bar of progress: how many of the drill's questions are done, told by
// the drill after every pass.

import { exposed } from './testing.js';

const $ = (id) => document.getElementById(id);
let passes = 0;

export function resetProgress() {
  passes = 0;
  $('progress-box').hidden = true;
}

// The drill's event after a pass: the questions still in play, and all of them.
export function showProgress({ inPlay, inBank }) {
  passes++;
  const done = inBank - inPlay;
  exposed.progress = { done, total: inBank, pass: passes };
  $('progress-box').hidden = false;
  $('progress').max = Math.max(inBank, 1);
  $('progress').value = done;
  $('progress-text').textContent = `${done} av ${inBank} klara`;
  $('pass').textContent = `Varv ${passes} klart`;
}
