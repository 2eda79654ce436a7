// The command line a pupil's choices make, and the address that carries it.

import { TABLES } from './tables.js';

// The tables as the chooser shows them, in the order their switches go:
// the program's catalogue.
export { TABLES };

// The program takes one to four switches.
export const MOST_SWITCHES = 4;

// choice: { counts: { '-a': 2, ... }, words: bool, list: { to: 'printer' | 'file', name } }
export function switchesOf(choice) {
  const switches = [];
  for (const table of TABLES) {
    for (let i = 0; i < (choice.counts[table.switch] ?? 0); i++) switches.push(table.switch);
  }
  if (choice.words) switches.push('-l');
  if (choice.list.to === 'file') switches.push(`-f${choice.list.name}`);
  return switches;
}

// What a typed command line holds, as the program's arguments: split at
// spaces, without the program's own name in front.
export function argumentsOfTyped(typed) {
  const words = typed.trim().split(/\s+/).filter((word) => word !== '');
  return words[0] === 'mulbo' ? words.slice(1) : words;
}

// Why a list name cannot go on the command line as one word, or null when
// it can: the line is split at spaces, and "-f" alone names no list.
export function badListName(name) {
  if (name === '') return 'Skriv ett namn på filen.';
  if (/\s/.test(name)) return 'Filens namn får inte ha mellanslag.';
  return null;
}

export const commandLineText = (switches) => ['mulbo', ...switches].join(' ');

// index.html?-a+-m+-l is "mulbo -a -m -l"; what follows an "&" is the
// page's own choices (an "&" in an argument is written "%26").
export function argumentsOfSearch(search) {
  return search
    .replace(/^\?/, '')
    .split('&')[0]
    .split('+')
    .filter((part) => part !== '')
    .map((part) => {
      try {
        return decodeURIComponent(part);
      } catch {
        return part; // a stray "%" stays as typed
      }
    });
}

export const searchOf = (switches) =>
  switches.length === 0 ? '' : `?${switches.map((part) => encodeURIComponent(part)).join('+')}`;

// "&utan-svar" after the command line: the worksheet is printed without
// the answers, on every device that opens the link.
const WITHOUT_ANSWERS = 'utan-svar';
export const optionsOfSearch = (search) => ({ withoutAnswers: search.split('&').slice(1).includes(WITHOUT_ANSWERS) });
export const searchOfDrill = (switches, { withoutAnswers = false } = {}) =>
  searchOf(switches) + (withoutAnswers && switches.length > 0 ? `&${WITHOUT_ANSWERS}` : '');
