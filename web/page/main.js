// The classroom page around the program: the chooser makes the command
// line, the drill runs it on a terminal emulator with the keyboard or the
// keypad, the printer's list becomes a worksheet, and what the drill tells
// feeds the bar of progress and the reading aloud. The address carries the
// command line: index.html?-a+-m+-l runs "mulbo -a -m -l" at once.

import './testing.js';
import { argumentsOfSearch, searchOf } from './commandline.js';
import { onDrill, runDrill } from './drill.js';
import { hideAnswerKeys, keypadWanted, showAnswerKeys, showKeypad } from './keypad.js';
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

let lastArguments = [];
function start(args) {
  lastArguments = args;
  $('chooser').hidden = true;
  $('drill').hidden = false;
  $('after').hidden = true;
  $('stored-lists').hidden = true;
  $('status').textContent = '';
  resetProgress();
  showKeypad();
  history.replaceState(null, '', `${location.pathname}${searchOf(args)}`);
  runDrill(args, {
    printList: (bytes) => printList(bytes, { withoutAnswers: withoutAnswers() }),
    openList,
    failed: (text) => { $('status').textContent = text; },
    focus: !keypadWanted(),
  });
}

onDrill('screen', showAnswerKeys);
onDrill('started', hideAfterDrill);
onDrill('told', (kind, text) => {
  if (kind === 'progress') showProgress(text);
  else if (kind === 'records') recordsTold(text);
  else readAloud(kind, text);
});
onDrill('ended', (code) => {
  $('status').textContent = code === 0 ? 'Övningen är slut.' : `Programmet slutade med status ${code}.`;
  $('after').hidden = false;
  hideAnswerKeys();
  showAfterDrill(lastArguments);
  $('again').focus();
});

$('again').addEventListener('click', () => start(lastArguments));
$('choose').addEventListener('click', () => {
  history.replaceState(null, '', location.pathname);
  showChooser(lastArguments);
  $('stored-lists').hidden = false;
});
setUpChooser({ start, changed: hideSharedLink });
$('share').addEventListener('click', () => shareLink(chosenArguments(), showNotice));
keepSiteOffline();
setUpHistory();
setUpHandIn();
setUpStoredLists();

// A link for the class starts the drill it names at once.
const fromAddress = argumentsOfSearch(location.search);
if (fromAddress.length > 0) start(fromAddress);
