// The class page: pupils' results, handed in as links (their fragment) or
// QR codes, gathered in the class kept on the teacher's own device (the
// browser's localStorage). A heat map of the facts that needed more tries,
// the pupils, a suggested next drill, an A4 class sheet, a CSV file, and
// forgetting a pupil or the whole class.

import { tableOfSwitch, unpackResult } from './facts.js';
import { element } from './element.js';
import { heatLegend, heatMap } from './heat-map.js';
import { showSuggestion, suggestion } from './handout.js';
import { drillInWords } from './drill-words.js';
import { classCsv } from './class-csv.js';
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
  const rows = [...$('pupils').tBodies[0].rows];
  const at = rows.findIndex((row) => row.dataset.name === name);
  keep(keptResults().filter((result) => result.name !== name));
  notice(`${genitive(name)} resultat är borttagna.`);
  show();
  focusAfterForgetting(at);
}

// After a row has gone: the row now in its place, else the one before it,
// else (the class empty) the heading of the class.
function focusAfterForgetting(at) {
  const buttons = [...$('pupils').tBodies[0].querySelectorAll('button.forget')];
  const next = buttons[Math.min(at, buttons.length - 1)];
  if (next) next.focus();
  else $('sheet-title').focus();
}

function forgetClass() {
  if (!window.confirm('Vill du ta bort hela klassen på den här enheten?')) return;
  localStorage.removeItem(KEY);
  notice('Klassen är borttagen.');
  show();
  $('sheet-title').focus();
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

function show() {
  const results = keptResults().sort((one, other) => one.name.localeCompare(other.name, 'sv') || one.at - other.at);
  $('sheet-date').textContent = `Utskrivet ${dateText(Date.now())}`;
  $('class-empty').hidden = results.length > 0;
  $('class-content').hidden = results.length === 0;
  const counts = classCounts(results);
  $('class-grids').replaceChildren(heatLegend(), ...heatMap(counts));
  showSuggestion($('suggestion'), suggestion(counts));
  const body = $('pupils').tBodies[0];
  body.replaceChildren();
  for (const result of results) {
    const practise = result.facts.map((fact) => `${fact.name} (${fact.wrongs} fel${fact.listed ? ', kvar' : ''})`);
    const forget = element('button', { type: 'button', class: 'forget', 'data-name': result.name }, `Ta bort ${result.name}`);
    forget.addEventListener('click', () => forgetPupil(result.name));
    body.append(element('tr', { 'data-name': result.name },
      element('td', {}, result.name), element('td', {}, dateText(result.at)), element('td', {}, drillInWords(result.args)),
      element('td', {}, String(result.rate)), element('td', {}, practise.length ? practise.join(', ') : 'inget'),
      element('td', { class: 'control' }, forget)));
  }
  showScrollHint();
}

// On a narrow screen the pupils' table scrolls sideways: it says so.
function showScrollHint() {
  const frame = document.querySelector('.pupils-frame');
  const wider = frame.scrollWidth > frame.clientWidth + 1;
  $('pupils-hint').hidden = !wider;
  frame.classList.toggle('scrolls', wider);
}

// ---- The CSV file ---------------------------------------------------------------------

function saveCsv() {
  const file = new Blob([classCsv(keptResults())], { type: 'text/csv;charset=utf-8' });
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
function addPasted() {
  notice(''); // a new attempt: what the last one said is no longer news
  const text = $('pasted').value.trim();
  if (text === '') {
    notice('Klistra in elevens länk i fältet först.');
    return;
  }
  if (addResult(text)) $('pasted').value = '';
}
$('add-pasted').addEventListener('click', addPasted);
$('pasted').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    addPasted();
  }
});
$('pasted').addEventListener('input', () => notice(''));
$('print').addEventListener('click', () => window.print());
$('csv').addEventListener('click', saveCsv);
$('forget-all').addEventListener('click', forgetClass);
window.addEventListener('hashchange', fromAddress);
// The frame narrower (a turned phone) or the table wider (a longer name).
new ResizeObserver(showScrollHint).observe(document.querySelector('.pupils-frame'));
new ResizeObserver(showScrollHint).observe($('pupils'));
show();
fromAddress();
keepSiteOffline();
