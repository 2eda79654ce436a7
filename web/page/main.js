// The classroom page around the program: the chooser makes the command
// line, the drill runs it on a terminal emulator with the keyboard or the
// keypad, the printer's list becomes a worksheet, and what the drill tells
// feeds the bar of progress and the reading aloud. The address carries the
// command line: index.html?-a+-m+-l runs "mulbo -a -m -l" at once.

import './testing.js';
import { argumentsOfSearch, searchOf } from './commandline.js';
import { loadDrill, onDrill, runDrill, stopDrill } from './drill.js';
import { hideKeypad, keypadWanted, showAnswerKeys, showKeypad } from './keypad.js';
import { clearField, hideField, showTold } from './question-field.js';
import { justEnded, resetEnd, showEnd, showFailure } from './drill-end.js';
import { enterDrillEntry, leaveDrillEntry, onHistoryMove } from './going-back.js';
import { printList } from './worksheet.js';
import { resetProgress, showProgress } from './progress-bar.js';
import { readAloud } from './reading.js';
import { chosenArguments, setUpChooser, showChooser, showNotice, withoutAnswers } from './chooser.js';
import { hideSharedLink, shareLink } from './sharing.js';
import { keepSiteOffline } from './offline.js';
import { openList, setUpStoredLists } from './stored-lists.js';
import { hideAfterDrill, recordsTold, showAfterDrill } from './results.js';
import { setUpHistory } from './history.js';
import { setUpHandIn } from './handin.js';

const $ = (id) => document.getElementById(id);

// A link for the class starts the drill it names at once: its code is
// fetched before anything else is set up.
const fromAddress = argumentsOfSearch(location.search);
if (fromAddress.length > 0) loadDrill();

let lastArguments = [];
function start(args) {
  lastArguments = args;
  $('chooser').hidden = true;
  $('drill').hidden = false;
  $('stored-lists').hidden = true;
  document.body.classList.add('drilling');
  resetEnd();
  clearField();
  resetProgress();
  showKeypad();
  enterDrillEntry(searchOf(args));
  runDrill(args, {
    printList: (bytes) => printList(bytes, { withoutAnswers: withoutAnswers() }),
    openList,
    failed: showFailure,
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

onDrill('screen', showAnswerKeys);
onDrill('started', hideAfterDrill);
onDrill('told', showTold);
onDrill('told', (kind, text) => {
  if (kind === 'progress') showProgress(text);
  else if (kind === 'records') recordsTold(text);
  else readAloud(kind, text);
});
onDrill('ended', (code) => {
  hideKeypad();
  if (code === 1 || code === 2) hideField();
  showAfterDrill(lastArguments);
  showEnd(code);
});

$('again').addEventListener('click', (click) => justEnded(click) || start(lastArguments));
$('choose').addEventListener('click', (click) => {
  if (justEnded(click)) return;
  leaveDrillEntry();
  backToChooser();
});
onHistoryMove({ toChooser: backToChooser, toDrill: () => start(argumentsOfSearch(location.search)) });
setUpChooser({ start, changed: hideSharedLink });
$('share').addEventListener('click', () => shareLink(chosenArguments(), showNotice));
keepSiteOffline();
setUpHistory();
setUpHandIn();
setUpStoredLists();

// Otherwise the emulator and the program are fetched while the pupil
// chooses.
if (fromAddress.length > 0) {
  start(fromAddress);
} else {
  window.addEventListener('load', () => {
    if ('requestIdleCallback' in window) requestIdleCallback(() => loadDrill(), { timeout: 500 });
    else setTimeout(loadDrill, 100);
  }, { once: true });
}
