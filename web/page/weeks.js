// Lessons and weeks: every result keeps its date; the class is shown one
// week at a time (ISO weeks, Monday first, in the device's own time), and
// each pupil and fact against the week before that has results.

// "2026-W53" and its words, of a moment.
export function weekOf(at) {
  const day = new Date(at);
  const monday = new Date(day.getFullYear(), day.getMonth(), day.getDate() - ((day.getDay() + 6) % 7));
  // The ISO week's year is the year of its Thursday.
  const thursday = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 3);
  const year = thursday.getFullYear();
  const firstThursday = new Date(year, 0, 4);
  const firstMonday = new Date(year, 0, 4 - ((firstThursday.getDay() + 6) % 7));
  const week = Math.round((monday - firstMonday) / (7 * 24 * 60 * 60 * 1000)) + 1;
  return { key: `${year}-W${String(week).padStart(2, '0')}`, words: `vecka ${week}, ${year}` };
}

// The weeks that have results, the latest first: [{ key, words }].
export function weeksOf(results) {
  const weeks = new Map();
  for (const result of results) {
    const week = weekOf(result.at);
    weeks.set(week.key, week);
  }
  return [...weeks.values()].sort((one, other) => (one.key < other.key ? 1 : -1));
}

export const inWeek = (results, key) => results.filter((result) => weekOf(result.at).key === key);

// The week with results before `key`, or null.
export function weekBefore(results, key) {
  return weeksOf(results).find((week) => week.key < key) ?? null;
}
