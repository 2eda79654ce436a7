// "Mina framsteg": every finished drill kept on this device only (in the
// browser's localStorage): its date, tables, answers per minute and the
// facts that needed more tries. A plot of the rate over time for each
// table, its dates and rates as text too, and the facts hard most often
// lately. Nothing of it is sent anywhere; the pupil can clear it.

import { KINDS, factOfCode, kindName } from './facts.js';
import { element } from './element.js';
import { groupsText } from './groups-view.js';
import { keepList, keptList } from './kept.js';

const KEY = 'mulbo.framsteg';
const KEPT = 1000; // drills; the oldest go first
const LATELY = 10; // drills counted for "hard lately"
const SVG = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

const keptDrills = () => keptList(KEY);

// Keeps one drill (parsed by facts.js, with its command line and date).
export function keepDrill({ at, args, drill, facts }) {
  const drills = keptDrills();
  drills.push({
    at, args, rate: drill.rate, ended: drill.ended,
    kinds: [...new Set(drill.tables.map((table) => table.kind))],
    facts: facts.map(({ code, wrongs, listed }) => ({ code, wrongs, listed })),
  });
  try {
    keepList(KEY, drills.slice(-KEPT));
  } catch {
    // storage full or refused: the picture of this drill still shows
  }
}

function clearDrills() {
  localStorage.removeItem(KEY);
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

export function showHistory() {
  const drills = keptDrills();
  const box = $('framsteg-content');
  $('framsteg').hidden = false;
  if (drills.length === 0) {
    box.replaceChildren(element('p', {}, 'Här syns hur det går när du har gjort en övning.'));
    $('framsteg-clear').hidden = true;
    return;
  }
  $('framsteg-clear').hidden = false;
  const parts = [];
  const kinds = KINDS.filter((kind) => drills.some((drill) => drill.kinds.includes(kind)));
  for (const kind of kinds) {
    const points = drills.filter((drill) => drill.kinds.includes(kind)).sort((one, other) => one.at - other.at);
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

export function setUpHistory() {
  if (keptDrills().length > 0) showHistory();
  $('framsteg-clear').addEventListener('click', () => {
    if (!window.confirm('Vill du rensa alla dina framsteg på den här enheten?')) return;
    clearDrills();
    showHistory();
  });
}

export function hideHistory() {
  $('framsteg').hidden = true;
}
