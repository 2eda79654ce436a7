// The large field of a drill on a small screen: the question being asked,
// what the pupil has typed, and the last answer with its verdict, in the
// program's own words as the drill tells them. The terminal below it keeps
// the record of the whole drill.

const $ = (id) => document.getElementById(id);
let asked = '';
let typed = '';

function showNow(question, answer, long = false) {
  $('field-question').textContent = question;
  $('field-answer').textContent = answer;
  $('field-now').classList.toggle('long', long);
  $('field-now').classList.toggle('asking', question !== '' && !long);
}

export function clearField() {
  asked = '';
  typed = '';
  $('field').hidden = false;
  $('field').classList.remove('words');
  $('field-last').textContent = '';
  showNow('', '');
}

// Where nothing was asked (a bad command line) there is nothing to show.
export function hideField() {
  $('field').hidden = true;
}

// An event as the drill tells it (drill.js).
export function showTold({ kind, text, words }) {
  if (kind === 'question') {
    asked = text;
    typed = '';
    // A question in words is longer: smaller, with room for three lines.
    $('field').classList.toggle('words', words);
    showNow(asked, '');
  } else if (kind === 'answer') {
    typed = text;
    showNow(asked, typed);
  } else if (kind === 'verdict') {
    $('field-last').textContent = `${asked}${typed} ${text}`;
    showNow('', '');
  } else if (kind === 'offer' || kind === 'rate' || kind === 'closing') {
    // The list's offer (its two lines as one), the rate, the goodbye.
    showNow(text.replace(/\n/g, ' ').trim(), '', true);
  }
}
