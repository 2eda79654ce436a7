// What the page makes of the drill's events, without a browser: the words
// read aloud from a question's operands, and the records of the end, all
// there or none.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load, missing } from './site-modules.mjs';

const { spokenQuestion, spokenVerdict } = await load('speech.js');
const { recordsOf } = await load('facts.js');

describe('read aloud from the events', { skip: missing ?? false }, () => {
  test('a question in digits is read from its operands, in words as it stands', () => {
    const cases = [
      [{ text: '7+3= ', a: 7, op: '+', b: 3, words: false }, '7 plus 3?'],
      [{ text: '12-5= ', a: 12, op: '-', b: 5, words: false }, '12 minus 5?'],
      [{ text: '4 från 9= ', a: 9, op: 'f', b: 4, words: false }, '4 från 9?'],
      [{ text: '7·8= ', a: 7, op: 'x', b: 8, words: false }, '7 gånger 8?'],
      [{ text: '▐_17/3_▌= ', a: 17, op: '/', b: 3, words: false }, '17 heltalsdelat med 3?'],
      [{ text: 'Sju plus tre? ', a: 7, op: '+', b: 3, words: true }, 'Sju plus tre?'],
    ];
    for (const [question, said] of cases) assert.equal(spokenQuestion({ kind: 'question', ...question }), said);
  });

  test('a wrong answer\'s verdict names the right answer; the others are read as they stand', () => {
    const question = { a: 17, op: '/', b: 3, words: false };
    assert.equal(spokenVerdict({ kind: 'verdict', verdict: 'wrong', answer: 5, text: 'Fel. ▐_17/3_▌ är 5.', ...question }),
      'Fel. 17 heltalsdelat med 3 är 5.');
    assert.equal(spokenVerdict({ kind: 'verdict', verdict: 'right', answer: 5, text: 'Rätt!', ...question }), 'Rätt!');
    assert.equal(spokenVerdict({ kind: 'verdict', verdict: 'empty', answer: 5, text: 'Försök igen.', ...question }),
      'Försök igen.');
    assert.equal(spokenVerdict({ kind: 'verdict', verdict: 'wrong', answer: 10, text: 'Fel. Sju plus tre är 10.',
      a: 7, op: '+', b: 3, words: true }), 'Fel. Sju plus tre är 10.');
  });
});

describe('the records of the end', { skip: missing ?? false }, () => {
  const record = (a, op, b, answer, rights, wrongs, listed, text) => ({ a, op, b, answer, rights, wrongs, listed, text });
  const end = (records, count = records.length) => ({ kind: 'end', ended: 'escape', rate: 12, count, records });

  test('every record placed in its table, in the order told', () => {
    const told = recordsOf(end([
      record(7, 'x', 8, 56, 1, 2, true, '7·8= '),
      record(3, '+', 4, 7, 1, 0, false, '3+4= '),
      record(17, '/', 3, 5, 0, 0, false, '▐_17/3_▌= '),
    ]));
    assert.equal(told.ended, 'escape');
    assert.equal(told.rate, 12);
    assert.deepEqual(told.records.map(({ name, kind, row, column, rights, wrongs, listed }) =>
      [name, kind, row, column, rights, wrongs, listed]), [
      ['7·8', 'x', 7, 8, 1, 2, true],
      ['3+4', '+', 3, 4, 1, 0, false],
      ['▐_17/3_▌', '/', 3, 5, 0, 0, false],
    ]);
    assert.deepEqual(told.tables.map((table) => table.kind), ['x', '+', '/']);
  });

  test('an end whose records are not all there, or not whole, is none', () => {
    const whole = record(3, '+', 4, 7, 1, 0, false, '3+4= ');
    assert.equal(recordsOf(end([whole], 2)), null);
    assert.equal(recordsOf(end([{ ...whole, op: '?' }])), null);
    assert.equal(recordsOf(end([{ ...whole, rights: -1 }])), null);
    assert.equal(recordsOf(end([{ ...whole, listed: 1 }])), null);
    assert.equal(recordsOf({ kind: 'end', ended: 'done', rate: 3, count: 0 }), null);
    assert.notEqual(recordsOf(end([whole])), null);
  });
});
