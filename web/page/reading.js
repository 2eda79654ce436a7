// Reading the drill's words aloud, where the device has a Swedish voice:
// the questions, the verdicts, the offer of the list and the last lines.

import {
  cancelSpeech, speak, spokenClosing, spokenOffer, spokenQuestion, spokenRate, spokenVerdict, swedishVoice,
} from './speech.js';

const $ = (id) => document.getElementById(id);
let voice = null;

function offerReadingAloud() {
  voice = swedishVoice();
  $('read-aloud-choice').hidden = voice === null;
}
if ('speechSynthesis' in window) speechSynthesis.addEventListener?.('voiceschanged', offerReadingAloud);
offerReadingAloud();

// The verdict on the last answer, told just before the next question: it
// is spoken after what was still queued is cancelled.
let verdict = null;
function sayVerdict() {
  if (verdict !== null) speak(verdict, voice);
  verdict = null;
}

// An event the drill tells: its "question", "verdict", "offer", "rate"
// and "closing" are read.
export function readAloud(event) {
  if (!$('read-aloud').checked || voice === null) return;
  const { kind, text } = event;
  switch (kind) {
    case 'verdict':
      sayVerdict();
      verdict = spokenVerdict(event);
      // The next question (or the rate) comes in the same turn; should
      // nothing come, the verdict is spoken all the same.
      queueMicrotask(sayVerdict);
      break;
    case 'question':
    case 'offer':
    case 'closing':
      // A new question, the offer after Escape, the last line after the
      // offer's answer: what is still to be read is old now.
      cancelSpeech();
      sayVerdict();
      speak(kind === 'question' ? spokenQuestion(event) : { offer: spokenOffer, closing: spokenClosing }[kind](text), voice);
      break;
    case 'rate':
      sayVerdict();
      speak(spokenRate(text), voice);
      break;
    default:
      break;
  }
}
