// The classroom page around the program: the chooser makes the command
// line, the drill runs it on a terminal emulator with the keyboard or the
// keypad, the printer's list becomes a worksheet, and what the drill tells
// feeds the bar of progress and the reading aloud. The address carries the
// command line: index.html?-a+-m+-l runs "mulbo -a -m -l" at once.
//
// Only what a drill and the chooser need is imported here; what follows a
// drill (results, history, hand-in, stored lists, sharing, the worksheet,
// the offline copy) comes as "the rest of the page": at once when the page
// opens on the chooser, and after the first question when it opens on a
// link, so that a link's drill does not wait for it. The chooser works as
// soon as it is shown.

import { exposed } from './testing.js';
import { argumentsOfSearch, optionsOfSearch, searchOfDrill } from './commandline.js';
import { loadDrill, onDrill, runDrill, stopDrill } from './drill.js';
import { hideKeypad, keypadWanted, showKeysForTold, showKeypad } from './keypad.js';
import { clearField, hideField, showTold } from './question-field.js';
import { justEnded, messageTold, resetEnd, showEnd, showFailure } from './drill-end.js';
import { enterDrillEntry, leaveDrillEntry, onHistoryMove } from './going-back.js';
import { resetProgress, showProgress } from './progress-bar.js';
import { readAloud } from './reading.js';
import { chosenArguments, setUpChooser, showChooser, showNotice, withoutAnswers } from './chooser.js';

const $ = (id) => document.getElementById(id);

// A link for the class starts the drill it names at once: its code is
// fetched before anything else is set up.
const fromAddress = argumentsOfSearch(location.search);
if (fromAddress.length > 0) loadDrill();
// A shared link's "Utan svar" prints the same worksheet here.
if (optionsOfSearch(location.search).withoutAnswers) $('without-answers').checked = true;

// ---- The rest of the page: fetched once, set up once ----------------------

let restLoading = null;
let rest = null; // every export of those modules, once they are set up

// A part that fails to set up (its storage spoilt or refused) leaves the
// others working: the drill, the lists and printing never wait for it.
// The part's setting up, ended whether or not it worked.
function setUpPart(setUp) {
  try {
    return Promise.resolve(setUp()).catch(() => {});
  } catch {
    return Promise.resolve(); // that part stays off
  }
}

function setUpRest(modules) {
  const page = Object.assign({}, ...modules);
  const parts = [
    setUpPart(page.keepSiteOffline),
    setUpPart(page.setUpHistory),
    setUpPart(page.setUpHandIn),
    setUpPart(page.setUpStoredLists),
    setUpPart(() => page.setUpCopies({ refused: page.storageRefused })),
  ];
  Promise.all(parts).then(() => { exposed.partsSetUp = true; });
  // A link's drill is under way: what follows a drill waits for its end.
  if (document.body.classList.contains('drilling')) page.hideHistory();
  rest = page;
  exposed.pageSetUp = true;
  return page;
}

// What could not be fetched is asked for again the next time.
const loadRest = () => (restLoading ??= Promise.all([
  import('./sharing.js'), import('./offline.js'), import('./stored-lists.js'),
  import('./results.js'), import('./history.js'), import('./handin.js'), import('./worksheet.js'),
  import('./copy.js'),
]).then(setUpRest, (error) => {
  restLoading = null;
  throw error;
}));

// Asked for now; if it cannot be fetched now, what needs it asks again.
const loadRestNow = () => loadRest().catch(() => {});

// `use(rest)` now if the rest is here, else once it is (in the order asked).
// If it cannot be fetched, only an asker that waits for the outcome (the
// program opening or printing a list) hears of it; the rest is left undone.
function withRest(use) {
  if (rest) return use(rest);
  const done = loadRest().then(use);
  done.catch(() => {});
  return done;
}

// A list appended is kept: the browser is asked once to keep the storage.
const keptWhenAppended = (list) => ({
  ...list,
  append: async (bytes) => {
    const appended = await list.append(bytes);
    if (appended) withRest((page) => page.storageKept());
    return appended;
  },
});

// ---- Starting, ending and leaving a drill ----------------------------------

let lastArguments = [];
function start(args) {
  lastArguments = args;
  $('chooser').hidden = true;
  $('drill').hidden = false;
  $('stored-lists').hidden = true;
  document.body.classList.add('drilling');
  // The drill starts at the top, wherever the chooser was scrolled to.
  window.scrollTo(0, 0);
  resetEnd();
  clearField();
  resetProgress();
  showKeypad();
  enterDrillEntry(searchOfDrill(args, { withoutAnswers: withoutAnswers() }));
  runDrill(args, {
    printList: (bytes) => withRest((page) => page.printList(bytes, { withoutAnswers: withoutAnswers() })),
    openList: (name) => withRest((page) => page.openList(name)).then((list) => list && keptWhenAppended(list)),
    // A link's drill that cannot start: the rest of the page is set up all
    // the same (the lists, the progress, a newer version to load).
    failed: (text) => {
      showFailure(text);
      loadRestNow();
    },
    keypad: keypadWanted(),
  });
}

function backToChooser() {
  stopDrill();
  resetEnd();
  document.body.classList.remove('drilling');
  showChooser(lastArguments);
  $('stored-lists').hidden = false;
}

// Nothing of an earlier drill is shown before the rest of the page is here.
onDrill('started', () => rest?.hideAfterDrill());
onDrill('told', showTold);
onDrill('told', showKeysForTold);
onDrill('told', messageTold);
onDrill('told', (event) => {
  if (event.kind === 'progress') showProgress(event);
  else if (event.kind === 'end') withRest((page) => page.endTold(event));
  else readAloud(event);
});
onDrill('ended', (code) => {
  hideKeypad();
  if (code === 1 || code === 2) hideField();
  withRest((page) => page.showAfterDrill(lastArguments));
  showEnd(code);
});

$('again').addEventListener('click', (click) => justEnded(click) || start(lastArguments));
$('choose').addEventListener('click', (click) => {
  if (justEnded(click)) return;
  leaveDrillEntry();
  backToChooser();
});
onHistoryMove({ toChooser: backToChooser, toDrill: () => start(argumentsOfSearch(location.search)) });
setUpChooser({ start, changed: () => rest?.hideSharedLink() });
$('share').addEventListener('click', () =>
  withRest((page) => page.shareLink(chosenArguments(), showNotice, { withoutAnswers: withoutAnswers() })));
$('without-answers').addEventListener('change', () => rest?.hideSharedLink());

if (fromAddress.length > 0) {
  start(fromAddress);
  // Once the first screen is drawn and the page is idle.
  let restAsked = false;
  onDrill('screen', () => {
    if (restAsked) return;
    restAsked = true;
    if ('requestIdleCallback' in window) requestIdleCallback(loadRestNow, { timeout: 500 });
    else setTimeout(loadRestNow, 50);
  });
} else {
  loadRestNow();
  // The emulator and the program are fetched while the pupil chooses. Cut
  // short (the page left, the network gone), that is no error here: a
  // drill started says itself when it cannot be fetched.
  const fetchDrill = () => loadDrill().catch(() => {});
  window.addEventListener('load', () => {
    if ('requestIdleCallback' in window) requestIdleCallback(fetchDrill, { timeout: 500 });
    else setTimeout(fetchDrill, 100);
  }, { once: true });
}
