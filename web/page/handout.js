// Handing out the next drill: the suggestion for the class (the table and
// the group of facts that needed the most tries), with a link and a QR
// code for that drill, the code shown large for projecting.

import { KINDS, factOfCode, kindSwitch } from './facts.js';
import { element } from './element.js';
import { drillInWords } from './drill-words.js';
import { groupsOfFacts } from './strategies.js';
import { qrPicture } from './qr.js';
import { showBigCode } from './big-code.js';

const pupilsWord = (n) => `${n} ${n === 1 ? 'elev' : 'elever'}`;

// `counts`: per kind { pupils, facts: code → set of pupils }. The kind
// where the class needed the most tries, its group that needed the most,
// and its hardest facts; null when no one needed more tries.
export function suggestion(counts) {
  let best = null;
  for (const kind of KINDS) {
    if (!counts.has(kind)) continue;
    const { facts } = counts.get(kind);
    let total = 0;
    for (const pupils of facts.values()) total += pupils.size;
    if (total > 0 && (best === null || total > best.total)) best = { kind, total, facts };
  }
  if (best === null) return null;
  const byPupils = [...best.facts].sort((one, other) => other[1].size - one[1].size || one[0] - other[0]);
  const hardest = byPupils.slice(0, 5).map(([code, pupils]) => `${factOfCode(code).name} (${pupilsWord(pupils.size)})`);
  const groups = groupsOfFacts(byPupils.map(([code, pupils]) => ({ code, weight: pupils.size })));
  const group = groups.find((one) => one.key !== 'ovriga') ?? null;
  const args = [kindSwitch(best.kind)];
  return { kind: best.kind, args, table: drillInWords(args), group: group?.name ?? null, hardest };
}

// The link that starts a drill of `args` on a pupil's device.
export const drillLink = (args) => new URL(`index.html?${args.join('+')}`, location.href).href;

export function showSuggestion(box, suggested) {
  if (!suggested) {
    box.replaceChildren(element('p', {}, 'Ingen i klassen behövde flera försök. Förslag: prova ett nytt räknesätt.'));
    return;
  }
  const link = drillLink(suggested.args);
  const next = suggested.group ? `Nästa: ${suggested.group} (övningen ${suggested.table.toLowerCase()})` : `Nästa: ${suggested.table}`;
  const big = element('button', { type: 'button', id: 'suggestion-big', class: 'control' }, 'Visa QR-koden stort');
  big.addEventListener('click', () => showBigCode(link, next));
  box.replaceChildren(
    element('p', { class: 'suggestion-next' }, `${next}.`),
    element('p', {}, `Förslag till nästa övning för klassen: ${suggested.table}. Svårast: ${suggested.hardest.join(', ')}.`),
    element('div', { class: 'suggestion-handout' },
      element('div', { id: 'suggestion-code' }, qrPicture(link, `QR-kod för övningen ${suggested.table}`)),
      element('p', {}, 'Länk till övningen: ', element('a', { href: link, id: 'suggestion-link' }, link), element('br'), big)),
  );
}
