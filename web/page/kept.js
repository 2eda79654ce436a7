// What the pages keep on this device, in one IndexedDB database "mulbo":
// the drills of "Mina framsteg" (store "framsteg", keyed [pupil, at]), the
// names of those who practise here ("namn", keyed by the name), the
// teacher's first class ("klass", keyed by the result's own key) and, in
// "undan", what was set aside as spoilt (keyed by numbers), the list of the
// teacher's classes (key "klasser") and the results of every class but the
// first (keyed [class id, the result's own key]). Those are kept in "undan"
// because a tab of the page before classes may still be open: it reads
// every record of "klass" as its one class (and would set aside, or clear
// with "Ta bort hela klassen", anything else kept there), while of "undan"
// it only ever counts and clears the records set aside from its stores.
// Each change is one read-write transaction: the
// browser runs those one at a time across all tabs and windows, and one
// that fails leaves everything as it was, so that a change is reported
// only once it is kept.
//
// Earlier versions of the page kept the same in localStorage ("mulbo.framsteg",
// "mulbo.klass", "mulbo.namn"); that is moved over when the database is
// first opened, and the old value removed only once the move is kept (a
// move cut short is made again, and the keys keep it from counting twice).
//
// Every record read is checked (schema.js); one that fails is moved to
// "undan" and counted, so that the rest still works and clearing still
// clears it.

import { counted } from './testing.js';
import { checkOf } from './handin-format.js';
import { checkDrill, checkName, checkNameRecord, checkResult, drillKey, resultKey } from './schema.js';

const DATABASE = 'mulbo';
const VERSION = 1;
export const STORES = { drills: 'framsteg', names: 'namn', results: 'klass', aside: 'undan' };
// In "undan": the list of classes, and where it is said to be set aside from.
export const CLASS_LIST = 'klasser';
const LEGACY = { drills: 'mulbo.framsteg', results: 'mulbo.klass', name: 'mulbo.namn' };

const CHECKS = {
  [STORES.drills]: checkDrill,
  [STORES.names]: checkNameRecord,
  [STORES.results]: checkResult,
};

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

function openRaw() {
  return new Promise((resolve, reject) => {
    if (typeof indexedDB === 'undefined') {
      reject(new Error('no IndexedDB'));
      return;
    }
    const request = indexedDB.open(DATABASE, VERSION);
    request.onupgradeneeded = () => {
      const database = request.result;
      for (const name of [STORES.drills, STORES.names, STORES.results]) {
        if (!database.objectStoreNames.contains(name)) database.createObjectStore(name);
      }
      if (!database.objectStoreNames.contains(STORES.aside)) database.createObjectStore(STORES.aside, { autoIncrement: true });
    };
    request.onsuccess = () => {
      const database = request.result;
      // Deleted or upgraded from another page: opened anew when next used.
      database.onversionchange = () => {
        database.close();
        opening = null;
      };
      resolve(database);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the database is held by an older page'));
  });
}

// `work(stores, transaction)` in one transaction over `names`; resolves
// with what `work` returned once the transaction is complete, rejects when
// it is aborted (nothing of it kept).
export async function inTransaction(names, mode, work) {
  const database = await opened();
  return new Promise((resolve, reject) => {
    let result;
    let transaction;
    try {
      transaction = counted(database.transaction(names, mode));
      const stores = Object.fromEntries(names.map((name) => [name, transaction.objectStore(name)]));
      result = work(stores, transaction);
    } catch (error) {
      try {
        transaction?.abort();
      } catch {
        // already ended
      }
      reject(error);
      return;
    }
    transaction.oncomplete = () => Promise.resolve(result).then(resolve, reject);
    transaction.onabort = () => reject(transaction.error ?? new Error('aborted'));
  });
}

// ---- Moving over what localStorage held --------------------------------------------

function legacyValue(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function moveLegacy(database) {
  const drillsText = legacyValue(LEGACY.drills);
  const resultsText = legacyValue(LEGACY.results);
  const nameText = legacyValue(LEGACY.name);
  if (drillsText === null && resultsText === null && nameText === null) return Promise.resolve();
  const parsed = (text) => {
    if (text === null) return [];
    try {
      const value = JSON.parse(text);
      return Array.isArray(value) ? value : [value];
    } catch {
      return [text];
    }
  };
  return new Promise((resolve) => {
    const transaction = counted(database.transaction(Object.values(STORES), 'readwrite'));
    // What is set aside is keyed by where it stood and what it was, so that
    // a move made again (by a tab that read the same values, or after a
    // move cut short) sets it aside once. The key is a number, as all that
    // is set aside, and below 0, where the store's own numbering never
    // comes (nor is moved on by it).
    const aside = (from, position, value) => {
      const text = JSON.stringify(value) ?? String(value);
      const key = -1 - (position * 2 ** 21 + parseInt(checkOf(`${from}\n${text}`), 36) % 2 ** 21);
      transaction.objectStore(STORES.aside).put({ from, value: text }, key);
    };
    for (const [position, value] of parsed(drillsText).entries()) {
      const drill = checkDrill(value);
      if (drill) transaction.objectStore(STORES.drills).put(drill, drillKey(drill));
      else aside(STORES.drills, position, value);
    }
    for (const [position, value] of parsed(resultsText).entries()) {
      const result = checkResult(value);
      if (result) transaction.objectStore(STORES.results).put(result, resultKey(result));
      else aside(STORES.results, position, value);
    }
    const name = nameText === null ? null : checkName(nameText);
    if (name) transaction.objectStore(STORES.names).put({ name }, name);
    transaction.oncomplete = () => {
      // Removed only if no page of the earlier version has written since.
      for (const [key, text] of [[LEGACY.drills, drillsText], [LEGACY.results, resultsText], [LEGACY.name, nameText]]) {
        if (text !== null && legacyValue(key) === text) {
          try {
            localStorage.removeItem(key);
          } catch {
            // moved again next time; the keys keep it once
          }
        }
      }
      resolve();
    };
    transaction.onabort = () => resolve(); // left in localStorage, for the next time
  });
}

let opening = null;
function opened() {
  opening ??= openRaw().then(async (database) => {
    await moveLegacy(database);
    return database;
  }, (error) => {
    opening = null;
    throw error;
  });
  return opening;
}

// ---- Reading, checked --------------------------------------------------------------

// Every record of a store that passes its check, as { key, record }, and
// how many were set aside now.
export async function readChecked(name) {
  const check = CHECKS[name];
  const { keys, values } = await inTransaction([name], 'readonly', (stores) => {
    const read = { keys: null, values: null };
    stores[name].getAllKeys().onsuccess = (event) => { read.keys = event.target.result; };
    stores[name].getAll().onsuccess = (event) => { read.values = event.target.result; };
    return read;
  });
  const good = [];
  const spoilt = [];
  keys.forEach((key, index) => {
    const record = check(values[index]);
    if (record) good.push({ key, record });
    else spoilt.push(key);
  });
  if (spoilt.length > 0) {
    await inTransaction([name, STORES.aside], 'readwrite', (stores) => {
      for (const key of spoilt) {
        stores[name].get(key).onsuccess = (event) => {
          const value = event.target.result;
          if (value === undefined || check(value)) return;
          let text;
          try {
            text = JSON.stringify(value) ?? String(value);
          } catch {
            text = String(value);
          }
          stores[STORES.aside].add({ from: name, value: text });
          stores[name].delete(key);
        };
      }
    }).catch(() => {});
  }
  return { records: good, spoilt: spoilt.length };
}

// How many records of a store are set aside.
export async function setAside(name) {
  const values = await inTransaction([STORES.aside], 'readonly', (stores) => {
    const read = { all: [] };
    stores[STORES.aside].getAll(IDBKeyRange.upperBound(Infinity)).onsuccess = (event) => { read.all = event.target.result; };
    return read;
  });
  return values.all.filter((value) => value?.from === name).length;
}

// Clears what is set aside from a store (those of it that `only` takes):
// always possible, whatever it holds.
// (What is set aside is kept under numbers: the classes kept beside it are not.)
export function clearSetAside(stores, name, only = () => true) {
  stores[STORES.aside].openCursor(IDBKeyRange.upperBound(Infinity)).onsuccess = (event) => {
    const cursor = event.target.result;
    if (!cursor) return;
    if ((cursor.value?.from === name && only(cursor.value)) || typeof cursor.value !== 'object' || cursor.value === null) {
      cursor.delete();
    }
    cursor.continue();
  };
}

// ---- Other tabs hear of a change ---------------------------------------------------

const changes = typeof BroadcastChannel === 'function' ? new BroadcastChannel('mulbo-kept') : null;
const listeners = [];
export function onKeptChange(listener) {
  listeners.push(listener);
}
export function tellChanged(name) {
  changes?.postMessage(name);
  for (const listener of listeners) listener(name);
}
changes?.addEventListener('message', (event) => {
  for (const listener of listeners) listener(event.data);
});

// ---- Storage that lasts ------------------------------------------------------------

// Once something is kept, the browser is asked once to keep the site's
// storage; `refused` hears if it will not (it may then delete it after
// some time without a visit). Where the browser cannot be asked, nothing
// is said.
let asked = null;
export function askToKeep(refused) {
  asked ??= (async () => {
    const storage = navigator.storage;
    if (!storage?.persist) return true;
    if (await storage.persisted?.()) return true;
    return storage.persist();
  })().catch(() => true);
  asked.then((kept) => {
    if (!kept) refused();
  });
}
