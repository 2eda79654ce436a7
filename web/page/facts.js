// The facts of a drill: the records the drill tells when it ends, grouped
// into its tables, each record placed in its table's grid on the one-digit
// parts, described in words, and packed small for handing in.

import { TABLES } from './tables.js';

// The kinds of table, in the order their numbers are packed: the
// catalogue's.
export const KINDS = TABLES.map((table) => table.kind);
const tableOfKind = (kind) => TABLES.find((table) => table.kind === kind);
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

// ---- Packed small: what a pupil hands in -----------------------------------
// "1.name.minute.command line.rate.facts": the name and command line
// escaped, the minute of the drill in base 36, and per fact that needed
// more tries three base-64 characters (its kind and place; how often it was
// wrong, 1 to 31, and whether it is still on the practice list).

const DIGITS64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const escapeField = (text) => encodeURIComponent(text).replace(/\./g, '%2E').replace(/%20/g, '+');
const unescapeField = (text) => decodeURIComponent(text.replace(/\+/g, '%20'));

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

// A kind with many hard facts is packed whole instead: "~", its number, and
// for each of its 100 places one character ("A" for a fact that was not hard).
const DENSE_FROM = 34; // facts of one kind; three characters each cost more

function packFacts(facts) {
  const byKind = new Map();
  for (const fact of facts) {
    const kind = Math.floor(fact.code / 100);
    if (!byKind.has(kind)) byKind.set(kind, []);
    byKind.get(kind).push(fact);
  }
  const count = ({ wrongs, listed }) => DIGITS64[Math.min(Math.max(wrongs, 1), 31) * 2 + (listed ? 1 : 0)];
  let packed = '';
  for (const [kind, kindFacts] of byKind) {
    if (kindFacts.length >= DENSE_FROM) {
      const places = Array(100).fill('A');
      for (const fact of kindFacts) places[fact.code % 100] = count(fact);
      packed += `~${DIGITS64[kind]}${places.join('')}`;
    } else {
      for (const fact of kindFacts) packed += DIGITS64[fact.code >> 6] + DIGITS64[fact.code & 63] + count(fact);
    }
  }
  return packed;
}

// The drill's own file name (-f) stays on the pupil's device.
const handedArguments = (args) => args.filter((word) => !/^[-/]f/.test(word));

export function packResult({ name, at, args, rate, facts }) {
  const minute = Math.floor(at / 60000).toString(36);
  return ['1', escapeField(name), minute, escapeField(handedArguments(args).join(' ')), String(Math.round(rate)),
    packFacts(facts)].join('.');
}

function unpackFacts(packed) {
  const facts = [];
  const add = (code, count) => {
    const fact = factOfCode(code);
    if (fact.kind === undefined || count < 2) return false;
    facts.push({ code, ...fact, wrongs: count >> 1, listed: (count & 1) === 1 });
    return true;
  };
  let at = 0;
  while (at < packed.length) {
    if (packed[at] === '~') {
      const kind = DIGITS64.indexOf(packed[at + 1]);
      const places = packed.slice(at + 2, at + 102);
      if (kind < 0 || places.length !== 100) return null;
      for (let place = 0; place < 100; place++) {
        const count = DIGITS64.indexOf(places[place]);
        if (count < 0 || (count > 0 && !add(kind * 100 + place, count))) return null;
      }
      at += 102;
      continue;
    }
    const [high, low, count] = [...packed.slice(at, at + 3)].map((digit) => DIGITS64.indexOf(digit));
    if (!(high >= 0 && low >= 0 && count >= 0) || !add(high * 64 + low, count)) return null;
    at += 3;
  }
  return facts;
}

// The result a packed text holds, or null when it is none.
export function unpackResult(packed) {
  const fields = packed.split('.');
  if (fields.length !== 6 || fields[0] !== '1') return null;
  const [, name, minute, args, rate, packedFacts] = fields;
  if (!/^[0-9a-z]+$/.test(minute) || !/^\d+$/.test(rate)) return null;
  const facts = unpackFacts(packedFacts);
  if (facts === null) return null;
  try {
    const decodedName = unescapeField(name).trim();
    if (decodedName === '') return null;
    return { id: packed, name: decodedName, at: parseInt(minute, 36) * 60000, args: unescapeField(args), rate: Number(rate), facts };
  } catch {
    return null;
  }
}
