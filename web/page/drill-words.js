// A drill's command line as a teacher reads it: "mulbo -m -m -l" is
// "Multiplikation två gånger, med ord". The tables' names are the chooser's.

import { TABLES } from './commandline.js';

// The switches the program takes for each table, "-" or "/" before them.
const ALIASES = { a0: 'a', s0: 's' };
const COUNT_WORDS = ['', '', 'två', 'tre', 'fyra'];

function tableOf(word) {
  if (!/^[-/]/.test(word)) return null;
  let letters = word.slice(1).toLowerCase();
  letters = ALIASES[letters] ?? letters;
  return TABLES.find((table) => table.switch.slice(1) === letters) ?? null;
}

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
  return named.map(({ table, times }) => (times > 1 ? `${table.name} ${COUNT_WORDS[times] ?? times} gånger` : table.name));
}

// The whole drill in words; what is not a table or "-l" is left out (the
// practice list's file name stays on the pupil's device anyway).
export function drillInWords(args) {
  const words = typeof args === 'string' ? args.split(' ').filter((word) => word !== '') : args;
  const tables = tablesInWords(words);
  const worded = words.some((word) => /^[-/]l$/i.test(word));
  if (tables.length === 0) return worded ? 'Med ord' : 'Ingen tabell';
  return tables.join(', ') + (worded ? ', med ord' : '');
}

// A fact by its place in its kind's grid, in words, as no spreadsheet
// takes for a date or a formula: "13 minus 5", "7 gånger 8", "8 delat med 4".
export function factInWords(kind, row, column) {
  const tens = kind.endsWith('10') ? ' (med tiotal)' : '';
  if (kind === 'x') return `${row} gånger ${column}`;
  if (kind === '/') return `${row * column} delat med ${row}`;
  if (kind.startsWith('+')) return `${row} plus ${column}${tens}`;
  if (kind.startsWith('f')) return `${row} från ${row + column}${tens}`;
  return `${row + column} minus ${row}${tens}`;
}
