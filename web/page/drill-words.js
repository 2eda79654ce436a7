// A drill's command line as a teacher reads it: "mulbo -m -m -l" is
// "Gånger (två omgångar), med ord". The tables' names are the
// catalogue's, as the chooser shows them.

import { tableOfKind, tableOfSwitch } from './facts.js';

const COUNT_WORDS = ['', '', 'två', 'tre', 'fyra'];

const tableOf = (word) => tableOfSwitch(word) ?? null;

// The names of the tables a command line drills, in its order, once each.
export function tablesInWords(args) {
  const words = typeof args === 'string' ? args.split(' ').filter((word) => word !== '') : args;
  const named = [];
  for (const word of words) {
    const table = tableOf(word);
    if (!table) continue;
    const known = named.find((one) => one.table === table);
    if (known) known.times++;
    else named.push({ table, times: 1 });
  }
  return named.map(({ table, times }) => (times > 1 ? `${table.name} (${COUNT_WORDS[times] ?? times} omgångar)` : table.name));
}

// The whole drill in words; what is not a table or "-l" is left out (the
// practice list's file name stays on the pupil's device anyway).
export function drillInWords(args) {
  const words = typeof args === 'string' ? args.split(' ').filter((word) => word !== '') : args;
  const tables = tablesInWords(words);
  const worded = words.some((word) => /^[-/]l$/i.test(word));
  if (tables.length === 0) return worded ? 'Med ord' : 'Ingen tabell';
  const text = tables.join(', ') + (worded ? ', med ord' : '');
  return text[0].toUpperCase() + text.slice(1);
}

// A fact by its place in its kind's grid, in words, as no spreadsheet
// takes for a date or a formula: "13 minus 5", "7 gånger 8", "8 delat med 4".
export function factInWords(kind, row, column) {
  const { op, tensPart } = tableOfKind(kind);
  const tens = tensPart !== null ? ' (med tiotal)' : '';
  if (op === 'x') return `${row} gånger ${column}`;
  if (op === '/') return `${row * column} delat med ${row}`;
  if (op === '+') return `${row} plus ${column}${tens}`;
  if (op === 'f') return `${row} från ${row + column}${tens}`;
  return `${row + column} minus ${row}${tens}`;
}
