// The class's map of the facts that needed more tries: per kind of table a
// grid whose cells hold how many pupils needed more tries with that fact,
// and are coloured by the share of the pupils who drilled the table. Each
// grid is one stop for the keyboard: the arrows move between its cells, and
// the cell in focus (or under the pointer, or tapped) is told in words below.

import { KINDS, factName, gridOf, kindName } from './facts.js';
import { element } from './element.js';
import { groupOf } from './strategies.js';
import { groupsText } from './groups-view.js';

export const LEVELS = 5;

// 0 for no pupil; else 1 to 5, a fifth of the pupils each.
export function levelOf(count, pupils) {
  if (count <= 0 || pupils <= 0) return 0;
  return Math.min(LEVELS, Math.ceil((count / pupils) * LEVELS));
}

const pupilsWord = (n) => `${n} ${n === 1 ? 'elev' : 'elever'}`;

// The shares each level stands for, in words: "1–20 %", ..., "81–100 %".
export function levelShare(level) {
  const low = Math.round(((level - 1) * 100) / LEVELS) + 1;
  const high = Math.round((level * 100) / LEVELS);
  return `${low}–${high} %`;
}

export function heatLegend() {
  const legend = element('div', { class: 'heat-legend' });
  legend.append(element('p', {}, 'Siffran i rutan är hur många elever som behövde flera försök. ' +
    'Färgen visar hur stor del av eleverna. En tom ruta: ingen elev.'));
  const scale = element('ul', { class: 'heat-scale', 'aria-label': 'Färgerna' });
  scale.append(element('li', {}, element('span', { class: 'heat heat-0 swatch', 'aria-hidden': 'true' }, ''), ' ingen'));
  for (let level = 1; level <= LEVELS; level++) {
    scale.append(element('li', {}, element('span', { class: `heat heat-${level} swatch`, 'aria-hidden': 'true' }, ''),
      ` ${levelShare(level)} av eleverna`));
  }
  legend.append(scale);
  return legend;
}

// What a cell says, on focus and in the screen reader's ear.
export const cellSaid = (name, count, pupils) =>
  `${name}: ${count} av ${pupilsWord(pupils)} behövde flera försök`;

// Each cell's words name the strategy group of its fact, and, given the
// week before's facts (code → pupils), how many needed several tries then.
function heatGrid(kind, { pupils, facts }, before) {
  const { rows, columns, rowTitle, columnTitle } = gridOf(kind);
  const grid = element('table', { class: 'heat-grid', 'data-kind': kind });
  grid.append(element('caption', {}, `${kindName(kind)} (${pupilsWord(pupils.size)}): rader ${rowTitle}, kolumner ${columnTitle}`));
  const head = element('tr', {}, element('th', { scope: 'col' }, ''));
  for (const column of columns) head.append(element('th', { scope: 'col' }, String(column)));
  grid.append(element('thead', {}, head));
  const body = element('tbody');
  const code0 = KINDS.indexOf(kind) * 100;
  for (const row of rows) {
    const line = element('tr', {}, element('th', { scope: 'row' }, String(row)));
    for (const column of columns) {
      const count = facts.get(code0 + row * 10 + column)?.size ?? 0;
      const level = levelOf(count, pupils.size);
      const name = factName(kind, row, column);
      const group = groupOf(kind, row, column)?.name;
      const then = before ? `; veckan före ${before.get(code0 + row * 10 + column)?.size ?? 0}` : '';
      const said = cellSaid(name, count, pupils.size) + (group ? ` (${group})` : '') + then;
      line.append(element('td', {
        class: `heat heat-${level}`, 'data-fact': name, 'data-count': count, 'data-level': level,
        'data-said': said, title: said, 'aria-label': said, tabindex: '-1',
      }, count === 0 ? '' : String(count)));
    }
    body.append(line);
  }
  grid.append(body);
  return grid;
}

// One tab stop per grid: the first cell with a count, else the first cell.
function rove(grid, said) {
  const cells = [...grid.querySelectorAll('td.heat')];
  const stop = cells.find((cell) => cell.dataset.count !== '0') ?? cells[0];
  if (stop) stop.tabIndex = 0;
  const tell = (cell) => {
    said.textContent = cell.dataset.said;
  };
  const moveTo = (cell) => {
    if (!cell) return;
    for (const other of cells) other.tabIndex = -1;
    cell.tabIndex = 0;
    cell.focus();
  };
  grid.addEventListener('focusin', (event) => {
    if (event.target.matches('td.heat')) tell(event.target);
  });
  grid.addEventListener('pointerover', (event) => {
    const cell = event.target.closest('td.heat');
    if (cell) tell(cell);
  });
  grid.addEventListener('click', (event) => {
    const cell = event.target.closest('td.heat');
    if (cell) moveTo(cell);
  });
  grid.addEventListener('keydown', (event) => {
    const cell = event.target.closest('td.heat');
    if (!cell) return;
    const row = cell.parentElement;
    const index = [...row.cells].indexOf(cell);
    const rowsOf = [...grid.tBodies[0].rows];
    const rowAt = rowsOf.indexOf(row);
    const target = {
      ArrowLeft: () => cell.previousElementSibling?.matches('td.heat') ? cell.previousElementSibling : null,
      ArrowRight: () => cell.nextElementSibling,
      ArrowUp: () => rowsOf[rowAt - 1]?.cells[index],
      ArrowDown: () => rowsOf[rowAt + 1]?.cells[index],
      Home: () => row.cells[1],
      End: () => row.cells[row.cells.length - 1],
    }[event.key];
    if (!target) return;
    event.preventDefault();
    moveTo(target());
  });
}

// The grids of every kind drilled, in the kinds' order, each with its words.
// Below each grid the groups of facts the class found hardest. `before`:
// the counts of the week before, when a week is shown.
export function heatMap(counts, before = null) {
  const figures = [];
  for (const kind of KINDS.filter((one) => counts.has(one))) {
    const grid = heatGrid(kind, counts.get(kind), before ? (before.get(kind)?.facts ?? new Map()) : null);
    const said = element('p', { class: 'heat-said' }, 'Välj en ruta för att se vad den betyder.');
    rove(grid, said);
    const weighed = [...counts.get(kind).facts].map(([code, pupils]) => ({ code, weight: pupils.size }));
    const groups = groupsText(weighed);
    const figure = element('div', { class: 'heat-figure', 'data-kind': kind }, grid, said);
    if (groups) figure.append(element('p', { class: 'heat-groups' }, `Svårast för klassen: ${groups}.`));
    figures.push(figure);
  }
  return figures;
}
