// "Mina framsteg": every finished drill kept on this device only (kept.js):
// its date, tables, answers per minute and the facts that needed more
// tries, filed under the name of who practised (on a shared tablet each
// child has their own), or under no name until one is given. A plot of the
// rate over time for each table, its dates and rates as text too, and the
// facts hard most often lately. Nothing of it is sent anywhere; the pupil
// can clear it, and clearing always works, whatever was stored.

import { KINDS, factOfCode, kindName } from './facts.js';
import { element } from './element.js';
import { groupsText } from './groups-view.js';
import { STORES, askToKeep, clearSetAside, inTransaction, onKeptChange, readChecked, setAside, tellChanged } from './kept.js';
import { MOST_DRILLS, checkDrill, checkName, drillKey } from './schema.js';

const LATELY = 10; // drills counted for "hard lately"
const SVG = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

// Whose progress is shown. A drill is kept under no name (''), and filed
// under the pupil's name once the pupil gives it after that drill: so
// that on a shared tablet no drill goes under the child before.
let pupil = '';
let lastKept = null; // the key of the drill just kept, until the next starts

// The browser will not promise to keep what is stored here: a word.
export const storageRefused = () => {
  $('kept-word').hidden = false;
};
const refused = storageRefused;

// Something else was kept on this device (a stored list).
export const storageKept = () => askToKeep(refused);

// { drills, spoilt, names }: the drills of `who`, oldest first; how many
// records were set aside on this reading; every name known here.
async function keptDrills(who) {
  const [drills, names] = await Promise.all([readChecked(STORES.drills), readChecked(STORES.names)]);
  const aside = await setAside(STORES.drills) + await setAside(STORES.names);
  const known = new Set(names.records.map(({ record }) => record.name));
  for (const { record } of drills.records) if (record.pupil !== '') known.add(record.pupil);
  return {
    drills: drills.records.map(({ record }) => record).filter((drill) => drill.pupil === who).sort((one, other) => one.at - other.at),
    spoilt: aside,
    names: [...known].sort((one, other) => one.localeCompare(other, 'sv')),
  };
}

// Keeps one drill (parsed by facts.js, with its command line and date),
// under no name yet; the oldest beyond the limit go first.
let keeping = Promise.resolve();
export function keepDrill(drill) {
  keeping = keepOneDrill(drill);
  return keeping;
}

async function keepOneDrill({ at, args, drill, facts }) {
  pupil = '';
  lastKept = null;
  const record = checkDrill({
    pupil: '', at, args, rate: drill.rate, ended: drill.ended,
    kinds: [...new Set(drill.tables.map((table) => table.kind))],
    facts: facts.map(({ code, wrongs, listed }) => ({ code, wrongs, listed })),
  });
  if (record === null) return;
  try {
    const kept = await inTransaction([STORES.drills], 'readwrite', (stores) => {
      const store = stores[STORES.drills];
      const placed = putUnder(store, record);
      const range = IDBKeyRange.bound([record.pupil, -Infinity], [record.pupil, Infinity]);
      store.count(range).onsuccess = (event) => {
        let over = event.target.result - MOST_DRILLS;
        if (over <= 0) return;
        store.openCursor(range).onsuccess = (found) => {
          const cursor = found.target.result;
          if (!cursor || over-- <= 0) return;
          cursor.delete();
          cursor.continue();
        };
      };
      return placed;
    });
    lastKept = drillKey(kept.record);
    tellChanged(STORES.drills);
    askToKeep(refused);
  } catch {
    // storage full or refused: the picture of this drill still shows
  }
}

// Puts a drill under its key; a drill of another tab ended in the same
// millisecond has that key already, so this one takes the next moment
// free. Returns { record } as placed, filled in once the put is done.
function putUnder(store, record) {
  const placed = { record };
  const tryAt = (at) => {
    const candidate = { ...record, at };
    store.getKey(drillKey(candidate)).onsuccess = (event) => {
      if (event.target.result !== undefined) {
        tryAt(at + 1);
        return;
      }
      store.add(candidate, drillKey(candidate));
      placed.record = candidate;
    };
  };
  tryAt(record.at);
  return placed;
}

// The name the pupil gives after a drill (the hand-in's name field): the
// drill just kept is filed under it, and the progress shown is theirs.
export async function namePupil(name) {
  const named = checkName(name);
  if (named === null) return;
  await keeping;
  pupil = named;
  const moving = lastKept;
  if (moving !== null && moving[0] === named) return;
  try {
    const moved = await inTransaction([STORES.drills, STORES.names], 'readwrite', (stores) => {
      const outcome = { placed: null };
      // Added once: a name kept here keeps the device's tag with it.
      stores[STORES.names].getKey(named).onsuccess = (event) => {
        if (event.target.result === undefined) stores[STORES.names].add({ name: named }, named);
      };
      if (moving === null) return outcome;
      stores[STORES.drills].get(moving).onsuccess = (event) => {
        const drill = checkDrill(event.target.result);
        if (!drill) return;
        stores[STORES.drills].delete(moving);
        outcome.placed = putUnder(stores[STORES.drills], { ...drill, pupil: named });
      };
      return outcome;
    });
    if (moved.placed) lastKept = drillKey(moved.placed.record);
    tellChanged(STORES.names);
    tellChanged(STORES.drills);
  } catch {
    // kept under the earlier name
  }
}

// The drills of one pupil, and what was set aside.
async function clearDrills(who) {
  await inTransaction([STORES.drills, STORES.aside], 'readwrite', (stores) => {
    stores[STORES.drills].delete(IDBKeyRange.bound([who, -Infinity], [who, Infinity]));
    clearSetAside(stores, STORES.drills);
    clearSetAside(stores, STORES.names);
  });
  tellChanged(STORES.drills);
}

const dateText = (at) => new Date(at).toLocaleDateString('sv-SE', { day: 'numeric', month: 'long', year: 'numeric' });
const shortDate = (at) => new Date(at).toLocaleDateString('sv-SE', { day: 'numeric', month: 'short' });

function svgElement(name, attributes) {
  const made = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  return made;
}

// Answers per minute over time: the points in date order, joined by a line.
function plot(kind, points) {
  const width = 320;
  const height = 170;
  const left = 34;
  const bottom = 24;
  const top = 10;
  const right = 12;
  const highest = Math.max(10, Math.ceil(Math.max(...points.map((point) => point.rate)) / 10) * 10);
  const first = points[0].at;
  const span = points.at(-1).at - first;
  const x = (at) => (span === 0 ? (left + width - right) / 2 : left + ((at - first) / span) * (width - left - right));
  const y = (rate) => top + (1 - rate / highest) * (height - top - bottom);
  const svg = svgElement('svg', { viewBox: `0 0 ${width} ${height}`, class: 'rate-plot', role: 'img',
    'aria-label': `Frågor per minut, ${kindName(kind)}` });
  for (const rate of [0, highest / 2, highest]) {
    svg.append(svgElement('line', { x1: left, x2: width - right, y1: y(rate), y2: y(rate), class: 'rule' }));
    const label = svgElement('text', { x: left - 4, y: y(rate) + 4, 'text-anchor': 'end' });
    label.textContent = String(rate);
    svg.append(label);
  }
  for (const [at, anchor] of [[first, 'start'], [points.at(-1).at, 'end']]) {
    if (anchor === 'end' && span === 0) break;
    const label = svgElement('text', { x: x(at), y: height - 6, 'text-anchor': span === 0 ? 'middle' : anchor });
    label.textContent = shortDate(at);
    svg.append(label);
  }
  svg.append(svgElement('polyline', { points: points.map((point) => `${x(point.at)},${y(point.rate)}`).join(' '), class: 'line' }));
  for (const point of points) {
    svg.append(svgElement('circle', { cx: x(point.at), cy: y(point.rate), r: 4, class: 'point',
      'data-rate': point.rate, 'data-at': point.at }));
  }
  return svg;
}

// The facts that needed more tries in the most of the last drills.
function hardLately(drills) {
  const counted = new Map();
  for (const drill of drills.slice(-LATELY)) {
    for (const fact of drill.facts) counted.set(fact.code, (counted.get(fact.code) ?? 0) + 1);
  }
  return [...counted].sort((one, other) => other[1] - one[1] || one[0] - other[0]).slice(0, 8)
    .map(([code, count]) => ({ code, count, name: factOfCode(code).name }));
}

let shown = false; // whether "Mina framsteg" is asked for on the page
let held = false; // hidden while a drill is under way
let showing = Promise.resolve();

export function showHistory() {
  shown = true;
  held = false;
  $('framsteg').hidden = false;
  showing = showing.then(drawHistory, drawHistory);
  return showing;
}

function whoChoice(names) {
  const choice = $('framsteg-who');
  const options = [element('option', { value: '' }, 'Utan namn'), ...names.map((name) => element('option', { value: name }, name))];
  choice.replaceChildren(...options);
  choice.value = pupil;
  $('framsteg-who-box').hidden = names.length === 0;
}

async function drawHistory() {
  const box = $('framsteg-content');
  let kept;
  try {
    kept = await keptDrills(pupil);
  } catch {
    box.replaceChildren(element('p', {}, 'Dina framsteg går inte att läsa i den här webbläsaren just nu.'));
    $('framsteg-clear').hidden = true;
    return;
  }
  const { drills, spoilt, names } = kept;
  whoChoice(names);
  $('framsteg-spoilt').hidden = spoilt === 0;
  $('framsteg-spoilt').textContent = spoilt === 0 ? '' : 'En del av det som var sparat gick inte att läsa. Det är undanlagt, resten syns här.';
  if (drills.length === 0) {
    box.replaceChildren(element('p', {}, pupil === ''
      ? 'Här syns hur det går när du har gjort en övning. Skriv ditt namn när du lämnar, så sparas den som din.'
      : `Här syns hur det går för ${pupil} när du har gjort en övning.`));
    $('framsteg-clear').hidden = spoilt === 0;
    return;
  }
  $('framsteg-clear').hidden = false;
  const parts = [];
  if (pupil !== '') parts.push(element('p', { class: 'framsteg-pupil' }, `Framstegen för ${pupil}.`));
  const kinds = KINDS.filter((kind) => drills.some((drill) => drill.kinds.includes(kind)));
  for (const kind of kinds) {
    const points = drills.filter((drill) => drill.kinds.includes(kind));
    const list = element('ul', { class: 'rates' });
    for (const point of points) {
      list.append(element('li', {}, `${dateText(point.at)}: ${point.rate} frågor per minut` +
        (point.ended === 'done' ? '' : ' (du slutade tidigt)')));
    }
    parts.push(element('figure', { class: 'rate-figure', 'data-kind': kind },
      element('figcaption', {}, `Frågor per minut: ${kindName(kind)}`), plot(kind, points), list));
  }
  const hard = hardLately(drills);
  if (hard.length > 0) {
    const list = element('ul', { class: 'hard' });
    for (const fact of hard) list.append(element('li', {}, `${fact.name}: svår ${fact.count === 1 ? 'en gång' : `${fact.count} gånger`}`));
    const lately = Math.min(LATELY, drills.length);
    parts.push(element('h3', {}, lately === 1 ? 'Svårast i den senaste övningen' : `Svårast de senaste ${lately} övningarna`), list);
    // Grouped by the way of thinking that helps, over all the hard facts.
    const groups = groupsText(drills.slice(-LATELY).flatMap((drill) => drill.facts.map(({ code }) => ({ code }))));
    if (groups) parts.push(element('p', { class: 'groups', id: 'framsteg-groups' }, `Öva mest på: ${groups}.`));
  } else {
    parts.push(element('p', {}, 'Inga svåra frågor de senaste övningarna.'));
  }
  box.replaceChildren(...parts);
}

export async function setUpHistory() {
  $('framsteg-clear').addEventListener('click', async () => {
    const whose = pupil === '' ? 'alla framsteg utan namn' : `alla framsteg för ${pupil}`;
    if (!window.confirm(`Vill du rensa ${whose} på den här enheten?`)) return;
    try {
      await clearDrills(pupil);
    } catch {
      $('framsteg-content').replaceChildren(element('p', {}, 'Det gick inte att rensa just nu. Försök igen.'));
      return;
    }
    showHistory();
  });
  $('framsteg-who').addEventListener('change', () => {
    pupil = $('framsteg-who').value;
    showHistory();
  });
  onKeptChange((name) => {
    if (shown && !$('framsteg').hidden && (name === STORES.drills || name === STORES.names)) showHistory();
  });
  try {
    const kept = await readChecked(STORES.drills);
    const aside = await setAside(STORES.drills);
    if ((kept.records.length > 0 || aside > 0) && !held) await showHistory();
  } catch {
    // nothing can be read: "Mina framsteg" shows when asked for
  }
}

export function hideHistory() {
  held = true;
  $('framsteg').hidden = true;
  lastKept = null;
}
