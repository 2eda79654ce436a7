// The class as a CSV file for a Swedish spreadsheet: fields separated by
// ";" (what Swedish Excel expects), UTF-8 with its byte-order mark, one row
// per pupil and fact, the drill and the facts in words, so that no
// spreadsheet reads "13-5" as a date or "=..." as a formula.

import { factOfCode } from './facts.js';
import { drillInWords, factInWords } from './drill-words.js';

const SEPARATOR = ';';

// A field a spreadsheet would take for a formula ("=", "+", "-", "@") is
// written as text, with an apostrophe first: a name is the pupil's own input.
export function csvField(value) {
  let text = String(value);
  if (typeof value === 'string' && /^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[";\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

const dateText = (at) => new Date(at).toLocaleString('sv-SE', { dateStyle: 'short', timeStyle: 'short' });

export const CSV_HEAD = ['namn', 'datum', 'övning', 'frågor per minut', 'fråga', 'fel', 'kvar på övningslistan'];

// `results`: the class's results as kept (each pupil in words where pupils.js
// told them apart); the text of the file, its mark first.
export function classCsv(results) {
  const rows = [CSV_HEAD];
  for (const result of results) {
    const common = [result.who ?? result.name, dateText(result.at), drillInWords(result.args), result.rate];
    if (result.facts.length === 0) rows.push([...common, '', '', '']);
    for (const fact of result.facts) {
      const { kind, row, column } = factOfCode(fact.code);
      rows.push([...common, factInWords(kind, row, column), fact.wrongs, fact.listed ? 'ja' : 'nej']);
    }
  }
  return `\ufeff${rows.map((row) => row.map(csvField).join(SEPARATOR)).join('\r\n')}\r\n`;
}
