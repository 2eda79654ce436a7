// A QR code shown large, for projecting to the class: a dialog whose code
// fills nine tenths of the screen's shorter side, closed with Escape or
// its button, the focus back where it was.

import { element } from './element.js';
import { qrPicture } from './qr.js';

let dialog = null;

function theDialog() {
  if (dialog) return dialog;
  dialog = element('dialog', { id: 'big-code', 'aria-labelledby': 'big-code-title' });
  const close = element('button', { type: 'button', id: 'big-code-close' }, 'Stäng');
  close.addEventListener('click', () => dialog.close());
  dialog.addEventListener('click', (event) => {
    if (event.target === dialog) dialog.close();
  });
  dialog.append(element('p', { id: 'big-code-title' }), element('div', { id: 'big-code-picture' }), close);
  document.body.append(dialog);
  return dialog;
}

// Shows `link` as a large code, `title` above it.
export function showBigCode(link, title) {
  const shown = theDialog();
  const before = document.activeElement;
  shown.querySelector('#big-code-title').textContent = title;
  shown.querySelector('#big-code-picture').replaceChildren(qrPicture(link, `QR-kod: ${title}`));
  shown.addEventListener('close', () => before?.focus?.(), { once: true });
  if (!shown.open) shown.showModal();
  shown.querySelector('#big-code-close').focus();
}
