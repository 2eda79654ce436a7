// The pupil's picture after a drill: for each table drilled a grid of its
// facts, each marked right at once, right after more tries, still on the
// practice list, or not asked; a legend in words, and a fact tapped said in
// words.

import { gridOf, hardFacts, kindName, outcomeOf, recordsOf, saidOf } from './facts.js';
import { hideHistory, keepDrill, showHistory } from './history.js';
import { offerHandIn } from './handin.js';
import { exposed } from './testing.js';
import { element } from './element.js';
import { groupsText } from './groups-view.js';

const $ = (id) => document.getElementById(id);

// Each outcome has a mark and a pattern besides its colour (results.css).
const OUTCOMES = {
  once: { mark: '✓', words: 'rätt direkt' },
  tries: { mark: '!', words: 'rätt efter flera försök' },
  listed: { mark: '✗', words: 'kvar på övningslistan' },
  unasked: { mark: '', words: 'kom inte med den här gången' },
};

function say(text) {
  $('results-said').textContent = text;
}

// Whether a picture is wider than its frame, seen again when the screen turns.
const wider = new ResizeObserver((entries) => requestAnimationFrame(() => {
  for (const { target } of entries) {
    if (target.isConnected) target.previousElementSibling.hidden = target.scrollWidth <= target.clientWidth;
  }
}));

function gridTable(table, number) {
  const { rows, columns, rowTitle, columnTitle } = gridOf(table.kind);
  const byPlace = new Map(table.records.map((record) => [`${record.row} ${record.column}`, record]));
  const grid = element('table', { class: 'fact-grid', 'data-kind': table.kind });
  grid.append(element('caption', {}, `${number}. ${kindName(table.kind)}: rader ${rowTitle}, kolumner ${columnTitle}`));
  const head = element('tr', {}, element('th', { scope: 'col' }, ''));
  for (const column of columns) head.append(element('th', { scope: 'col' }, String(column)));
  grid.append(element('thead', {}, head));
  const body = element('tbody');
  for (const row of rows) {
    const line = element('tr', {}, element('th', { scope: 'row' }, String(row)));
    for (const column of columns) {
      const record = byPlace.get(`${row} ${column}`);
      const cell = element('td');
      if (record) {
        const outcome = outcomeOf(record);
        const button = element('button', {
          type: 'button', class: `fact ${outcome}`, 'data-outcome': outcome, 'data-fact': record.name,
          'aria-label': saidOf(record),
        }, OUTCOMES[outcome].mark);
        button.addEventListener('click', () => say(saidOf(record)));
        cell.append(button);
      }
      line.append(cell);
    }
    body.append(line);
  }
  grid.append(body);
  // A square is 44 px under a finger: on a narrow phone the picture moves
  // sideways in its own frame, the page does not, and a line says so.
  const frame = element('div', { class: 'fact-frame' }, grid);
  const more = element('p', { class: 'fact-more', hidden: '' }, 'Dra bilden åt sidan för att se resten av rutorna.');
  wider.observe(frame);
  return element('div', { class: 'fact-picture' }, more, frame);
}

function legend() {
  const list = element('ul', { class: 'legend' });
  for (const [outcome, { mark, words }] of Object.entries(OUTCOMES)) {
    list.append(element('li', {}, element('span', { class: `fact ${outcome}`, 'aria-hidden': 'true' }, mark), ` ${words}`));
  }
  return list;
}

// Shows the grids of one drill (parsed by facts.js) and its counts in words.
function showResults(drill) {
  const grids = $('results-grids');
  for (const frame of grids.querySelectorAll('.fact-frame')) wider.unobserve(frame);
  grids.replaceChildren(legend(), ...drill.tables.map((table, index) => gridTable(table, index + 1)));
  const hard = hardFacts(drill.records).map(({ code, wrongs }) => ({ code, weight: wrongs }));
  const groups = groupsText(hard);
  if (groups) grids.append(element('p', { class: 'groups', id: 'results-groups' }, `Öva mest på: ${groups}.`));
  const counts = { once: 0, tries: 0, listed: 0, unasked: 0 };
  for (const record of drill.records) counts[outcomeOf(record)]++;
  $('results-summary').textContent =
    `${counts.once} rätt direkt, ${counts.tries} rätt efter flera försök, ${counts.listed} kvar på övningslistan` +
    (counts.unasked > 0 ? `, ${counts.unasked} kom inte med den här gången.` : '.') +
    (drill.ended === 'done' ? ` Du klarade ${drill.rate} frågor per minut.` : '');
  say('Tryck på en ruta så står det hur det gick.');
  $('results').hidden = false;
}

// ---- Around one drill ------------------------------------------------------

let told = null;

// The drill's end, as it tells it; an end whose records are not all there
// shows and keeps nothing.
export function endTold(event) {
  told = recordsOf(event);
  exposed.records = told;
  if (told === null) console.error(`The drill's end told ${event.records?.length} of its ${event.count} records`);
}

// After the drill: its picture, kept in "Mina framsteg", ready to hand in.
// A drill that ended before any answer leaves nothing to show or keep.
export function showAfterDrill(args) {
  const drill = told;
  told = null;
  let kept = Promise.resolve();
  if (drill && drill.records.some((record) => record.rights + record.wrongs > 0)) {
    const at = Date.now();
    const facts = hardFacts(drill.records);
    kept = keepDrill({ at, args, drill, facts });
    showResults(drill);
    offerHandIn({ at, args, rate: drill.rate, facts });
  }
  // "Mina framsteg" once the drill is kept (or could not be).
  kept.then(showHistory);
}

export function hideAfterDrill() {
  told = null;
  exposed.records = null;
  $('results').hidden = true;
  hideHistory();
}
