// "Dela länk": an address that starts the chosen drill at once.

import { searchOf } from './commandline.js';
import { exposed } from './testing.js';

export async function shareLink(args, showNotice) {
  const link = new URL(`${location.pathname}${searchOf(args)}`, location.href).href;
  exposed.sharedLink = link;
  try {
    await navigator.clipboard.writeText(link);
    showNotice('Länken är kopierad. Klistra in den där klassen ser den.');
  } catch {
    showNotice(`Kopiera länken: ${link}`);
  }
}
