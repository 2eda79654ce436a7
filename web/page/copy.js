// "Spara en kopia" and "Läs in en kopia": one file holding everything kept
// on this device (the drills of "Mina framsteg", the names of those who
// practise here, the stored lists and, where the teacher has any, the
// classes with their results), and reading such a file back: every record
// checked as when it is read from storage (schema.js), merged with what is
// here without counting anything twice. Classes are merged by name; the
// results of a file made before there were classes go into the class open
// on this device (the one the class page last showed), and the notice
// names it.

import { COPY_FORMAT, FIRST_CLASS_NAME, MOST_COPY_BYTES, SCHEMA, checkCopy, drillKey } from './schema.js';
import { CLASS_LIST, STORES, askToKeep, inTransaction, readChecked, tellChanged } from './kept.js';
import { keptClasses, mergeClasses, rememberedClass } from './class-store.js';

const $ = (id) => document.getElementById(id);

const base64 = (bytes) => {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(text);
};

// The stored lists, when they can be reached: they are the lists' own
// module's, and a failure there leaves the rest of the copy whole.
async function listsModule() {
  try {
    return await import('./stored-lists.js');
  } catch {
    return null;
  }
}

export async function gatherCopy() {
  const [drills, names] = await Promise.all([STORES.drills, STORES.names].map(readChecked));
  const classes = await keptClasses();
  const lists = await (await listsModule())?.storedLists().catch(() => []) ?? [];
  const copy = {
    format: COPY_FORMAT, version: SCHEMA, saved: Date.now(),
    drills: drills.records.map(({ record }) => record),
    names: names.records.map(({ record }) => record.name),
    lists: lists.filter(({ bytes }) => bytes !== null).map(({ name, bytes }) => ({ name, base64: base64(bytes) })),
  };
  // Only where the teacher has kept a result or named a class.
  if (classes.length > 1 || classes[0].name !== FIRST_CLASS_NAME || classes[0].results.length > 0) copy.classes = classes;
  return copy;
}

const startsWith = (bytes, start) => start.length <= bytes.length && start.every((byte, index) => bytes[index] === byte);

// A list of the copy: kept if none of its name is here; the part that is
// new appended where the list here is the start of it; under a name of
// its own where the two differ.
async function mergeList(lists, here, { name, bytes }) {
  const kept = here.find((list) => list.name === name);
  if (kept?.bytes && startsWith(kept.bytes, bytes)) return false;
  let target = name;
  let rest = bytes;
  if (kept?.bytes && startsWith(bytes, kept.bytes)) {
    rest = bytes.subarray(kept.bytes.length);
  } else if (kept) {
    target = `kopia-${name}`;
    if (here.some((list) => list.name === target)) return false; // read in once already
  }
  const list = await lists.openList(target);
  if (list === null) return false;
  return list.append(rest);
}

// Merges the checked parts of a copy: what was new, per part, `into` the
// names of the classes given results, and `skipped` records that found no
// room. A file without classes goes into class `open`.
export async function mergeCopy(parts, open = rememberedClass()) {
  const added = { drills: 0, results: 0, lists: 0, into: [], skipped: 0 };
  const counted = await inTransaction([STORES.drills, STORES.names, STORES.results, STORES.aside], 'readwrite', (stores) => {
    const count = { drills: 0 };
    const seen = new Set(); // a drill twice in the file is added once (a second add would undo it all)
    const addNew = (store, key, value, part) => {
      if (seen.has(JSON.stringify(key))) return;
      seen.add(JSON.stringify(key));
      stores[store].getKey(key).onsuccess = (event) => {
        if (event.target.result !== undefined) return;
        stores[store].add(value, key);
        count[part]++;
      };
    };
    for (const drill of parts.drills) addNew(STORES.drills, drillKey(drill), drill, 'drills');
    mergeClasses(stores, { open, results: parts.results, classes: parts.classes }, (merged) => {
      count.classes = merged;
    });
    // A name already here keeps its record (and the device's tag with it).
    for (const name of parts.names) {
      stores[STORES.names].getKey(name).onsuccess = (event) => {
        if (event.target.result === undefined) stores[STORES.names].add({ name }, name);
      };
    }
    return count;
  });
  Object.assign(added, { drills: counted.drills, results: counted.classes.added, into: counted.classes.into,
    skipped: counted.classes.skipped });
  if (parts.lists.length > 0) {
    const lists = await listsModule();
    const here = await lists?.storedLists().catch(() => null);
    if (lists && here) {
      for (const list of parts.lists) {
        if (await mergeList(lists, here, list).catch(() => false)) added.lists++;
      }
    }
  }
  tellChanged(STORES.drills);
  tellChanged(STORES.results);
  tellChanged(STORES.names);
  tellChanged(CLASS_LIST);
  return added;
}

function say(text) {
  $('copy-notice').textContent = text;
}

async function saveCopy() {
  let copy;
  try {
    copy = await gatherCopy();
  } catch {
    say('Det gick inte att läsa det som är sparat, så ingen kopia sparades.');
    return;
  }
  const day = new Date().toLocaleDateString('sv-SE');
  const file = new Blob([JSON.stringify(copy)], { type: 'application/json' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file);
  link.download = `mulbo-kopia-${day}.json`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  say(`Kopian sparas som ${link.download}. Lägg den på ett säkert ställe.`);
}

const countWord = (n, one, many) => `${n === 1 ? 'en' : n} ${n === 1 ? one : many}`;
// "3A", "3A och 3B", "3A, 3B och 3C".
const inWords = (names) => (names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} och ${names.at(-1)}`);

async function loadCopy(file, refused) {
  if (file.size > MOST_COPY_BYTES) {
    say('Filen är för stor för att vara en kopia från Mulbo.');
    return;
  }
  let parts = null;
  try {
    parts = checkCopy(JSON.parse(await file.text()));
  } catch {
    parts = null;
  }
  if (parts === null) {
    say('Filen är ingen kopia från Mulbo, så inget lästes in.');
    return;
  }
  let added;
  try {
    added = await mergeCopy(parts);
  } catch {
    say('Kopian gick inte att läsa in. Inget av den sparades.');
    return;
  }
  askToKeep(refused);
  const words = [countWord(added.drills, 'övning', 'övningar'), countWord(added.lists, 'lista', 'listor')];
  const classResults = parts.results.length + parts.classes.reduce((sum, { results }) => sum + results.length, 0);
  if (classResults > 0) words.push(countWord(added.results, 'resultat', 'resultat'));
  let text = `Kopian är inläst: ${words.join(', ')} var nya.`;
  if (added.into.length > 0) text += ` Resultaten finns i ${inWords(added.into)}.`;
  const spoilt = parts.spoilt + added.skipped;
  if (spoilt > 0) text += ` ${countWord(spoilt, 'sak', 'saker')} i filen gick inte att läsa och lästes inte in.`;
  say(text);
}

export function setUpCopies({ refused = () => {} } = {}) {
  if (!$('copy-save')) return;
  $('copy-save').addEventListener('click', saveCopy);
  $('copy-load').addEventListener('click', () => $('copy-file').click());
  $('copy-file').addEventListener('change', () => {
    const [file] = $('copy-file').files;
    $('copy-file').value = '';
    if (file) loadCopy(file, refused);
  });
}
