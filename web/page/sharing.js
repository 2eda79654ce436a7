// "Dela länk": an address that starts the chosen drill at once, copied,
// shown as text and as a QR code large enough to project for the class.

import { searchOfDrill } from './commandline.js';
import { qrPicture } from './qr.js';
import { showBigCode } from './big-code.js';
import { exposed } from './testing.js';

const $ = (id) => document.getElementById(id);

// `withoutAnswers`: the link's worksheet is printed "Utan svar".
export async function shareLink(args, showNotice, { withoutAnswers = false } = {}) {
  const link = new URL(`${location.pathname}${searchOfDrill(args, { withoutAnswers })}`, location.href).href;
  exposed.sharedLink = link;
  $('shared-link').textContent = link;
  $('shared-code').replaceChildren(qrPicture(link, `QR-kod för länken ${link}`));
  $('shared').hidden = false;
  $('shared-big').onclick = () => showBigCode(link, 'Skanna koden för att starta övningen');
  // The clipboard answers later: by then the choice may have changed, the
  // link gone, and the notice tell of something else.
  const stillShown = () => !$('shared').hidden && $('shared-link').textContent === link;
  let copied = true;
  try {
    await navigator.clipboard.writeText(link);
  } catch {
    copied = false;
  }
  if (!stillShown()) return;
  showNotice(copied
    ? 'Länken är kopierad. Klistra in den där eleverna hittar den, eller visa QR-koden.'
    : 'Kopiera länken här nedanför, eller visa QR-koden.');
}

// A changed choice makes the shown link old: it goes until asked for again.
export function hideSharedLink() {
  $('shared').hidden = true;
}
