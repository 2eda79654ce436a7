// The facts as a teacher groups them: by the way of thinking that helps
// with them (dubblor, tiokompisar, gånger 9 som gånger 10 minus en gång, ...).
// Each fact of a kind's grid belongs to one group, the first that fits in
// the order below. Tables with tens are grouped on their ones, as the grid
// places them.

import { factOfCode, tableOfKind } from './facts.js';

// Per family of kinds: the groups in the order they are tried, each a key,
// its name and whether a fact (its row and column in the grid) belongs to it.
// Addition: row the first number's ones, column the second number.
const PLUS = [
  { key: 'plus-0-1', name: 'plus 0 och 1', fits: (a, b) => a <= 1 || b <= 1 },
  { key: 'dubblor', name: 'dubblor', fits: (a, b) => a === b },
  { key: 'tiokompisar', name: 'tiokompisar', fits: (a, b) => a + b === 10 },
  { key: 'nara-dubblor', name: 'nära dubblor', fits: (a, b) => Math.abs(a - b) === 1 },
  { key: 'plus-9', name: 'plus 9 som plus 10 minus 1', fits: (a, b) => a === 9 || b === 9 },
  { key: 'over-tio', name: 'över tio', fits: (a, b) => a + b > 10 },
  { key: 'ovriga', name: 'övriga', fits: () => true },
];
// Subtraction (and "från"): row the number taken away, column the answer's ones.
const MINUS = [
  { key: 'minus-0-1', name: 'minus 0 och 1', fits: (b, c) => b <= 1 || c === 0 },
  { key: 'dubblor', name: 'dubblor baklänges', fits: (b, c) => b === c },
  { key: 'tiokompisar', name: 'tiokompisar', fits: (b, c) => b + c === 10 },
  { key: 'nara-dubblor', name: 'nära dubblor baklänges', fits: (b, c) => Math.abs(b - c) === 1 },
  { key: 'minus-9', name: 'minus 9 som minus 10 plus 1', fits: (b) => b === 9 },
  { key: 'over-tio', name: 'över tio', fits: (b, c) => b + c > 10 },
  { key: 'ovriga', name: 'övriga', fits: () => true },
];
// Multiplication: row and column the two numbers.
const TIMES = [
  { key: 'ganger-0-1', name: 'gånger 0 och 1', fits: (a, b) => a <= 1 || b <= 1 },
  { key: 'ganger-2-5-10', name: 'gånger 2, 5 och 10', fits: (a, b) => [2, 5].includes(a) || [2, 5].includes(b) },
  { key: 'ganger-9', name: 'gånger 9 som gånger 10 minus en gång', fits: (a, b) => a === 9 || b === 9 },
  { key: 'kvadrater', name: 'samma tal två gånger', fits: (a, b) => a === b },
  { key: 'ganger-4', name: 'gånger 4 som dubbla dubblan', fits: (a, b) => a === 4 || b === 4 },
  { key: 'ganger-3-6-7-8', name: 'gånger 3, 6, 7 och 8', fits: () => true },
];
// Division: row the divisor, column the answer; grouped as the
// multiplication it undoes.
const DIVIDED = [
  { key: 'ganger-0-1', name: 'delat med 1, och svaret 0 eller 1', fits: (b, c) => b === 1 || c <= 1 },
  { key: 'ganger-2-5-10', name: 'delat med 2 och 5, eller svaret 2 eller 5', fits: (b, c) => [2, 5].includes(b) || [2, 5].includes(c) },
  { key: 'ganger-9', name: 'delat med 9, eller svaret 9', fits: (b, c) => b === 9 || c === 9 },
  { key: 'kvadrater', name: 'samma tal två gånger', fits: (b, c) => b === c },
  { key: 'ganger-4', name: 'delat med 4, eller svaret 4', fits: (b, c) => b === 4 || c === 4 },
  { key: 'ganger-3-6-7-8', name: 'tabellerna 3, 6, 7 och 8', fits: () => true },
];

// By the operator of the kind's table in the catalogue.
const FAMILIES = { x: TIMES, '/': DIVIDED, '+': PLUS, '-': MINUS, f: MINUS };
const familyOf = (kind) => FAMILIES[tableOfKind(kind)?.op] ?? null;

// The groups of a kind, in order; [] for a kind that has none.
export const groupsOf = (kind) => (familyOf(kind) ?? []).map(({ key, name }) => ({ key, name }));

// The group of a fact by its place in its kind's grid: { key, name }, or
// null for a kind that has no groups.
export function groupOf(kind, row, column) {
  const family = familyOf(kind);
  if (!family) return null;
  const { key, name } = family.find((group) => group.fits(row, column));
  return { key, name };
}

export const groupOfCode = (code) => {
  const { kind, row, column } = factOfCode(code);
  return kind === undefined ? null : groupOf(kind, row, column);
};

// How many facts of its kind's grid a group holds.
function sizeOf(kind, key) {
  const family = familyOf(kind);
  const { rows, columns } = tableOfKind(kind);
  let size = 0;
  for (const row of rows) {
    for (const column of columns) if (family.find((group) => group.fits(row, column)).key === key) size++;
  }
  return size;
}

// The left-over group of addition and subtraction ("övriga") is never named
// as the one to practise; what is left of multiplication (3, 6, 7 and 8)
// is a group of its own.

// The groups a list of facts (each with a code, and a `weight`, 1 if absent)
// falls into (a fact listed twice weighs twice, and is one of its facts),
// the one with the most weight per fact of the group first:
// [{ key, name, kind, weight, share, facts }]. The left-over group
// ("övriga", and the like) comes last whatever its weight.
export function groupsOfFacts(facts) {
  const groups = new Map();
  for (const fact of facts) {
    const { kind } = factOfCode(fact.code);
    const group = groupOfCode(fact.code);
    if (!group) continue;
    const id = `${kind} ${group.key}`;
    if (!groups.has(id)) groups.set(id, { ...group, kind, weight: 0, facts: [] });
    const known = groups.get(id);
    known.weight += fact.weight ?? 1;
    if (!known.facts.includes(fact.code)) known.facts.push(fact.code);
  }
  for (const group of groups.values()) group.share = group.weight / sizeOf(group.kind, group.key);
  const last = (group) => (group.key === 'ovriga' ? 1 : 0);
  return [...groups.values()].sort((one, other) => last(one) - last(other) || other.share - one.share ||
    other.weight - one.weight);
}
