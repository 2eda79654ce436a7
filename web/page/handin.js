// Handing a result to the teacher, from device to device: a QR code and a
// link to the class page whose fragment (never sent to any server) holds
// the result packed small (handin-format.js). The name field is empty after
// every drill, so that on a shared tablet no child hands in under the name
// of the one before; the names given on this device are offered to pick.
// The name given files the drill under it in "Mina framsteg"; the link
// carries the device's tag with it (device-tag.js).

import { packResult } from './handin-format.js';
import { namePupil } from './history.js';
import { deviceTagFor } from './device-tag.js';
import { qrPicture } from './qr.js';
import { STORES, onKeptChange, readChecked } from './kept.js';
import { checkName } from './schema.js';
import { element } from './element.js';

const $ = (id) => document.getElementById(id);
const STORAGE_WAIT_MS = 5000;
let result = null;

// The link of a result: the class page beside this one.
function handInLink(packed) {
  return new URL(`klass.html#${packed}`, location.href).href;
}

async function show() {
  const typed = $('handin-name').value.trim();
  const name = checkName(typed);
  if (name === null) {
    $('handin-notice').textContent = typed === ''
      ? 'Skriv ditt namn eller nummer först.'
      : 'Namnet går inte att använda. Skriv bara ditt namn eller nummer.';
    $('handin-name').focus();
    return;
  }
  $('handin-notice').textContent = '';
  const handed = result;
  // Storage that never answers (WebKit can leave a database stuck) does not
  // keep the pupil from handing in: after a few seconds the code is shown
  // without the drill filed under the name and without the device's tag.
  const deadline = new Promise((resolve) => { setTimeout(resolve, STORAGE_WAIT_MS, ''); });
  await Promise.race([namePupil(name), deadline]);
  const device = await Promise.race([deviceTagFor(name), deadline]);
  if (handed !== result) return; // a new drill meanwhile
  const link = handInLink(packResult({ ...handed, name, device }));
  $('handin-code').replaceChildren(qrPicture(link, `QR-kod med ditt resultat, ${name}`));
  $('handin-link').href = link;
  $('handin-link').textContent = link;
  $('handin-shown').hidden = false;
}

// The names given on this device, to pick from as the name is typed.
async function offerNames() {
  try {
    const { records } = await readChecked(STORES.names);
    $('handin-names').replaceChildren(...records.map(({ record }) => element('option', { value: record.name })));
  } catch {
    // typed in full instead
  }
}

// The result of the drill just ended: date, command line, rate, hard facts.
export function offerHandIn(drillResult) {
  result = drillResult;
  $('handin-name').value = '';
  $('handin-shown').hidden = true;
  $('handin-notice').textContent = '';
  offerNames();
}

export function setUpHandIn() {
  $('handin').addEventListener('click', show);
  $('handin-name').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') show();
  });
  onKeptChange((name) => {
    if (name === STORES.names) offerNames();
  });
}
