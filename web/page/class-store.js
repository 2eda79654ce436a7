// The teacher's class on this device: each pupil's result once, kept in
// the database of kept.js. Each change is one transaction, so that results
// added in many tabs at once are all kept, and a result is said to be in
// the class only once it is. The class page's views read `classResults()`
// and hear of changes through `onClassChange()`.

import { STORES, askToKeep, clearSetAside, inTransaction, onKeptChange, readChecked, setAside, tellChanged } from './kept.js';
import { checkResult, MOST_RESULTS, resultKey, shownResult } from './schema.js';

const STORE = STORES.results;

// { results, spoilt }: every result kept (as shownResult gives it, with its
// `id`, the key it is kept under), and how many spoilt records of the
// class are set aside (until the class or they are removed).
export async function classResults() {
  const { records } = await readChecked(STORE);
  return { results: records.map(({ record }) => shownResult(record)), spoilt: await setAside(STORE) };
}

// Removes what was set aside from the class, and nothing else.
export async function forgetSetAside() {
  await inTransaction([STORES.aside], 'readwrite', (stores) => clearSetAside(stores, STORE));
  tellChanged(STORE);
}

// Adds a result (as the hand-in format or a copy file gives it): 'added',
// or 'already' when the same result is in the class; rejects when it
// could not be kept (nothing changed then).
export async function addToClass(value, { refused = () => {} } = {}) {
  const result = checkResult(value);
  if (result === null) throw new Error('not a result');
  const key = resultKey(result);
  const outcome = await inTransaction([STORE], 'readwrite', (stores) => {
    const said = { outcome: null };
    stores[STORE].count().onsuccess = (counted) => {
      stores[STORE].getKey(key).onsuccess = (event) => {
        if (event.target.result !== undefined) {
          said.outcome = 'already';
        } else if (counted.target.result >= MOST_RESULTS) {
          said.outcome = 'full';
        } else {
          stores[STORE].add(result, key);
          said.outcome = 'added';
        }
      };
    };
    return said;
  });
  if (outcome.outcome === 'full') throw new Error('the class is full');
  if (outcome.outcome === 'added') {
    tellChanged(STORE);
    askToKeep(refused);
  }
  return outcome.outcome;
}

// Takes back one result by its id (an undo).
export async function removeFromClass(id) {
  await inTransaction([STORE], 'readwrite', (stores) => {
    stores[STORE].delete(id);
  });
  tellChanged(STORE);
}

// Forgets every result of one pupil: those kept under `ids` (the pupil's
// results as the page showed them; pupils.js tells who handed in what).
export async function forgetPupil(ids) {
  await inTransaction([STORE], 'readwrite', (stores) => {
    for (const id of ids) stores[STORE].delete(id);
  });
  tellChanged(STORE);
}

// Forgets the whole class, what was set aside from it too.
export async function forgetClass() {
  await inTransaction([STORE, STORES.aside], 'readwrite', (stores) => {
    stores[STORE].clear();
    clearSetAside(stores, STORE);
  });
  tellChanged(STORE);
}

export function onClassChange(listener) {
  onKeptChange((name) => {
    if (name === STORE) listener();
  });
}
