// What may come into the class: a link to this very class page (same
// origin, same path) whose fragment holds a pupil's result, as the pupil's
// page makes it, typed, pasted, opened or held in a QR code. Anything else
// (another site's address, a mailto:, a bare text, a result cut short or
// altered) is refused with a word that says why.

import { unpackResult } from './handin-format.js';

// { result } or { refused: words for the teacher }.
export function resultOfLink(text, page = location) {
  let url;
  try {
    url = new URL(String(text).trim());
  } catch {
    return { refused: 'Det där är ingen länk. Öppna eller klistra in elevens hela länk.' };
  }
  if (url.origin !== page.origin || url.pathname !== page.pathname) {
    return { refused: 'Länken går inte till den här klassidan, så den läggs inte till.' };
  }
  if (url.hash.length <= 1) return { refused: 'Länken har inget resultat i sig.' };
  const result = unpackResult(url.hash.slice(1));
  if (result === null) {
    return { refused: 'Länken är inte hel eller har ändrats, så den läggs inte till. Be eleven lämna igen.' };
  }
  return { result };
}
