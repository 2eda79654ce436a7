// The printer: a worksheet holding exactly the list, on an A4 page.

import { exposed } from './testing.js';

export function printList(bytes) {
  const text = new TextDecoder().decode(bytes);
  const sheet = document.createElement('section');
  sheet.className = 'worksheet';
  const heading = document.createElement('h1');
  heading.textContent = 'Mulbo – övningslista';
  const date = document.createElement('p');
  date.className = 'date';
  date.textContent = new Date().toLocaleDateString('sv-SE', { year: 'numeric', month: 'long', day: 'numeric' });
  const list = document.createElement('pre');
  list.textContent = text;
  sheet.append(heading, date, list);
  document.getElementById('print-view').replaceChildren(sheet);
  exposed.printed = text;
  setTimeout(() => window.print(), 0);
}
