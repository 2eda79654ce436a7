// The hard facts told by the strategy that helps with them, in one line:
// "nära dubblor (3 frågor), gånger 9 som gånger 10 minus en gång (1 fråga)".

import { groupsOfFacts } from './strategies.js';

const questionsWord = (n) => `${n} ${n === 1 ? 'fråga' : 'frågor'}`;

// `facts`: [{ code, weight }]; the `most` groups that weigh the most, or
// null when no fact falls in a named group.
export function groupsText(facts, most = 3) {
  const groups = groupsOfFacts(facts).filter((group) => group.key !== 'ovriga').slice(0, most);
  if (groups.length === 0) return null;
  return groups.map((group) => `${group.name} (${questionsWord(group.facts.length)})`).join(', ');
}
