// The lists kept in this browser: the program appends to them, and
// "Sparade listor" shows each by name, exactly as written, to print as the
// worksheet, to download as a text file or to delete.
//
// Each list is one record of an IndexedDB store, in the layout the lists
// have had from the start (a database "/lists", records keyed
// "/lists/NAME" holding the bytes), so lists kept by an earlier version of
// the page are found. A list is appended to in one read-write transaction:
// the browser runs such transactions one at a time across all tabs and
// windows, and one that fails leaves the record as it was. A change that
// has not ended within a few seconds is given up and told as failed.

import { counted } from './testing.js';
import { printList } from './worksheet.js';

const DATABASE = '/lists';
const VERSION = 21;
const STORE = 'FILE_DATA';
const FOLDER = '/lists/';
const FILE_MODE = 0o100666;  // a regular file, as the records have always said
const isFile = (mode) => (mode & 0o170000) === 0o100000;
// How long a change of the lists may take, waiting for other tabs' changes
// included, before it is given up. A change takes milliseconds; but a
// browser can leave the database stuck, and then every later change waits
// for ever (WebKit does when a page is closed while it reads), and the
// pupil would wait with it, with no word.
const WRITE_BOUND_MS = 5000;

// ---- The store ---------------------------------------------------------------

const done = (request) => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});

function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, VERSION);
    request.onupgradeneeded = () => {
      const store = request.result.objectStoreNames.contains(STORE)
        ? request.transaction.objectStore(STORE)
        : request.result.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = () => {
      const database = request.result;
      // A newer version of the page in another tab may need the database.
      database.onversionchange = () => database.close();
      resolve(database);
    };
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the lists are held by an older page'));
  });
}

// The bytes of a list's record, or null for a record of any other shape
// (not a file, or contents that are not bytes): that is no list this page
// wrote, and it is never written over.
const listBytes = (record) =>
  typeof record === 'object' && record !== null && isFile(record.mode) && record.contents instanceof Uint8Array
    ? record.contents
    : null;

// A folder of the lists' first layout, kept under its own name: no list.
const isFolder = (record) =>
  typeof record === 'object' && record !== null && (record.mode & 0o170000) === 0o040000;

function getRecord(database, key) {
  return new Promise((resolve, reject) => {
    const transaction = counted(database.transaction(STORE, 'readonly'));
    const reading = transaction.objectStore(STORE).get(key);
    transaction.oncomplete = () => resolve(reading.result);
    transaction.onabort = () => reject(transaction.error);
  });
}

// Gives `transaction` up (aborts it) once it has not ended within the
// bound, and then calls `givenUp`. A transaction that is already
// committing cannot be aborted: its own outcome then stands.
function bounded(transaction, givenUp) {
  let timer = setTimeout(() => {
    timer = null;
    try {
      transaction.abort();
    } catch {
      return;
    }
    givenUp();
  }, WRITE_BOUND_MS);
  const end = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  transaction.addEventListener('complete', end);
  transaction.addEventListener('abort', end);
}

// The name as a list's key: names resolve in the folder of lists as paths
// do, and any name that ends up outside it, in a folder of its own or
// nowhere is not a list name.
function keyOfName(name) {
  const parts = [];
  for (const part of (name.startsWith('/') ? name : `${FOLDER}${name}`).split('/')) {
    if (part === '..') parts.pop();
    else if (part !== '' && part !== '.') parts.push(part);
  }
  if (name === '' || name.endsWith('/') || parts.length !== 2 || parts[0] !== 'lists') return null;
  return `${FOLDER}${parts[1]}`;
}

// Opens the list NAME for one run: null when the name is no list name, the
// stored lists cannot be reached, or what is stored under the name is no
// list; otherwise `append(bytes)`, which adds the bytes at the end of the
// list, whole or not at all, and tells which, and `close()` for a run that
// has nothing to append.
export async function openList(name) {
  const key = keyOfName(name);
  if (key === null) return null;
  let database;
  try {
    database = await openDatabase();
  } catch {
    return null;
  }
  try {
    const record = await getRecord(database, key);
    if (record !== undefined && listBytes(record) === null) {
      database.close();
      return null;
    }
  } catch {
    database.close();
    return null;
  }
  return {
    append(bytes) {
      return new Promise((resolve) => {
        let transaction;
        try {
          transaction = counted(database.transaction(STORE, 'readwrite'));
          bounded(transaction, () => resolve(false));
          const store = transaction.objectStore(STORE);
          const reading = store.get(key);
          reading.onsuccess = () => {
            // Changed since it was opened, to something that is no list.
            const old = reading.result === undefined ? new Uint8Array(0) : listBytes(reading.result);
            if (old === null) {
              transaction.abort();
              return;
            }
            const contents = new Uint8Array(old.length + bytes.length);
            contents.set(old);
            contents.set(bytes, old.length);
            try {
              store.put({ timestamp: new Date(), mode: FILE_MODE, contents }, key);
            } catch {
              transaction.abort();
            }
          };
        } catch {
          transaction?.abort();
          resolve(false);
          return;
        }
        transaction.oncomplete = () => resolve(true);
        transaction.onabort = () => resolve(false);
      }).finally(() => {
        database.close();
        notifyChanged();
      });
    },
    close() {
      database.close();
    },
  };
}

// Every stored list, by name: [{ name, bytes }], where `bytes` is null for
// a record that holds no list (it can only be deleted).
export async function storedLists() {
  const database = await openDatabase();
  try {
    const transaction = counted(database.transaction(STORE, 'readonly'));
    const store = transaction.objectStore(STORE);
    const [keys, records] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
    return keys
      .map((key, index) => ({ key, record: records[index] }))
      .filter(({ key, record }) => typeof key === 'string' && key.startsWith(FOLDER) &&
              !key.slice(FOLDER.length).includes('/') && !isFolder(record))
      .map(({ key, record }) => ({ name: key.slice(FOLDER.length), bytes: listBytes(record) }))
      .sort((a, b) => a.name.localeCompare(b.name, 'sv'));
  } finally {
    database.close();
  }
}

async function deleteList(name) {
  const database = await openDatabase();
  try {
    const transaction = counted(database.transaction(STORE, 'readwrite'));
    transaction.objectStore(STORE).delete(`${FOLDER}${name}`);
    await new Promise((resolve, reject) => {
      bounded(transaction, () => reject(new Error('the lists did not answer in time')));
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
  // Only a list deleted is drawn anew: a failure's word stays.
  notifyChanged();
}

// Other tabs hear of a change and show the lists anew.
const changes = 'BroadcastChannel' in window ? new BroadcastChannel('mulbo-lists') : null;
let listener = null;
function notifyChanged() {
  changes?.postMessage('changed');
  listener?.();
}
changes?.addEventListener('message', () => listener?.());

// ---- "Sparade listor" --------------------------------------------------------

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();

const fileName = (name) => (/\.txt$/i.test(name) ? name : `${name}.txt`);

function download(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain;charset=utf-8' }));
  link.download = fileName(name);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function button(text, onClick, className) {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = text;
  if (className) element.className = className;
  element.addEventListener('click', onClick);
  return element;
}

function listItem({ name, bytes }, index) {
  const item = document.createElement('li');
  const heading = document.createElement('h3');
  heading.id = `stored-list-${index}`;
  heading.textContent = name;
  let text;
  if (bytes === null) {
    text = document.createElement('p');
    text.className = 'unreadable';
    text.textContent = 'Det som är sparat här är ingen lista. Det går bara att ta bort.';
  } else {
    text = document.createElement('pre');
    text.tabIndex = 0;  // a long list scrolls, also by keyboard
    text.setAttribute('aria-labelledby', heading.id);
    text.textContent = decoder.decode(bytes);
  }
  const buttons = document.createElement('p');
  buttons.className = 'buttons';
  const question = document.createElement('p');
  question.className = 'confirm';
  question.hidden = true;
  question.append(`Vill du ta bort listan ${name}? `,
    button('Ja, ta bort', async () => {
      try {
        await deleteList(name);
        $('stored-lists-title').focus();
      } catch {
        question.textContent = 'Listan gick inte att ta bort.';
      }
    }),
    button('Nej', () => {
      question.hidden = true;
      buttons.hidden = false;
      buttons.lastChild.focus();
    }));
  if (bytes !== null) {
    buttons.append(
      button('Skriv ut', () => printList(bytes, { stored: true }).catch(() => {})),
      button('Ladda ner', () => download(name, bytes)));
  }
  buttons.append(
    button('Ta bort', () => {
      buttons.hidden = true;
      question.hidden = false;
      question.querySelector('button').focus();
    }));
  item.append(heading, text, buttons, question);
  return item;
}

async function showStoredLists() {
  let lists;
  try {
    lists = await storedLists();
  } catch {
    $('stored-lists-none').textContent = 'Listorna i den här webbläsaren går inte att läsa.';
    $('stored-lists-none').hidden = false;
    $('stored-lists-items').replaceChildren();
    return;
  }
  $('stored-lists-none').textContent = 'Inga listor är sparade i den här webbläsaren.';
  $('stored-lists-none').hidden = lists.length > 0;
  $('stored-lists-items').replaceChildren(...lists.map(listItem));
}

// Keeps "Sparade listor" up to date while the page is open.
export function setUpStoredLists() {
  listener = () => showStoredLists();
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') showStoredLists();
  });
  return showStoredLists();
}
