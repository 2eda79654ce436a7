// The class page: pupils' results, handed in as links (their fragment) or
// QR codes, gathered in the class kept on the teacher's own device
// (class-store.js). A heat map of the facts that needed more tries, the
// pupils, a suggested next drill, an A4 class sheet, a CSV file, and
// forgetting a pupil or the whole class.
//
// A link opened on this page only shows whose result it is and what it
// holds: it joins the class when the teacher says so. A code the teacher
// scans, or a link the teacher pastes, is the teacher's own step and joins
// at once, with a way to take it back. Only links to this very page are
// taken (class-import.js).

import { tableOfSwitch } from './facts.js';
import { element } from './element.js';
import { heatLegend, heatMap } from './heat-map.js';
import { showSuggestion, suggestion } from './handout.js';
import { drillInWords } from './drill-words.js';
import { classCsv } from './class-csv.js';
import { inWeek, weekBefore, weeksOf } from './weeks.js';
import { pupilFigures } from './pupil-figures.js';
import { showPupils } from './pupils-table.js';
import { withPupils } from './pupils.js';
import { keepSiteOffline } from './offline.js';
import { addToClass, classResults, forgetClass as forgetWholeClass, forgetPupil as forgetOnePupil, onClassChange,
  forgetSetAside, removeFromClass } from './class-store.js';
import { resultOfLink } from './class-import.js';
import { resultKey } from './schema.js';
import { setUpCopies } from './copy.js';
import { clearScanned, logScanned } from './scan-log.js';

const $ = (id) => document.getElementById(id);

// ---- The class on this device -------------------------------------------------

let latest = []; // the results as last shown

function notice(text, undo = null) {
  $('class-notice').textContent = text;
  $('undo').hidden = undo === null;
  $('undo').onclick = undo && (async () => {
    $('undo').hidden = true;
    try {
      await undo();
      notice('Det är ångrat.');
    } catch {
      notice('Det gick inte att ångra.');
    }
  });
}

// The browser will not promise to keep the class: a word.
const keptWord = () => {
  $('kept-word').hidden = false;
};

const resultText = (result) => {
  const hard = result.facts.length;
  return `${result.name}, ${dateText(result.at)}, ${drillInWords(result.args)}, ${result.rate} frågor per minut, ` +
    `${hard === 0 ? 'inget' : hard === 1 ? 'en fråga' : `${hard} frågor`} att öva på`;
};

// Keeps a result; tells what came of it only once it is kept (or not).
// `kept` runs as soon as it is kept, before anything is told or drawn.
async function keepResult(result, { undo = false, kept = () => {} } = {}) {
  let outcome;
  try {
    outcome = await addToClass(result, { refused: keptWord });
  } catch {
    notice(`Resultatet från ${result.name} gick inte att spara. Det finns kanske ingen plats kvar.`);
    return false;
  }
  if (outcome === 'already') {
    notice(`Resultatet från ${result.name} finns redan i klassen.`);
    return false;
  }
  kept();
  notice(`${result.name} är med i klassen nu.`, undo ? () => removeFromClass(resultKey(result)).then(show) : null);
  await show();
  return true;
}

// A link, typed, pasted or scanned, by the teacher: added at once.
async function addResult(text, kept) {
  const { result, refused } = resultOfLink(text);
  if (!result) {
    notice(refused);
    return false;
  }
  return keepResult(result, { undo: true, kept });
}

// A link opened on this page: shown, added only when the teacher says so.
// A new one in the address takes the place of the one shown, and the
// button waits a moment, so that what is added is what was read.
let incoming = null;
function offer(result) {
  incoming = result;
  $('incoming-what').textContent = `Vill du lägga till det här resultatet i klassen? ${resultText(result)}.`;
  $('incoming').hidden = false;
  $('incoming-add').disabled = true;
  setTimeout(() => {
    if (incoming === result) $('incoming-add').disabled = false;
  }, 800);
  notice('');
}

function closeOffer() {
  incoming = null;
  $('incoming').hidden = true;
}

// "Ellas", and "Lukas" as it is: a name that ends in s, x or z takes no s.
const genitive = (name) => (/[sxz]$/i.test(name) ? name : `${name}s`);

function forgetPupil({ key, name, latest: { name: typed } }) {
  if (!window.confirm(`Vill du ta bort resultaten från ${name} på den här enheten?`)) return;
  const rows = [...$('pupils').tBodies[0].rows];
  const at = rows.findIndex((row) => row.dataset.pupil === key);
  // Every week's results of this pupil, not only the week shown.
  const ids = latest.filter((result) => result.pupil === key).map((result) => result.id);
  // "Ellas resultat", but "Resultaten från Ella, enhet A" where two are told apart.
  const gone = name === typed ? `${genitive(name)} resultat är borttagna.` : `Resultaten från ${name} är borttagna.`;
  forgetOnePupil(ids).then(() => notice(gone),
    () => notice(`Resultaten från ${name} gick inte att ta bort.`)).then(show).then(() => focusAfterForgetting(at));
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
  forgetWholeClass().then(() => notice('Klassen är borttagen.'), () => notice('Klassen gick inte att ta bort.'))
    .then(show).then(() => $('sheet-title').focus());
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
      counts.get(kind).pupils.add(result.pupil);
    }
    for (const fact of result.facts) {
      if (!counts.has(fact.kind)) counts.set(fact.kind, { pupils: new Set(), facts: new Map() });
      const kind = counts.get(fact.kind);
      kind.pupils.add(result.pupil);
      if (!kind.facts.has(fact.code)) kind.facts.set(fact.code, new Set());
      kind.facts.get(fact.code).add(result.pupil);
    }
  }
  return counts;
}

// The week shown ('alla': every result), as the teacher chose it.
let shownWeek = 'alla';

function chooseWeek(all) {
  const weeks = weeksOf(all);
  if (shownWeek !== 'alla' && !weeks.some((week) => week.key === shownWeek)) shownWeek = 'alla';
  const options = [element('option', { value: 'alla' }, 'Alla veckor'),
    ...weeks.map((week) => element('option', { value: week.key }, week.words[0].toUpperCase() + week.words.slice(1)))];
  $('week').replaceChildren(...options);
  $('week').value = shownWeek;
  const words = weeks.find((week) => week.key === shownWeek)?.words;
  $('week-shown').textContent = words ? `Visar ${words}.` : 'Visar alla veckor.';
}

// The class as kept; what could not be read is set aside, with a word.
async function show() {
  let kept;
  $('class-spoilt-words').textContent = '';
  try {
    kept = await classResults();
  } catch {
    kept = { results: [], spoilt: 0 };
    $('class-spoilt-words').textContent = 'Klassen på den här enheten går inte att läsa just nu.';
    $('class-spoilt').hidden = false;
    $('aside-clear').hidden = true;
  }
  $('aside-clear').hidden = kept.spoilt === 0;
  if (kept.spoilt > 0) {
    $('class-spoilt-words').textContent = `${kept.spoilt === 1 ? 'Ett sparat resultat' : `${kept.spoilt} sparade resultat`} ` +
      'gick inte att läsa och har lagts undan. Resten av klassen syns som vanligt.';
  }
  $('class-spoilt').hidden = kept.spoilt === 0 && $('class-spoilt-words').textContent === '';
  const all = withPupils(kept.results).sort((one, other) => one.who.localeCompare(other.who, 'sv') || one.at - other.at);
  latest = all;
  chooseWeek(all);
  const results = shownWeek === 'alla' ? all : inWeek(all, shownWeek);
  $('sheet-date').textContent = `Utskrivet ${dateText(Date.now())}`;
  $('class-empty').hidden = results.length > 0;
  $('class-content').hidden = results.length === 0;
  const counts = classCounts(results);
  const before = shownWeek === 'alla' ? null : weekBefore(all, shownWeek);
  $('class-grids').replaceChildren(heatLegend(), ...heatMap(counts, before && classCounts(inWeek(all, before.key))));
  showSuggestion($('suggestion'), suggestion(counts));
  showPupils($('pupils'), pupilFigures(results, all), { forget: forgetPupil, neediest: $('neediest') });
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
  const file = new Blob([classCsv(latest)], { type: 'text/csv;charset=utf-8' });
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
    clearScanned($('scanned'));
    scanning = await startScanning($('camera'), (text) => {
      if (text === lastSeen) return; // the same code still in front of the camera
      lastSeen = text;
      const { result } = resultOfLink(text);
      addResult(text).then((added) => {
        if (added && result) logScanned($('scanned'), result.name, () => removeFromClass(resultKey(result)).then(show));
      });
    });
    document.body.dataset.scanner = scanning.detector;
    $('scan-stop').hidden = false;
    notice('Håll en QR-kod framför kameran. Nästa elev kan visa sin kod direkt efter.');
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

// A result in the address is offered to the teacher; the address then
// forgets it.
function fromAddress() {
  if (location.hash.length > 1) {
    const { result, refused } = resultOfLink(location.href);
    history.replaceState(null, '', location.pathname);
    if (result) offer(result);
    else notice(refused);
  }
}

$('scan').addEventListener('click', scan);
$('scan-stop').addEventListener('click', stopScanning);
async function addPasted() {
  notice(''); // a new attempt: what the last one said is no longer news
  const text = $('pasted').value.trim();
  if (text === '') {
    notice('Klistra in elevens länk i fältet först.');
    return;
  }
  // Emptied once the link is kept, before the class is drawn anew, and only
  // if it still holds that link: what the teacher types meanwhile stays.
  await addResult(text, () => {
    if ($('pasted').value.trim() === text) $('pasted').value = '';
  });
}
$('add-pasted').addEventListener('click', addPasted);
$('pasted').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    addPasted();
  }
});
$('pasted').addEventListener('input', () => notice(''));
$('incoming-add').addEventListener('click', () => {
  const result = incoming;
  closeOffer();
  if (result) keepResult(result);
});
$('incoming-skip').addEventListener('click', () => {
  const name = incoming?.name;
  closeOffer();
  if (name) notice(`Resultatet från ${name} lades inte till.`);
});
$('aside-clear').addEventListener('click', () => {
  forgetSetAside().then(() => notice('Det undanlagda är borttaget.'), () => notice('Det undanlagda gick inte att ta bort.'))
    .then(show);
});
$('print').addEventListener('click', () => window.print());
$('csv').addEventListener('click', saveCsv);
$('week').addEventListener('change', () => {
  shownWeek = $('week').value;
  show();
});
$('forget-all').addEventListener('click', forgetClass);
window.addEventListener('hashchange', fromAddress);
// The frame narrower (a turned phone) or the table wider (a longer name).
new ResizeObserver(showScrollHint).observe(document.querySelector('.pupils-frame'));
new ResizeObserver(showScrollHint).observe($('pupils'));
onClassChange(show);
show();
fromAddress();
setUpCopies({ refused: keptWord });
keepSiteOffline();
