// A figure per pupil, for the teacher to see who needs help: the facts
// that needed several tries, the share of the questions right at once,
// questions per minute, and the change in facts since the week before.
// Pupils are told apart as pupils.js gives them (`pupil`, `who`); results
// without those are told apart by name.

import { tableOfSwitch } from './facts.js';
import { weekBefore, weekOf } from './weeks.js';

// The questions a drill of `args` asks (each table's own count, as often
// as its switch is given).
export function questionsOf(args) {
  let questions = 0;
  for (const word of args.split(' ')) questions += tableOfSwitch(word)?.questions ?? 0;
  return questions;
}

// Per pupil, over `results` (the week shown, or all): their latest
// result, the distinct facts that needed several tries, the share right at
// once in the latest drill, and `change`: facts now minus facts in the
// latest week before (within `all`), or null when there is none.
export function pupilFigures(results, all = results) {
  const pupilOf = (result) => result.pupil ?? result.name;
  const byPupil = new Map();
  for (const result of results) {
    if (!byPupil.has(pupilOf(result))) byPupil.set(pupilOf(result), []);
    byPupil.get(pupilOf(result)).push(result);
  }
  const figures = [];
  for (const [key, own] of byPupil) {
    own.sort((one, other) => one.at - other.at);
    const latest = own.at(-1);
    const facts = new Map();
    for (const result of own) {
      for (const fact of result.facts) {
        const known = facts.get(fact.code);
        if (known) {
          known.wrongs += fact.wrongs;
          known.listed ||= fact.listed;
        } else {
          facts.set(fact.code, { ...fact });
        }
      }
    }
    const asked = questionsOf(latest.args);
    const atOnce = asked > 0 ? Math.max(0, Math.round(((asked - latest.facts.length) / asked) * 100)) : null;
    const week = weekOf(latest.at).key;
    const theirs = all.filter((result) => pupilOf(result) === key);
    const before = weekBefore(theirs, week);
    let change = null;
    if (before) {
      const earlier = new Set(theirs.filter((result) => weekOf(result.at).key === before.key)
        .flatMap((result) => result.facts.map((fact) => fact.code)));
      change = facts.size - earlier.size;
    }
    const name = latest.who ?? latest.name;
    figures.push({ key, name, latest, results: own, facts: [...facts.values()], missed: facts.size, atOnce, rate: latest.rate, change });
  }
  return figures;
}

// Those who need most help first: the most facts missed, then the fewest
// right at once, then the slowest, then by name.
export const NEEDIEST_FIRST = (one, other) => other.missed - one.missed || (one.atOnce ?? 0) - (other.atOnce ?? 0) ||
  one.rate - other.rate || one.name.localeCompare(other.name, 'sv');

// The orders the table's columns sort in, ascending.
export const ORDERS = {
  name: (one, other) => one.name.localeCompare(other.name, 'sv'),
  date: (one, other) => one.latest.at - other.latest.at,
  rate: (one, other) => one.rate - other.rate,
  missed: (one, other) => one.missed - other.missed,
  atOnce: (one, other) => (one.atOnce ?? -1) - (other.atOnce ?? -1),
  change: (one, other) => (one.change ?? -Infinity) - (other.change ?? -Infinity),
};

// "+2", "−3", "±0", or "ny" for a pupil with no week before.
export const changeText = (change) => {
  if (change === null) return 'ny';
  if (change === 0) return '±0';
  return change > 0 ? `+${change}` : `−${-change}`;
};
