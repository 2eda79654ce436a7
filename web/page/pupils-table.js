// The pupils' table: one row per pupil with their figures, those who need
// most help first; each column's heading sorts by it (again: the other
// way), and "Behöver mest hjälp" sorts back.

import { element } from './element.js';
import { drillInWords } from './drill-words.js';
import { NEEDIEST_FIRST, ORDERS, changeText } from './pupil-figures.js';

const dateText = (at) => new Date(at).toLocaleString('sv-SE', { dateStyle: 'short', timeStyle: 'short' });

// [key, heading]; a null key does not sort.
const COLUMNS = [
  ['name', 'Namn'], ['missed', 'Att öva på'], ['atOnce', 'Rätt direkt'], ['change', 'Ändring sedan veckan före'],
  ['rate', 'Frågor per minut'], ['date', 'Datum'], [null, 'Övning'], [null, 'Frågorna att öva på'],
];

let order = { key: null, up: true }; // null: neediest first

function sorted(figures) {
  if (order.key === null) return [...figures].sort(NEEDIEST_FIRST);
  const by = ORDERS[order.key];
  return [...figures].sort((one, other) => (order.up ? by(one, other) : by(other, one)) || NEEDIEST_FIRST(one, other));
}

function head(table, redraw) {
  const row = element('tr');
  for (const [key, words] of COLUMNS) {
    if (key === null) {
      row.append(element('th', { scope: 'col' }, words));
      continue;
    }
    const button = element('button', { type: 'button', class: 'sort', 'data-sort': key }, words);
    button.addEventListener('click', () => {
      order = order.key === key ? { key, up: !order.up } : { key, up: true };
      redraw();
      table.querySelector(`button.sort[data-sort="${key}"]`)?.focus();
    });
    const th = element('th', { scope: 'col' }, button);
    if (order.key === key) th.setAttribute('aria-sort', order.up ? 'ascending' : 'descending');
    row.append(th);
  }
  row.append(element('th', { scope: 'col', class: 'control' }, 'Ta bort'));
  return row;
}

// Fills `table` with `figures` (pupil-figures.js); `forget(figure)` when a
// row's button is pressed. `neediest`: the button that sorts back.
export function showPupils(table, figures, { forget, neediest }) {
  const redraw = () => showPupils(table, figures, { forget, neediest });
  table.tHead.replaceChildren(head(table, redraw));
  neediest.onclick = () => {
    order = { key: null, up: true };
    redraw();
  };
  neediest.setAttribute('aria-pressed', String(order.key === null));
  const body = table.tBodies[0];
  body.replaceChildren();
  for (const figure of sorted(figures)) {
    const practise = figure.facts.map((fact) => `${fact.name} (${fact.wrongs} fel${fact.listed ? ', kvar' : ''})`);
    const button = element('button', { type: 'button', class: 'forget', 'data-name': figure.name }, `Ta bort ${figure.name}`);
    button.addEventListener('click', () => forget(figure));
    body.append(element('tr', { 'data-name': figure.name, 'data-pupil': figure.key },
      element('td', { class: 'name' }, figure.name),
      element('td', { class: 'figure missed', 'data-missed': figure.missed }, String(figure.missed)),
      element('td', { class: 'figure at-once' }, figure.atOnce === null ? '–' : `${figure.atOnce} %`),
      element('td', { class: 'figure change', 'data-change': figure.change ?? '' }, changeText(figure.change)),
      element('td', { class: 'figure rate' }, String(figure.rate)),
      element('td', { class: 'date' }, dateText(figure.latest.at)),
      element('td', { class: 'drill' }, drillInWords(figure.latest.args)),
      element('td', { class: 'practise' }, practise.length ? practise.join(', ') : 'inget'),
      element('td', { class: 'control' }, button)));
  }
}
