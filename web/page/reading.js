// Reading the drill's words aloud, where the device has a Swedish voice.

import { speak, spokenQuestion, spokenVerdict, swedishVoice } from './speech.js';

const $ = (id) => document.getElementById(id);
let voice = null;

function offerReadingAloud() {
  voice = swedishVoice();
  $('read-aloud-choice').hidden = voice === null;
}
if ('speechSynthesis' in window) speechSynthesis.addEventListener?.('voiceschanged', offerReadingAloud);
offerReadingAloud();

// `kind` is "question" or "verdict", `text` the program's own words.
export function readAloud(kind, text) {
  if (!$('read-aloud').checked || voice === null) return;
  speak(kind === 'question' ? spokenQuestion(text) : spokenVerdict(text), voice);
}
