// The printer: a worksheet holding exactly the list, on A4 landscape (its
// lines are up to 79 columns: so they keep 12 pt), with a line for the
// pupil's name; or, "Utan svar", the questions with blank answers and the
// list as it came on a second page, for whoever checks them.

import { exposed } from './testing.js';

// "(  1)  7+3=   ...   10  -----  (  1)": the answer is the number before
// the dashes. Without answers, a box to write in stands right after the
// question, and the spaces that were before the answer after it.
const ANSWER = /^(\(\s*\d+\) {2}.*?)(-?\d+)( {2}-----  \(\s*\d+\))$/;

function blankLine(line) {
  const parts = line.match(ANSWER);
  if (!parts) return [line];
  const [, before, answer, after] = parts;
  const question = before.trimEnd();
  const box = document.createElement('span');
  box.className = 'answer-box';
  return [`${question} `, box, `${' '.repeat(before.length - question.length + answer.length - 1)}${after}`];
}

function sheet(title, text, { nameLine, boxes = false }) {
  const section = document.createElement('section');
  section.className = 'worksheet';
  const heading = document.createElement('h1');
  heading.textContent = title;
  const date = document.createElement('p');
  date.className = 'date';
  date.textContent = new Date().toLocaleDateString('sv-SE', { year: 'numeric', month: 'long', day: 'numeric' });
  section.append(heading, date);
  if (nameLine) {
    const name = document.createElement('p');
    name.className = 'name-line';
    name.textContent = 'Namn: ';
    section.append(name);
  }
  const list = document.createElement('pre');
  if (boxes) {
    section.classList.add('blank');
    text.split('\n').forEach((line, index) => list.append(...(index > 0 ? ['\n'] : []), ...blankLine(line)));
  } else {
    list.textContent = text;
  }
  section.append(list);
  return section;
}

// `withoutAnswers`: the questions first with blank answers, the answers after.
// `stored`: a list from "Sparade listor", printed from beside the chooser
// (which otherwise prints a note rather than the last drill's worksheet).
// Resolves to true once the worksheet is in the print view and the print
// dialog has been asked for (after the screen has caught up); the program
// waits for this before it tells that its list was written.
export function printList(bytes, { withoutAnswers = false, stored = false } = {}) {
  const text = new TextDecoder().decode(bytes);
  const sheets = withoutAnswers
    ? [sheet('Mulbo – övningslista', text, { nameLine: true, boxes: true }),
      sheet('Mulbo – svaren', text, { nameLine: false })]
    : [sheet('Mulbo – övningslista', text, { nameLine: true })];
  const view = document.getElementById('print-view');
  view.replaceChildren(...sheets);
  view.classList.toggle('stored-list', stored);
  exposed.printed = text;
  return new Promise((resolve, reject) => setTimeout(() => {
    try {
      window.print();
      resolve(true);
    } catch (error) {
      reject(error);
    }
  }, 0));
}
