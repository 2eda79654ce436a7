// The class page: pupils' results, handed in as links (their fragment) or
// QR codes, gathered in the class kept on the teacher's own device (the
// browser's localStorage). A heat map of the facts that needed more tries,
// the pupils, a suggested next drill, an A4 class sheet, a CSV file, and
// forgetting a pupil or the whole class.

import { KINDS, factName, factOfCode, gridOf, kindName, kindSwitch, tableOfSwitch, unpackResult } from './facts.js';
import { element } from './element.js';
import { keepList, keptList } from './kept.js';
import { keepSiteOffline } from './offline.js';

const KEY = 'mulbo.klass';
const $ = (id) => document.getElementById(id);

// ---- The class on this device -------------------------------------------------

const keptResults = () => keptList(KEY);

const keep = (results) => keepList(KEY, results);

function notice(text) {
  $('class-notice').textContent = text;
}

// A link, a fragment or a code's text: the result joins the class once.
function addResult(text) {
  const at = text.indexOf('#');
  const result = unpackResult(at >= 0 ? text.slice(at + 1) : text);
  if (result === null) {
    notice('Det där är inget resultat från Mulbo.');
    return false;
  }
  const results = keptResults();
  if (results.some((kept) => kept.id === result.id)) {
    notice(`Resultatet från ${result.name} finns redan i klassen.`);
    return false;
  }
  results.push(result);
  try {
    keep(results);
  } catch {
    notice('Det finns ingen plats kvar att spara resultatet.');
    return false;
  }
  notice(`${result.name} är med i klassen nu.`);
  show();
  return true;
}

// "Ellas", and "Lukas" as it is: a name that ends in s, x or z takes no s.
const genitive = (name) => (/[sxz]$/i.test(name) ? name : `${name}s`);

function forgetPupil(name) {
  if (!window.confirm(`Vill du ta bort resultaten från ${name} på den här enheten?`)) return;
  keep(keptResults().filter((result) => result.name !== name));
  notice(`${genitive(name)} resultat är borttagna.`);
  show();
}

function forgetClass() {
  if (!window.confirm('Vill du ta bort hela klassen på den här enheten?')) return;
  localStorage.removeItem(KEY);
  notice('Klassen är borttagen.');
  show();
}

// ---- What the class shows -------------------------------------------------------

// The kinds of table a command line drills, as the catalogue names them.
function kindsOf(commandLine) {
  const kinds = [];
  for (const word of commandLine.split(' ')) {
    const kind = tableOfSwitch(word)?.kind;
    if (kind && !kinds.includes(kind)) kinds.push(kind);
  }
  return kinds;
}

const dateText = (at) => new Date(at).toLocaleString('sv-SE', { dateStyle: 'short', timeStyle: 'short' });
const pupilsWord = (n) => `${n} ${n === 1 ? 'elev' : 'elever'}`;

// For each kind drilled: who drilled it, and per fact the pupils who
// needed more tries.
function classCounts(results) {
  const counts = new Map();
  for (const result of results) {
    for (const kind of kindsOf(result.args)) {
      if (!counts.has(kind)) counts.set(kind, { pupils: new Set(), facts: new Map() });
      counts.get(kind).pupils.add(result.name);
    }
    for (const fact of result.facts) {
      if (!counts.has(fact.kind)) counts.set(fact.kind, { pupils: new Set(), facts: new Map() });
      const kind = counts.get(fact.kind);
      kind.pupils.add(result.name);
      if (!kind.facts.has(fact.code)) kind.facts.set(fact.code, new Set());
      kind.facts.get(fact.code).add(result.name);
    }
  }
  return counts;
}

function heatGrid(kind, { pupils, facts }) {
  const { rows, columns, rowTitle, columnTitle } = gridOf(kind);
  const grid = element('table', { class: 'heat-grid', 'data-kind': kind });
  grid.append(element('caption', {}, `${kindName(kind)} (${pupilsWord(pupils.size)}): rader ${rowTitle}, kolumner ${columnTitle}`));
  const head = element('tr', {}, element('th', { scope: 'col' }, ''));
  for (const column of columns) head.append(element('th', { scope: 'col' }, String(column)));
  grid.append(element('thead', {}, head));
  const body = element('tbody');
  const code0 = KINDS.indexOf(kind) * 100;
  for (const row of rows) {
    const line = element('tr', {}, element('th', { scope: 'row' }, String(row)));
    for (const column of columns) {
      const count = facts.get(code0 + row * 10 + column)?.size ?? 0;
      const level = count === 0 ? 0 : Math.min(5, Math.ceil((count / pupils.size) * 5));
      const name = factName(kind, row, column);
      line.append(element('td', {
        class: `heat heat-${level}`, 'data-fact': name, 'data-count': count,
        title: `${name}: ${pupilsWord(count)}`,
        'aria-label': `${name}: ${count} av ${pupils.size} behövde flera försök`,
      }, count === 0 ? '' : String(count)));
    }
    body.append(line);
  }
  grid.append(body);
  return grid;
}

// The kind where the class needed the most tries, and its hardest facts.
function suggestion(counts) {
  let best = null;
  for (const [kind, { facts }] of counts) {
    let total = 0;
    for (const pupils of facts.values()) total += pupils.size;
    if (total > 0 && (best === null || total > best.total)) best = { kind, total, facts };
  }
  if (best === null) return null;
  const hardest = [...best.facts].sort((one, other) => other[1].size - one[1].size || one[0] - other[0]).slice(0, 5)
    .map(([code, pupils]) => `${factOfCode(code).name} (${pupilsWord(pupils.size)})`);
  return { kind: best.kind, command: `mulbo ${kindSwitch(best.kind)}`, hardest };
}

function show() {
  const results = keptResults().sort((one, other) => one.name.localeCompare(other.name, 'sv') || one.at - other.at);
  $('sheet-date').textContent = `Utskrivet ${dateText(Date.now())}`;
  $('class-empty').hidden = results.length > 0;
  $('class-content').hidden = results.length === 0;
  const counts = classCounts(results);
  $('class-grids').replaceChildren(...KINDS.filter((kind) => counts.has(kind)).map((kind) => heatGrid(kind, counts.get(kind))));
  const suggested = suggestion(counts);
  if (suggested) {
    const link = element('a', { href: `index.html?${kindSwitch(suggested.kind)}` }, suggested.command);
    $('suggestion').replaceChildren(`Förslag till nästa övning för klassen: ${kindName(suggested.kind)}, `, link,
      `. Svårast: ${suggested.hardest.join(', ')}.`);
  } else {
    $('suggestion').textContent = 'Ingen i klassen behövde flera försök. Förslag: prova ett nytt räknesätt.';
  }
  const body = $('pupils').tBodies[0];
  body.replaceChildren();
  for (const result of results) {
    const practise = result.facts.map((fact) => `${fact.name} (${fact.wrongs} fel${fact.listed ? ', kvar' : ''})`);
    const forget = element('button', { type: 'button', class: 'forget', 'data-name': result.name }, `Ta bort ${result.name}`);
    forget.addEventListener('click', () => forgetPupil(result.name));
    body.append(element('tr', { 'data-name': result.name },
      element('td', {}, result.name), element('td', {}, dateText(result.at)), element('td', {}, `mulbo ${result.args}`),
      element('td', {}, String(result.rate)), element('td', {}, practise.length ? practise.join(', ') : 'inget'),
      element('td', { class: 'control' }, forget)));
  }
}

// ---- The CSV file: one row per pupil and fact, UTF-8 -------------------------------

// A field a spreadsheet would take for a formula ("=", "+", "-", "@") is
// written as text, with an apostrophe first: a name is the pupil's own input.
const csvField = (value) => {
  let text = String(value);
  if (typeof value === 'string' && /^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\n\r;]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
};

function classCsv(results = keptResults()) {
  const rows = [['namn', 'datum', 'övning', 'frågor per minut', 'fråga', 'fel', 'kvar på övningslistan']];
  for (const result of results) {
    const common = [result.name, dateText(result.at), `mulbo ${result.args}`, result.rate];
    if (result.facts.length === 0) rows.push([...common, '', '', '']);
    for (const fact of result.facts) rows.push([...common, fact.name, fact.wrongs, fact.listed ? 'ja' : 'nej']);
  }
  return `${rows.map((row) => row.map(csvField).join(',')).join('\r\n')}\r\n`;
}

function saveCsv() {
  // A byte-order mark, so that spreadsheets read the letters å, ä and ö.
  const file = new Blob(['\ufeff', classCsv()], { type: 'text/csv;charset=utf-8' });
  const link = element('a', { href: URL.createObjectURL(file), download: 'klassen.csv' });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// ---- The camera ----------------------------------------------------------------------

let scanning = null;
let lastSeen = '';
async function scan() {
  $('scan').disabled = true;
  notice('Kameran startar …');
  try {
    const { startScanning } = await import('./scanner.js');
    $('camera').hidden = false;
    scanning = await startScanning($('camera'), (text) => {
      if (text === lastSeen) return; // the same code still in front of the camera
      lastSeen = text;
      addResult(text);
    });
    document.body.dataset.scanner = scanning.detector;
    $('scan-stop').hidden = false;
    notice('Håll en QR-kod framför kameran.');
  } catch {
    $('camera').hidden = true;
    $('scan').disabled = false;
    notice('Kameran gick inte att starta. Öppna elevens länk i stället.');
  }
}

function stopScanning() {
  scanning?.stop();
  scanning = null;
  lastSeen = '';
  $('camera').hidden = true;
  $('scan-stop').hidden = true;
  $('scan').disabled = false;
  notice('');
}

// ---- The page ----------------------------------------------------------------------

// A result in the address joins the class; the address then forgets it.
function fromAddress() {
  if (location.hash.length > 1) {
    addResult(location.hash.slice(1));
    history.replaceState(null, '', location.pathname);
  }
}

$('scan').addEventListener('click', scan);
$('scan-stop').addEventListener('click', stopScanning);
$('add-pasted').addEventListener('click', () => {
  if (addResult($('pasted').value.trim())) $('pasted').value = '';
});
$('print').addEventListener('click', () => window.print());
$('csv').addEventListener('click', saveCsv);
$('forget-all').addEventListener('click', forgetClass);
window.addEventListener('hashchange', fromAddress);
show();
fromAddress();
keepSiteOffline();
