// The class page: pupils' results, handed in as links (their fragment) or
// QR codes, gathered in the teacher's classes kept on the teacher's own
// device (class-store.js). One class is open at a time, the one last
// chosen on this device: what comes in goes into it, and everything shown
// is of it. A heat map of the facts that needed more tries, the pupils, a
// suggested next drill, an A4 class sheet, a CSV file, and forgetting a
// pupil or the whole class; making, renaming and removing classes.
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
import { addToClass, classResults, forgetClass as forgetWholeClass, forgetResults, forgetSetAside, makeClass,
  onClassChange, readClasses, rememberClass, rememberedClass, renameClass } from './class-store.js';
import { resultOfLink } from './class-import.js';
import { FIRST_CLASS, MOST_NAME, checkClassName, keptKey } from './schema.js';
import { setUpCopies } from './copy.js';
import { clearScanned, logScanned } from './scan-log.js';

const $ = (id) => document.getElementById(id);

// ---- The class on this device -------------------------------------------------

let latest = []; // the results as last shown
let classes = []; // the classes as last read, each { id, name }
let openClass = rememberedClass(); // the id of the class open in this tab
let firstRead = null; // the classes read for the first time

const openName = () => classes.find((one) => one.id === openClass)?.name ?? '';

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
  // A link taken the moment the page opens goes into the class open once
  // the classes are read, and is told with its name.
  await firstRead;
  const id = openClass;
  const into = openName();
  let outcome;
  try {
    outcome = await addToClass(result, id, { refused: keptWord });
  } catch {
    notice(`Resultatet från ${result.name} gick inte att spara. Det finns kanske ingen plats kvar.`);
    return false;
  }
  if (outcome === 'already') {
    notice(`Resultatet från ${result.name} finns redan i ${into}.`);
    return false;
  }
  if (outcome === 'gone') {
    notice(`${into} finns inte längre på den här enheten, så resultatet från ${result.name} sparades inte. Välj en klass och försök igen.`);
    await show();
    return false;
  }
  kept();
  notice(`${result.name} är med i ${into} nu.`, undo ? () => forgetResults([keptKey(result, id)]).then(show) : null);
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
  askOffered();
  $('incoming').hidden = false;
  $('incoming-add').disabled = true;
  setTimeout(() => {
    if (incoming === result) $('incoming-add').disabled = false;
  }, 800);
  notice('');
}

// The question names the class open now (the teacher may pick another first).
function askOffered() {
  if (incoming) $('incoming-what').textContent = `Vill du lägga till det här resultatet i ${openName()}? ${resultText(incoming)}.`;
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
  forgetResults(ids).then(() => notice(gone),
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

// The open class with its results; the only class stays, emptied.
function forgetClass() {
  const name = openName();
  const only = classes.length === 1;
  if (!window.confirm(only ? `Vill du ta bort alla resultat i ${name} på den här enheten?`
    : `Vill du ta bort ${name} och alla resultat i den på den här enheten?`)) return;
  // A class removed is told as it goes (show(), in every tab).
  forgetWholeClass(openClass).then(async (outcome) => {
    await show();
    if (outcome === 'emptied') classNotice(`Resultaten i ${name} är borttagna.`);
  }, async () => {
    await show();
    classNotice(`${name} gick inte att ta bort.`);
  }).then(() => $('class-open').focus());
}

// ---- The classes -----------------------------------------------------------------

function classNotice(text) {
  $('classes-notice').textContent = text;
}

// Why a class's name cannot be kept, or null when it can.
function nameProblem(text) {
  const name = text.trim();
  if (name === '') return 'Skriv ett namn på klassen först.';
  if ([...name].length > MOST_NAME) return `Namnet får vara högst ${MOST_NAME} tecken.`;
  if (checkClassName(name) === null) return 'Namnet har tecken som inte går att spara. Skriv det med bokstäver och siffror.';
  if (classes.some((one) => one.id !== naming && one.name.toLocaleLowerCase('sv') === name.toLocaleLowerCase('sv'))) {
    return `Det finns redan en klass som heter ${name}.`;
  }
  return null;
}

// The name field, for a new class (`naming` null) or to rename the open one.
let naming = null;
function startNaming(id) {
  naming = id;
  $('class-name-label').textContent = id === null ? 'Namn på den nya klassen:' : `Nytt namn på ${openName()}:`;
  $('class-name').value = id === null ? '' : openName();
  $('class-naming').hidden = false;
  classNotice('');
  $('class-name').focus();
  $('class-name').select();
}

function stopNaming() {
  const back = naming === null ? 'class-new' : 'class-rename';
  $('class-naming').hidden = true;
  $(back).focus();
}

async function saveName() {
  const text = $('class-name').value;
  const problem = nameProblem(text);
  if (problem) {
    classNotice(problem);
    $('class-name').focus();
    return;
  }
  const name = text.trim();
  let said;
  try {
    if (naming === null) {
      const { outcome, id } = await makeClass(name);
      if (outcome === 'made') {
        openClass = id;
        rememberClass(id);
        shownWeek = 'alla';
      }
      said = { made: `${name} är gjord och öppen. Nya resultat hamnar i den.`, taken: `Det finns redan en klass som heter ${name}.`,
        full: 'Det går inte att göra fler klasser på den här enheten.', bad: nameProblem('') }[outcome];
      if (outcome !== 'made') {
        classNotice(said);
        return;
      }
    } else {
      const outcome = await renameClass(naming, name);
      said = { renamed: `Klassen heter ${name} nu.`, taken: `Det finns redan en klass som heter ${name}.`,
        gone: 'Klassen finns inte längre på den här enheten.', bad: nameProblem('') }[outcome];
      if (outcome === 'taken') {
        classNotice(said);
        return;
      }
    }
  } catch {
    classNotice('Det gick inte att spara klassen.');
    return;
  }
  stopNaming();
  // Told once the list and the heading show it.
  await show();
  classNotice(said);
}

function pickClass() {
  openClass = $('class-open').value;
  rememberClass(openClass);
  shownWeek = 'alla';
  $('class-naming').hidden = true;
  classNotice(`${openName()} är öppen. Nya resultat hamnar i den.`);
  notice('');
  clearScanned($('scanned'));
  show();
}

// The list to pick from, by name ("3A" before "3B", "4" before "10").
function showClasses() {
  const sorted = [...classes].sort((one, other) => one.name.localeCompare(other.name, 'sv', { numeric: true }));
  $('class-open').replaceChildren(...sorted.map(({ id, name }) => element('option', { value: id }, name)));
  $('class-open').value = openClass;
  $('sheet-title').textContent = openName();
  $('class-forget').textContent = classes.length === 1 ? 'Ta bort alla resultat' : 'Ta bort klassen';
  askOffered();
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

// The open class as kept; what could not be read is set aside, with a
// word. Drawn once the last call's reading is done: a call overtaken by a
// later one changes nothing (its list of classes may be older than the
// class open now, one just made or picked, which it would take for gone)
// and is done once the later one has drawn.
let drawing = 0;
let lastDrawing = null;
function show() {
  lastDrawing = draw(++drawing);
  return lastDrawing;
}

async function draw(mine) {
  let kept;
  let listAside = false;
  let words = '';
  let gone = '';
  try {
    const read = await readClasses();
    if (mine !== drawing) return lastDrawing;
    const left = classes.find((one) => one.id === openClass);
    classes = read.classes;
    listAside = read.aside;
    if (!classes.some((one) => one.id === openClass)) {
      const remembered = rememberedClass();
      openClass = classes.some((one) => one.id === remembered) ? remembered : classes[0].id;
      // Removed here or in another tab: the teacher is told which class is open now.
      if (left) gone = `${left.name} är borttagen. Nu är ${openName()} öppen.`;
    }
    kept = await classResults(openClass);
  } catch {
    if (mine !== drawing) return lastDrawing;
    kept = { results: [], spoilt: 0 };
    if (classes.length === 0) classes = [{ id: FIRST_CLASS, name: 'Klassen' }];
    words = 'Klassen på den här enheten går inte att läsa just nu.';
  }
  if (mine !== drawing) return lastDrawing;
  showClasses();
  if (gone) classNotice(gone);
  if (listAside) {
    words += 'Listan med klassernas namn gick inte att läsa och har lagts undan. Inga resultat är borttagna, ' +
      'men en klass kan ha fått ett nytt namn. ';
  }
  if (kept.spoilt > 0) {
    words += `${kept.spoilt === 1 ? 'Ett sparat resultat' : `${kept.spoilt} sparade resultat`} ` +
      'gick inte att läsa och har lagts undan. Resten av klassen syns som vanligt.';
  }
  $('class-spoilt-words').textContent = words.trim();
  $('aside-clear').hidden = kept.spoilt === 0 && !listAside;
  $('class-spoilt').hidden = words === '';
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
      const id = openClass;
      addResult(text).then((added) => {
        if (added && result) logScanned($('scanned'), result.name, () => forgetResults([keptKey(result, id)]).then(show));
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
$('class-forget').addEventListener('click', forgetClass);
$('class-open').addEventListener('change', pickClass);
$('class-new').addEventListener('click', () => startNaming(null));
$('class-rename').addEventListener('click', () => startNaming(openClass));
$('class-name-save').addEventListener('click', saveName);
$('class-name-cancel').addEventListener('click', () => {
  stopNaming();
  classNotice('');
});
$('class-name').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    event.preventDefault();
    saveName();
  } else if (event.key === 'Escape') {
    event.preventDefault();
    stopNaming();
    classNotice('');
  }
});
window.addEventListener('hashchange', fromAddress);
// The frame narrower (a turned phone) or the table wider (a longer name):
// told on the next frame, since the hint moves what is observed (inside the
// observer's callback WebKit logs a ResizeObserver loop).
const hintSoon = () => requestAnimationFrame(showScrollHint);
new ResizeObserver(hintSoon).observe(document.querySelector('.pupils-frame'));
new ResizeObserver(hintSoon).observe($('pupils'));
onClassChange(show);
firstRead = show();
fromAddress();
setUpCopies({ refused: keptWord });
keepSiteOffline();
