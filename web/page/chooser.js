// The chooser: each table with − and +, "Med ord", where the list goes, and
// the command line they make (or one typed by hand). The rows are in the
// page itself, so nothing moves when this module arrives.

import {
  MOST_SWITCHES, TABLES, argumentsOfTyped, badListName, commandLineText, switchesOf,
} from './commandline.js';

const $ = (id) => document.getElementById(id);

const choice = { counts: {}, words: false, list: { to: 'printer', name: 'lista.txt' } };
// Once typed in, the typed field is the teacher's own: while it is being
// edited, even empty, and after, unless it was left empty.
let typedByHand = false;
let changed = () => {};

const switchCount = () => switchesOf(choice).length;
const tableChosen = () => TABLES.some((table) => (choice.counts[table.switch] ?? 0) > 0);

// A control that is disabled while it has the focus hands it on to `next`.
function setDisabled(control, disabled, next) {
  const hadFocus = document.activeElement === control;
  control.disabled = disabled;
  if (disabled && hadFocus) next().focus();
}

// The notice is brought into sight (on a phone it may be below the screen),
// unless someone is typing in a field, which stays where it is.
export function showNotice(text) {
  $('notice').textContent = text;
  if (text !== '' && !document.activeElement?.matches('input[type="text"]')) {
    $('notice').scrollIntoView({ block: 'nearest' });
  }
}

// What "Starta" would run: the typed field's words, or nothing when they
// name nothing (the chooser's own line names no table yet).
function startable() {
  if (typedByHand) return argumentsOfTyped($('typed').value).length > 0;
  return tableChosen() && !badListName(listNameField());
}

function showStartable() {
  const ready = startable();
  setDisabled($('start'), !ready, () => $('more-a'));
  $('start-hint').hidden = typedByHand || tableChosen();
}

function showChoice() {
  const switches = switchesOf(choice);
  $('command').value = commandLineText(switches);
  if (!typedByHand) $('typed').value = commandLineText(switches);
  for (const table of TABLES) {
    $(`count${table.switch}`).textContent = String(choice.counts[table.switch] ?? 0);
    setDisabled($(`less${table.switch}`), !choice.counts[table.switch], () => $(`more${table.switch}`));
  }
  showStartable();
  changed();
}

// Four switches in all (MOST_SWITCHES): a fifth is refused here, before the
// program sees it.
function refuseFifth() {
  showNotice('Du kan välja högst fyra. Ta bort ett först.');
}

function change(apply) {
  const before = JSON.stringify(choice);
  apply();
  if (switchCount() > MOST_SWITCHES) {
    Object.assign(choice, JSON.parse(before));
    refuseFifth();
    showChoice();
    return false;
  }
  showNotice('');
  showChoice();
  return true;
}

const listNameField = () => (choice.list.to === 'file' ? $('list-name').value : 'lista.txt');

// A name with a space or no name at all would not stay one word of the
// command line: the line keeps the last good name, and "Starta" waits.
function takeListName() {
  const name = $('list-name').value;
  const fault = choice.list.to === 'file' ? badListName(name) : null;
  $('list-name').setAttribute('aria-invalid', fault ? 'true' : 'false');
  if (fault) {
    showNotice(fault);
    showStartable();
    return;
  }
  change(() => { choice.list.name = name; });
}

function bindTableRow(table) {
  $(`less${table.switch}`).addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = Math.max(0, (choice.counts[table.switch] ?? 0) - 1); }));
  $(`more${table.switch}`).addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = (choice.counts[table.switch] ?? 0) + 1; }));
}

// The arguments the chooser's typed field holds, passed to the program
// unchanged: a bad switch shows the program's own message and help.
export const chosenArguments = () => argumentsOfTyped($('typed').value);

// Whether the worksheet is to leave the answers blank.
export const withoutAnswers = () => $('without-answers').checked;

// `start(args)` runs the drill the chooser names; `changed()` hears of
// every change to it.
export function setUpChooser({ start, changed: onChange }) {
  if (onChange) changed = onChange;
  for (const table of TABLES) bindTableRow(table);
  $('words').addEventListener('change', (event) => {
    if (!change(() => { choice.words = event.target.checked; })) event.target.checked = false;
  });
  for (const radio of document.querySelectorAll('input[name="list"]')) {
    radio.addEventListener('change', () => {
      if (!change(() => { choice.list.to = radio.value; })) {
        document.querySelector('input[name="list"][value="printer"]').checked = true;
      }
      takeListName();
    });
  }
  $('list-name').addEventListener('input', takeListName);
  $('typed').addEventListener('input', () => {
    typedByHand = true;
    showStartable();
    changed();
  });
  // Left empty, it shows the chooser's line again.
  $('typed').addEventListener('blur', () => {
    if ($('typed').value.trim() !== '') return;
    typedByHand = false;
    showChoice();
  });
  $('typed').addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    if (startable()) start(chosenArguments());
  });
  $('start').addEventListener('click', () => start(chosenArguments()));
  // A reload keeps what the browser restored in the fields: start from them.
  choice.words = $('words').checked;
  choice.list.to = document.querySelector('input[name="list"]:checked')?.value ?? 'printer';
  if (!badListName($('list-name').value)) choice.list.name = $('list-name').value;
  showChoice();
}

// The chooser as `args` would set it: the tables, words and list they
// name, or, when they are more than the chooser can show, the typed field.
function showArguments(args) {
  if (args.length === 0 || args.join(' ') === chosenArguments().join(' ')) return;
  const shown = { counts: {}, words: false, list: { to: 'printer', name: choice.list.name } };
  for (const arg of args) {
    if (TABLES.some((table) => table.switch === arg)) shown.counts[arg] = (shown.counts[arg] ?? 0) + 1;
    else if (arg === '-l') shown.words = true;
    else if (arg.startsWith('-f') && !badListName(arg.slice(2))) shown.list = { to: 'file', name: arg.slice(2) };
  }
  if (switchesOf(shown).join(' ') === args.join(' ')) {
    Object.assign(choice, shown);
    typedByHand = false;
    $('words').checked = choice.words;
    document.querySelector(`input[name="list"][value="${choice.list.to}"]`).checked = true;
    $('list-name').value = choice.list.name;
    $('list-name').setAttribute('aria-invalid', 'false');
  } else {
    typedByHand = true;
    $('typed').value = commandLineText(args);
    $('teacher').open = true;
  }
  showNotice('');
  showChoice();
}

// Back to the chooser after a drill of `args`, showing what it ran.
export function showChooser(args = []) {
  $('drill').hidden = true;
  $('chooser').hidden = false;
  showArguments(args);
  ($('start').disabled ? $('more-a') : $('start')).focus();
}
