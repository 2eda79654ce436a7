// Handing a result to the teacher, from device to device: a QR code and a
// link to the class page whose fragment (never sent to any server) holds
// the result packed small. The name is typed once and kept on this device.

import { packResult } from './facts.js';
import { qrPicture } from './qr.js';

const NAME_KEY = 'mulbo.namn';
const $ = (id) => document.getElementById(id);
let result = null;

function keptName() {
  return localStorage.getItem(NAME_KEY) ?? '';
}

// The link of a result: the class page beside this one.
function handInLink(packed) {
  return new URL(`klass.html#${packed}`, location.href).href;
}

function show() {
  const name = $('handin-name').value.trim();
  if (name === '') {
    $('handin-notice').textContent = 'Skriv ditt namn eller nummer först.';
    $('handin-name').focus();
    return;
  }
  localStorage.setItem(NAME_KEY, name);
  $('handin-notice').textContent = '';
  const link = handInLink(packResult({ ...result, name }));
  $('handin-code').replaceChildren(qrPicture(link, `QR-kod med ditt resultat, ${name}`));
  $('handin-link').href = link;
  $('handin-link').textContent = link;
  $('handin-shown').hidden = false;
}

// The result of the drill just ended: date, command line, rate, hard facts.
export function offerHandIn(drillResult) {
  result = drillResult;
  $('handin-name').value = keptName();
  $('handin-shown').hidden = true;
  $('handin-notice').textContent = '';
}

export function setUpHandIn() {
  $('handin').addEventListener('click', show);
  $('handin-name').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') show();
  });
}
