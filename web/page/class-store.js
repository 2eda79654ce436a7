// The teacher's classes on this device: each pupil's result once in each
// class it was handed to, kept in the database of kept.js. The first class
// ("Min klass" until the teacher renames it; every result kept before
// there were classes is in it) is the store "klass"; the others, and the
// list of classes with their names, are kept in "undan" (kept.js says
// why). Each change is one transaction, so that results added in many tabs
// at once are all kept, and a result is said to be in a class only once it
// is. The class page's views read `classResults(id)` and hear of changes
// through `onClassChange()`.

import { CLASS_LIST, STORES, askToKeep, clearSetAside, inTransaction, onKeptChange, readChecked, setAside,
  tellChanged } from './kept.js';
import { FIRST_CLASS, FIRST_CLASS_NAME, MOST_CLASSES, MOST_RESULTS, SCHEMA, checkClassId, checkClassList,
  checkClassName, checkClassResult, checkResult, keptKey, sameClassName, shownResult } from './schema.js';

const RESULTS = STORES.results;
const ASIDE = STORES.aside;
const BOTH = [RESULTS, ASIDE];

// Class `id`'s results: in which store, and (for all but the first) the
// range of their keys there. The results of every class but the first
// have array keys, above every number and string of "undan".
const storeOf = (id) => (id === FIRST_CLASS ? RESULTS : ASIDE);
const rangeOf = (id) => IDBKeyRange.bound([id], [id, []]);
const OTHER_CLASSES = () => IDBKeyRange.lowerBound([]);
const recordOf = (result, id) => (id === FIRST_CLASS ? result : { ...result, klass: id });

const asText = (value) => {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
};

function newId(classes) {
  for (;;) {
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    const id = Array.from(bytes, (byte) => (byte % 36).toString(36)).join('');
    if (!classes.some((one) => one.id === id)) return id;
  }
}

// The classes as the kept list (undefined: none kept, the first class
// alone) and the results have them: a class whose results are kept but
// which the list does not name (the list spoilt, or the first class given
// a result by a tab of the page before classes) is named anew, so that no
// result is out of sight. { classes, spoilt } with `spoilt` true when the
// list could not be read.
export function classesOf(listed, otherIds, firstHasResults) {
  const checked = listed === undefined ? [{ id: FIRST_CLASS, name: FIRST_CLASS_NAME }] : checkClassList(listed);
  const classes = [...(checked ?? [])];
  const free = (base, from) => {
    const taken = (name) => classes.some((one) => sameClassName(one.name, name));
    if (from === null && !taken(base)) return base;
    let number = from ?? 2;
    while (taken(`${base} ${number}`)) number++;
    return `${base} ${number}`;
  };
  if (firstHasResults && !classes.some((one) => one.id === FIRST_CLASS)) {
    classes.unshift({ id: FIRST_CLASS, name: free(FIRST_CLASS_NAME, null) });
  }
  for (const id of otherIds) {
    if (!classes.some((one) => one.id === id)) classes.push({ id, name: free('Klass', classes.length + 1) });
  }
  if (classes.length === 0) classes.push({ id: FIRST_CLASS, name: FIRST_CLASS_NAME });
  return { classes, spoilt: checked === null };
}

// Within a transaction over both stores: `then(classes)` once they are
// read. In a read-write one a spoilt list is set aside there and then.
function readList(stores, then, { setAsideSpoilt = true } = {}) {
  stores[ASIDE].get(CLASS_LIST).onsuccess = (listed) => {
    stores[ASIDE].getAllKeys(OTHER_CLASSES()).onsuccess = (keyed) => {
      stores[RESULTS].count().onsuccess = (counted) => {
        const ids = new Set();
        for (const key of keyed.target.result) {
          if (Array.isArray(key) && checkClassId(key[0]) !== null && key[0] !== FIRST_CLASS) ids.add(key[0]);
        }
        const value = listed.target.result;
        const { classes, spoilt } = classesOf(value, [...ids].sort(), counted.target.result > 0);
        if (spoilt && setAsideSpoilt) {
          stores[ASIDE].add({ from: CLASS_LIST, value: asText(value) });
          stores[ASIDE].delete(CLASS_LIST);
        }
        then(classes, spoilt);
      };
    };
  };
}

const putList = (stores, classes) => stores[ASIDE].put({ v: SCHEMA, classes }, CLASS_LIST);

// { classes, aside }: the classes in the order they were made, each
// { id, name }, and whether a spoilt list is set aside (until cleared).
export async function readClasses() {
  const read = await inTransaction(BOTH, 'readonly', (stores) => {
    const said = { classes: null, spoilt: false };
    readList(stores, (classes, spoilt) => Object.assign(said, { classes, spoilt }), { setAsideSpoilt: false });
    return said;
  });
  if (read.spoilt) {
    await inTransaction(BOTH, 'readwrite', (stores) => readList(stores, () => {})).catch(() => {});
    tellChanged(CLASS_LIST);
  }
  return { classes: read.classes, aside: await setAside(CLASS_LIST) > 0 };
}

// Class `id`'s records that pass their check, as { key, record }, and how
// many were set aside now (a spoilt one carries its class's id, so that
// removing the class removes it too).
async function classRecords(id) {
  if (id === FIRST_CLASS) return readChecked(RESULTS);
  const { keys, values } = await inTransaction([ASIDE], 'readonly', (stores) => {
    const read = { keys: [], values: [] };
    stores[ASIDE].getAllKeys(rangeOf(id)).onsuccess = (event) => { read.keys = event.target.result; };
    stores[ASIDE].getAll(rangeOf(id)).onsuccess = (event) => { read.values = event.target.result; };
    return read;
  });
  const records = [];
  const spoilt = [];
  keys.forEach((key, index) => {
    const record = checkClassResult(values[index], id);
    if (record) records.push({ key, record });
    else spoilt.push(key);
  });
  if (spoilt.length > 0) {
    await inTransaction([ASIDE], 'readwrite', (stores) => {
      for (const key of spoilt) {
        stores[ASIDE].get(key).onsuccess = (event) => {
          const value = event.target.result;
          if (value === undefined || checkClassResult(value, id)) return;
          stores[ASIDE].add({ from: RESULTS, klass: id, value: asText(value) });
          stores[ASIDE].delete(key);
        };
      }
    }).catch(() => {});
  }
  return { records, spoilt: spoilt.length };
}

// { results, spoilt }: every result of class `id` (as shownResult gives
// it, with its `id`, the key it is kept under), and how many spoilt
// results of the classes are set aside (until they or their class are
// removed).
export async function classResults(id) {
  const { records } = await classRecords(id);
  return { results: records.map(({ record }) => shownResult(record, id)), spoilt: await setAside(RESULTS) };
}

// Every class with its results as kept (for a copy file): [{ name, results }].
export async function keptClasses() {
  const { classes } = await readClasses();
  const kept = [];
  for (const { id, name } of classes) {
    const { records } = await classRecords(id);
    kept.push({ name, results: records.map(({ record }) => {
      const result = { ...record };
      delete result.klass; // the class the file holds it under says it
      return result;
    }) });
  }
  return kept;
}

// Removes what was set aside from the classes (results and a spoilt list), and nothing else.
export async function forgetSetAside() {
  await inTransaction([ASIDE], 'readwrite', (stores) => {
    clearSetAside(stores, RESULTS);
    clearSetAside(stores, CLASS_LIST);
  });
  tellChanged(RESULTS);
  tellChanged(CLASS_LIST);
}

// Adds a result (as the hand-in format or a copy file gives it) to class
// `id`: 'added', 'already' when the same result is in that class, or
// 'gone' when the class was removed (in another tab); rejects when it
// could not be kept (nothing changed then).
export async function addToClass(value, id, { refused = () => {} } = {}) {
  const result = checkResult(value);
  if (result === null) throw new Error('not a result');
  const key = keptKey(result, id);
  const store = storeOf(id);
  const outcome = await inTransaction(BOTH, 'readwrite', (stores) => {
    const said = { outcome: null };
    readList(stores, (classes) => {
      if (!classes.some((one) => one.id === id)) {
        said.outcome = 'gone';
        return;
      }
      const counting = id === FIRST_CLASS ? stores[store].count() : stores[store].count(rangeOf(id));
      counting.onsuccess = (counted) => {
        stores[store].getKey(key).onsuccess = (event) => {
          if (event.target.result !== undefined) {
            said.outcome = 'already';
          } else if (counted.target.result >= MOST_RESULTS) {
            said.outcome = 'full';
          } else {
            stores[store].add(recordOf(result, id), key);
            said.outcome = 'added';
          }
        };
      };
    });
    return said;
  });
  if (outcome.outcome === 'full') throw new Error('the class is full');
  if (outcome.outcome === 'added') {
    tellChanged(RESULTS);
    askToKeep(refused);
  }
  return outcome.outcome;
}

// Takes results away by the keys they are kept under (`id` of classResults):
// one, as an undo, or all of one pupil's.
export async function forgetResults(keys) {
  await inTransaction(BOTH, 'readwrite', (stores) => {
    for (const key of keys) stores[Array.isArray(key) ? ASIDE : RESULTS].delete(key);
  });
  tellChanged(RESULTS);
}

// A new class of that name: { outcome, id } with outcome 'made', 'taken'
// (a class of that name is here), 'full' or 'bad' (not a name).
export async function makeClass(name) {
  const named = checkClassName(name);
  if (named === null) return { outcome: 'bad' };
  const made = await inTransaction(BOTH, 'readwrite', (stores) => {
    const said = { outcome: null, id: null };
    readList(stores, (classes) => {
      if (classes.some((one) => sameClassName(one.name, named))) {
        said.outcome = 'taken';
      } else if (classes.length >= MOST_CLASSES) {
        said.outcome = 'full';
      } else {
        said.id = newId(classes);
        said.outcome = 'made';
        putList(stores, [...classes, { id: said.id, name: named }]);
      }
    });
    return said;
  });
  if (made.outcome === 'made') tellChanged(CLASS_LIST);
  return made;
}

// Class `id` renamed: 'renamed', 'taken' (another class has that name),
// 'gone' (it was removed) or 'bad' (not a name).
export async function renameClass(id, name) {
  const named = checkClassName(name);
  if (named === null) return 'bad';
  const { outcome } = await inTransaction(BOTH, 'readwrite', (stores) => {
    const said = { outcome: null };
    readList(stores, (classes) => {
      if (!classes.some((one) => one.id === id)) {
        said.outcome = 'gone';
      } else if (classes.some((one) => one.id !== id && sameClassName(one.name, named))) {
        said.outcome = 'taken';
      } else {
        said.outcome = 'renamed';
        putList(stores, classes.map((one) => (one.id === id ? { id, name: named } : one)));
      }
    });
    return said;
  });
  if (outcome === 'renamed') tellChanged(CLASS_LIST);
  return outcome;
}

// Removes class `id` with its results (what was set aside from it too):
// 'removed', or 'emptied' where it was the only class (it stays, without
// results, so that there is always a class to add to).
export async function forgetClass(id) {
  const { outcome } = await inTransaction(BOTH, 'readwrite', (stores) => {
    const said = { outcome: null };
    if (id === FIRST_CLASS) stores[RESULTS].clear();
    else stores[ASIDE].delete(rangeOf(id));
    clearSetAside(stores, RESULTS, (value) => (value.klass ?? FIRST_CLASS) === id);
    readList(stores, (classes) => {
      const rest = classes.filter((one) => one.id !== id);
      said.outcome = rest.length === 0 ? 'emptied' : 'removed';
      if (rest.length > 0) putList(stores, rest);
    });
    return said;
  });
  tellChanged(RESULTS);
  tellChanged(CLASS_LIST);
  return outcome;
}

// Within a copy's one transaction (over both stores and others): the
// results of a file without classes put in class `open` (the first where
// it is gone), those of each class of the file in the class of that name
// here, made where there is none. `done({ added, into, skipped })`: how
// many results were new, the names of the classes given results, and how
// many of the file's records found no room (classes past MOST_CLASSES).
export function mergeClasses(stores, { open, results, classes: incoming }, done) {
  readList(stores, (here) => {
    const classes = [...here];
    const targets = [];
    let skipped = 0;
    if (results.length > 0) {
      const into = classes.find((one) => one.id === open) ?? classes[0];
      targets.push([into, results]);
    }
    let made = false;
    for (const { name, results: theirs } of incoming) {
      let into = classes.find((one) => sameClassName(one.name, name));
      if (!into) {
        if (classes.length >= MOST_CLASSES) {
          skipped += 1 + theirs.length;
          continue;
        }
        into = { id: newId(classes), name };
        classes.push(into);
        made = true;
      }
      targets.push([into, theirs]);
    }
    if (made) putList(stores, classes);
    const count = { added: 0, into: [], skipped };
    const seen = new Set(); // one result twice in the file (two classes of one name) is added once
    for (const [into, theirs] of targets) {
      if (theirs.length > 0 && !count.into.includes(into.name)) count.into.push(into.name);
      const store = stores[storeOf(into.id)];
      for (const result of theirs) {
        const key = keptKey(result, into.id);
        if (seen.has(JSON.stringify(key))) continue;
        seen.add(JSON.stringify(key));
        store.getKey(key).onsuccess = (event) => {
          if (event.target.result !== undefined) return;
          store.add(recordOf(result, into.id), key);
          count.added++;
        };
      }
    }
    done(count);
  });
}

// ---- The class open on this device ---------------------------------------------------
// Remembered per device (not per tab): the class the teacher last chose.

const OPEN = 'mulbo.open-class';
export function rememberedClass() {
  try {
    return checkClassId(localStorage.getItem(OPEN)) ?? FIRST_CLASS;
  } catch {
    return FIRST_CLASS;
  }
}
export function rememberClass(id) {
  try {
    localStorage.setItem(OPEN, id);
  } catch {
    // then the first class is opened next time
  }
}

export function onClassChange(listener) {
  onKeptChange((name) => {
    if (name === RESULTS || name === CLASS_LIST) listener();
  });
}
