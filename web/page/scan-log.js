// Scanning a class one code after another: each pupil added is listed
// under the camera with their name, the latest first, each with its own
// "Ångra", so that the teacher need not tap between two codes.

import { element } from './element.js';

// Adds `name` to the list `log`; `undo()` takes the result back and
// resolves once it has.
export function logScanned(log, name, undo) {
  const button = element('button', { type: 'button', class: 'undo-scan' }, `Ångra ${name}`);
  const item = element('li', { 'data-name': name }, element('span', {}, `${name} är med. `), button);
  button.addEventListener('click', async () => {
    button.disabled = true;
    try {
      await undo();
      item.replaceChildren(element('span', {}, `${name} är borttagen igen.`));
      item.classList.add('undone');
    } catch {
      button.disabled = false;
      item.append(element('span', {}, ' Det gick inte att ångra.'));
    }
  });
  log.prepend(item);
  log.hidden = false;
}

export function clearScanned(log) {
  log.replaceChildren();
  log.hidden = true;
}
