// The chooser: each table with − and +, "Med ord", where the list goes, and
// the command line they make (or one typed by hand).

import {
  MOST_SWITCHES, TABLES, argumentsOfTyped, commandLineText, switchesOf,
} from './commandline.js';

const $ = (id) => document.getElementById(id);

const choice = { counts: {}, words: false, list: { to: 'printer', name: 'lista.txt' } };
let typedByHand = false;

const switchCount = () => switchesOf(choice).length;

function showChoice() {
  const switches = switchesOf(choice);
  $('command').value = commandLineText(switches);
  if (!typedByHand) $('typed').value = commandLineText(switches);
  for (const table of TABLES) {
    $(`count${table.switch}`).textContent = String(choice.counts[table.switch] ?? 0);
    $(`less${table.switch}`).disabled = !choice.counts[table.switch];
  }
}

export function showNotice(text) {
  $('notice').textContent = text;
}

// Four switches in all: a fifth is refused here, before the program sees it.
function refuseFifth() {
  showNotice(`Högst ${MOST_SWITCHES} val i allt. Ta bort något först.`);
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
  typedByHand = false;
  showChoice();
  return true;
}

function addTableRow(table) {
  const row = document.createElement('div');
  row.className = 'table';
  row.innerHTML = `<span class="name"></span><span class="example"></span>
    <button type="button" class="less" aria-label="">−</button>
    <span class="count" aria-live="polite">0</span>
    <button type="button" class="more" aria-label="">+</button>`;
  row.querySelector('.name').textContent = table.name;
  row.querySelector('.example').textContent = table.example;
  const less = row.querySelector('.less');
  const more = row.querySelector('.more');
  less.id = `less${table.switch}`;
  more.id = `more${table.switch}`;
  less.setAttribute('aria-label', `En ${table.name.toLowerCase()} mindre`);
  more.setAttribute('aria-label', `En ${table.name.toLowerCase()} till (${table.switch})`);
  row.querySelector('.count').id = `count${table.switch}`;
  less.addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = Math.max(0, (choice.counts[table.switch] ?? 0) - 1); }));
  more.addEventListener('click', () =>
    change(() => { choice.counts[table.switch] = (choice.counts[table.switch] ?? 0) + 1; }));
  $('tables').append(row);
}

// The arguments the chooser's typed field holds, passed to the program
// unchanged: a bad switch shows the program's own message and help.
export const chosenArguments = () => argumentsOfTyped($('typed').value);

// `start(args)` runs the drill the chooser names.
export function setUpChooser({ start }) {
  for (const table of TABLES) addTableRow(table);
  $('words').addEventListener('change', (event) => {
    if (!change(() => { choice.words = event.target.checked; })) event.target.checked = false;
  });
  for (const radio of document.querySelectorAll('input[name="list"]')) {
    radio.addEventListener('change', () => {
      if (!change(() => { choice.list.to = radio.value; })) {
        document.querySelector('input[name="list"][value="printer"]').checked = true;
      }
    });
  }
  $('list-name').addEventListener('input', (event) => change(() => { choice.list.name = event.target.value; }));
  $('typed').addEventListener('input', () => { typedByHand = true; });
  $('start').addEventListener('click', () => start(chosenArguments()));
  choice.counts['-a'] = 1;
  showChoice();
}

export function showChooser() {
  $('drill').hidden = true;
  $('chooser').hidden = false;
  $('start').focus();
}
