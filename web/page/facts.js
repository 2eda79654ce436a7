// The facts of a drill: the records the drill tells when it ends, grouped
// into its tables, each record placed in its table's grid on the one-digit
// parts, described in words, and the facts that needed more tries.

import { TABLES } from './tables.js';

// The kinds of table, in the order their numbers are packed: the
// catalogue's.
export const KINDS = TABLES.map((table) => table.kind);
export const tableOfKind = (kind) => TABLES.find((table) => table.kind === kind);
export const kindName = (kind) => tableOfKind(kind)?.name ?? kind;
export const kindSwitch = (kind) => tableOfKind(kind)?.switch;

// The table a switch of a command line adds ("-a0" is "-a", "-m5" is "-m"),
// or undefined.
export function tableOfSwitch(word) {
  const [, letter, modifier] = word.match(/^[-/](.)(.?)/s) ?? [];
  return TABLES.find((table) => table.letter === letter &&
    (table.modifier === modifier || table.anyModifier || (modifier === '0' && table.sameWith0)));
}

// The grid of a kind: what its rows and columns are, and their numbers.
export function gridOf(kind) {
  const { rows, columns, rowTitle, columnTitle } = tableOfKind(kind);
  return { rows, columns, rowTitle, columnTitle };
}

// The table of a record: of its operator, the one with tens when the part
// that has them does.
function tableOf(record) {
  const tables = TABLES.filter((table) => table.op === record.op);
  return tables.find((table) => table.tensPart !== null && record[table.tensPart] >= 10)
    ?? tables.find((table) => table.tensPart === null);
}

// Row and column of a record in its table's grid, on the one-digit parts.
const placeOf = (record, table) => ({ row: record[table.rowPart] % 10, column: record[table.columnPart] % 10 });

// A fact of a grid by its place, for a page that has no question text.
export function factName(kind, row, column) {
  const { op, tensPart } = tableOfKind(kind);
  const tens = tensPart !== null ? ' (med tiotal)' : '';
  if (op === 'x') return `${row}·${column}`;
  if (op === '/') return `${row * column}/${row}`;
  if (op === '+') return `${row}+${column}${tens}`;
  if (op === 'f') return `${row} från ${row + column}${tens}`;
  return `${row + column}-${row}${tens}`;
}

// A fact by its code (its kind's number, then its row and column); no kind
// for a code that names none.
export function factOfCode(code) {
  const kind = KINDS[Math.floor(code / 100)];
  const row = Math.floor(code / 10) % 10;
  const column = code % 10;
  return { kind, row, column, name: kind === undefined ? '' : factName(kind, row, column) };
}

// How a record went: right at once, right after several tries, still on the
// practice list (as the drill says), or not asked.
export function outcomeOf(record) {
  if (record.listed) return 'listed';
  if (record.wrongs > 0) return 'tries';
  return record.rights > 0 ? 'once' : 'unasked';
}

const COUNT_WORDS = ['noll', 'en', 'två', 'tre', 'fyra', 'fem', 'sex', 'sju', 'åtta', 'nio', 'tio', 'elva', 'tolv'];
const times = (n) => `${COUNT_WORDS[n] ?? n} ${n === 1 ? 'gång' : 'gånger'}`;

// "7·8: fel två gånger, sedan rätt", and the like.
export function saidOf(record) {
  const name = record.name;
  switch (outcomeOf(record)) {
  case 'once': return `${name}: rätt direkt`;
  case 'tries': return `${name}: fel ${times(record.wrongs)}, sedan rätt`;
  case 'listed':
    return record.rights > 0
      ? `${name}: fel ${times(record.wrongs)} och rätt ${times(record.rights)}. Den är kvar på övningslistan.`
      : `${name}: fel ${times(record.wrongs)}. Den är kvar på övningslistan.`;
  default: return `${name}: kom inte med den här gången`;
  }
}

const OPERATORS = ['+', '-', 'f', 'x', '/'];
const isCount = (value) => Number.isInteger(value) && value >= 0;
const isRecord = (record) =>
  OPERATORS.includes(record?.op) && [record.a, record.b, record.answer].every(Number.isInteger) &&
  isCount(record.rights) && isCount(record.wrongs) && typeof record.listed === 'boolean' &&
  typeof record.text === 'string';

// The drill's end as it tells it (console/web/terminal.cpp): how it ended,
// the answers per minute as shown, and every record made, `count` of them.
// Null unless every record is there and whole.
export function recordsOf({ ended, rate, count, records }) {
  if (!Array.isArray(records) || records.length !== count || !records.every(isRecord)) return null;
  const facts = records.map(({ a, op, b, answer, rights, wrongs, listed, text }) => {
    const record = { a, op, b, answer, rights, wrongs, listed, text };
    record.name = record.text.replace(/[=?] $/, '');
    const table = tableOf(record);
    record.kind = table?.kind ?? record.op;
    if (table) Object.assign(record, placeOf(record, table));
    record.code = KINDS.indexOf(record.kind) * 100 + record.row * 10 + record.column;
    return record;
  });
  return { ended: ended === 'done' ? 'done' : 'escape', rate, records: facts, tables: tablesOf(facts) };
}

// The tables in the order of the command line, one after the other, each
// as many records as its switch adds.
function tablesOf(records) {
  const tables = [];
  for (const record of records) {
    const last = tables.at(-1);
    const size = tableOfKind(record.kind)?.questions ?? 100;
    if (last && last.kind === record.kind && last.records.length < size) last.records.push(record);
    else tables.push({ kind: record.kind, records: [record] });
  }
  return tables;
}

// The facts of a drill that needed more tries: one per kind and place.
export function hardFacts(records) {
  const facts = new Map();
  for (const record of records) {
    if (record.wrongs === 0 && !record.listed) continue;
    const known = facts.get(record.code);
    if (known) {
      known.wrongs += record.wrongs;
      known.listed ||= record.listed;
    } else {
      facts.set(record.code, { code: record.code, wrongs: record.wrongs, listed: record.listed, name: record.name });
    }
  }
  return [...facts.values()];
}
