// The class page's modules that need no browser: the strategy groups of
// the facts, the drills and facts in words, the CSV file for a Swedish
// spreadsheet, the map's levels, and the address's "Utan svar".
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load, missing } from './site-modules.mjs';

const { groupOf, groupsOf, groupsOfFacts } = await load('strategies.js');
const { drillInWords, factInWords, tablesInWords } = await load('drill-words.js');
const { classCsv, csvField } = await load('class-csv.js');
const { levelOf, levelShare } = await load('heat-map.js');
const { KINDS } = await load('facts.js');
const { argumentsOfSearch, optionsOfSearch, searchOfDrill } = await load('commandline.js');
const { inWeek, weekBefore, weekOf, weeksOf } = await load('weeks.js');
const { NEEDIEST_FIRST, changeText, pupilFigures, questionsOf } = await load('pupil-figures.js');
const { withPupils } = await load('pupils.js');
const { checkOf, packResult, unpackResult } = await load('handin-format.js');

const code = (kind, row, column) => KINDS.indexOf(kind) * 100 + row * 10 + column;

describe('strategy groups', { skip: missing ?? false }, () => {
  test('each fact falls in the group a teacher would put it in', () => {
    // [kind, row, column, group]: addition row + column, subtraction
    // row taken from row + column, multiplication row · column, division
    // (row · column) / row.
    const cases = [
      ['+', 6, 6, 'dubblor'], ['+', 6, 7, 'nära dubblor'], ['+', 8, 7, 'nära dubblor'], ['+', 3, 7, 'tiokompisar'],
      ['+', 0, 8, 'plus 0 och 1'], ['+', 8, 1, 'plus 0 och 1'], ['+', 9, 4, 'plus 9 som plus 10 minus 1'],
      ['+', 4, 9, 'plus 9 som plus 10 minus 1'], ['+', 8, 5, 'över tio'], ['+', 2, 4, 'övriga'],
      ['+10', 6, 7, 'nära dubblor'], ['+10', 9, 9, 'dubblor'],
      ['-', 7, 7, 'dubblor baklänges'], ['-', 7, 8, 'nära dubblor baklänges'], ['-', 4, 6, 'tiokompisar'],
      ['-', 9, 5, 'minus 9 som minus 10 plus 1'], ['-', 1, 8, 'minus 0 och 1'], ['-', 5, 0, 'minus 0 och 1'],
      ['-', 8, 5, 'över tio'], ['-', 2, 4, 'övriga'], ['f', 6, 6, 'dubblor baklänges'], ['f10', 3, 7, 'tiokompisar'],
      ['-10', 9, 3, 'minus 9 som minus 10 plus 1'],
      ['x', 0, 7, 'gånger 0 och 1'], ['x', 7, 1, 'gånger 0 och 1'], ['x', 2, 9, 'gånger 2, 5 och 10'],
      ['x', 8, 5, 'gånger 2, 5 och 10'], ['x', 9, 7, 'gånger 9 som gånger 10 minus en gång'],
      ['x', 6, 9, 'gånger 9 som gånger 10 minus en gång'], ['x', 7, 7, 'samma tal två gånger'],
      ['x', 4, 8, 'gånger 4 som dubbla dubblan'], ['x', 7, 8, 'gånger 3, 6, 7 och 8'], ['x', 3, 6, 'gånger 3, 6, 7 och 8'],
      ['/', 1, 7, 'delat med 1, och svaret 0 eller 1'], ['/', 5, 7, 'delat med 2 och 5, eller svaret 2 eller 5'],
      ['/', 9, 6, 'delat med 9, eller svaret 9'], ['/', 7, 8, 'tabellerna 3, 6, 7 och 8'],
    ];
    for (const [kind, row, column, name] of cases) {
      assert.equal(groupOf(kind, row, column)?.name, name, `${kind} ${row} ${column}`);
    }
    assert.equal(groupOf('?', 1, 1), null);
  });

  test('every fact of every kind has a group, and every group some fact', () => {
    for (const kind of KINDS) {
      const seen = new Set();
      const rows = kind === '/' ? [1, 2, 3, 4, 5, 6, 7, 8, 9] : [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
      for (const row of rows) for (let column = 0; column < 10; column++) seen.add(groupOf(kind, row, column).key);
      assert.deepEqual([...seen].sort(), groupsOf(kind).map((group) => group.key).sort(), kind);
    }
  });

  test('the group with the most weight per fact comes first, the rest last', () => {
    // Two of the few near doubles, hard for three pupils each, against
    // the many facts over ten and the rest: near doubles first, the rest
    // last though it weighs the most.
    const facts = [
      { code: code('+', 6, 7), weight: 3 }, { code: code('+', 7, 8), weight: 3 },
      { code: code('+', 8, 5), weight: 2 }, { code: code('+', 8, 4), weight: 2 }, { code: code('+', 9, 3), weight: 2 },
      { code: code('+', 2, 4), weight: 9 },
    ];
    const groups = groupsOfFacts(facts);
    assert.deepEqual(groups.map((group) => group.name), ['nära dubblor', 'över tio', 'plus 9 som plus 10 minus 1', 'övriga']);
    assert.equal(groups[0].weight, 6);
    assert.deepEqual(groups[0].facts, [code('+', 6, 7), code('+', 7, 8)]);
    // The same fact hard twice (in two drills) weighs twice, one fact still.
    const twice = groupsOfFacts([{ code: code('x', 8, 9) }, { code: code('x', 8, 9) }, { code: code('x', 2, 3) }]);
    assert.deepEqual(twice.map((group) => [group.name, group.weight, group.facts.length]),
      [['gånger 9 som gånger 10 minus en gång', 2, 1], ['gånger 2, 5 och 10', 1, 1]]);
    // What is left of multiplication is a group to practise, not "the rest":
    // 7·8 and 6·7 (two of its twelve) before 2·3 (one of many).
    assert.deepEqual(groupsOfFacts([{ code: code('x', 7, 8) }, { code: code('x', 6, 7) }, { code: code('x', 2, 3) }])
      .map((group) => group.name), ['gånger 3, 6, 7 och 8', 'gånger 2, 5 och 10']);
  });
});

describe('in words', { skip: missing ?? false }, () => {
  test('a command line names its tables as the chooser does', () => {
    const cases = [
      ['-m', 'Gånger'], ['-m -m -l', 'Gånger (två omgångar), med ord'], ['/a /s1', 'Plus, minus med ”från”'],
      ['-a0 -s0 -a', 'Plus (två omgångar), minus'], ['-d -fLISTA.TXT', 'Delat med'], ['-m5', 'Gånger'], ['-l', 'Med ord'],
      ['', 'Ingen tabell'], ['-a1 -s2 -s3', 'Plus med tiotal, minus med tiotal, minus med tiotal och ”från”'],
    ];
    for (const [args, words] of cases) assert.equal(drillInWords(args), words, args);
    assert.deepEqual(tablesInWords(['-m', '-d', '-m']), ['gånger (två omgångar)', 'delat med']);
  });

  test('a fact in words is no date and no formula', () => {
    const cases = [['-', 5, 8, '13 minus 5'], ['x', 7, 8, '7 gånger 8'], ['/', 4, 2, '8 delat med 4'], ['+', 2, 3, '2 plus 3'],
      ['f', 5, 8, '5 från 13'], ['+10', 7, 5, '7 plus 5 (med tiotal)'], ['-10', 3, 4, '7 minus 3 (med tiotal)']];
    for (const [kind, row, column, words] of cases) assert.equal(factInWords(kind, row, column), words);
  });
});

describe('the CSV file', { skip: missing ?? false }, () => {
  const results = [
    { name: 'Zelda Öberg', at: Date.UTC(2026, 11, 30, 9, 5), args: '-s -m', rate: 14,
      facts: [{ code: code('-', 5, 8), wrongs: 2, listed: true }, { code: code('x', 7, 8), wrongs: 1, listed: false }] },
    { name: '=SUMMA(1;2)', at: Date.UTC(2026, 11, 30, 9, 6), args: '-m', rate: 9, facts: [] },
    { name: 'Ali "den snabbe"', at: Date.UTC(2026, 11, 30, 9, 7), args: '-d', rate: 12,
      facts: [{ code: code('/', 4, 2), wrongs: 1, listed: false }] },
  ];
  const date = (at) => new Date(at).toLocaleString('sv-SE', { dateStyle: 'short', timeStyle: 'short' });

  test('";" between fields, its mark first, the drill and the facts in words', () => {
    const csv = classCsv(results);
    assert.ok(csv.startsWith('\ufeffnamn;datum;övning;frågor per minut;fråga;fel;kvar på övningslistan\r\n'));
    const lines = csv.slice(1).split('\r\n');
    assert.equal(lines.at(-1), '');
    assert.deepEqual(lines.slice(1, -1), [
      `Zelda Öberg;${date(results[0].at)};Minus, gånger;14;13 minus 5;2;ja`,
      `Zelda Öberg;${date(results[0].at)};Minus, gånger;14;7 gånger 8;1;nej`,
      `"'=SUMMA(1;2)";${date(results[1].at)};Gånger;9;;;`,
      `"Ali ""den snabbe""";${date(results[2].at)};Delat med;12;8 delat med 4;1;nej`,
    ]);
    // No fact a spreadsheet would read as a date: no digits joined by - / or :.
    for (const line of lines) assert.doesNotMatch(line.split(';')[4] ?? '', /\d\s*[-/:.]\s*\d/);
  });

  test('a field that would be a formula, or breaks the row, stays text', () => {
    const cases = [['+46', "'+46"], ['-1', "'-1"], ['@a', "'@a"], ['a;b', '"a;b"'], ['a\nb', '"a\nb"'], ['Åsa', 'Åsa'], [12, '12']];
    for (const [value, written] of cases) assert.equal(csvField(value), written, String(value));
  });
});

test('the map: five levels by the share of the pupils, none for no one', { skip: missing ?? false }, () => {
  const cases = [[0, 5, 0], [1, 5, 1], [2, 5, 2], [5, 5, 5], [1, 30, 1], [6, 30, 1], [7, 30, 2], [30, 30, 5], [3, 0, 0]];
  for (const [count, pupils, level] of cases) assert.equal(levelOf(count, pupils), level, `${count} of ${pupils}`);
  assert.deepEqual([1, 2, 3, 4, 5].map(levelShare), ['1–20 %', '21–40 %', '41–60 %', '61–80 %', '81–100 %']);
});

test('"Utan svar" rides on the address after the command line', { skip: missing ?? false }, () => {
  assert.equal(searchOfDrill(['-s', '-m'], { withoutAnswers: true }), '?-s+-m&utan-svar');
  assert.equal(searchOfDrill(['-s'], { withoutAnswers: false }), '?-s');
  assert.equal(searchOfDrill([], { withoutAnswers: true }), '');
  assert.deepEqual(argumentsOfSearch('?-s+-m&utan-svar'), ['-s', '-m']);
  assert.deepEqual(optionsOfSearch('?-s+-m&utan-svar'), { withoutAnswers: true });
  assert.deepEqual(optionsOfSearch('?-s+-m'), { withoutAnswers: false });
  // An "&" inside an argument is written %26 and stays in it.
  assert.deepEqual(argumentsOfSearch(searchOfDrill(['-fa&b'])), ['-fa&b']);
});

describe('weeks and who needs help', { skip: missing ?? false }, () => {
  const noon = (year, month, day) => new Date(year, month - 1, day, 12).getTime();

  test('a moment\'s week is its ISO week, across the turn of the year too', () => {
    const cases = [
      [[2026, 12, 28], '2026-W53'], [[2026, 12, 31], '2026-W53'], [[2027, 1, 3], '2026-W53'], [[2027, 1, 4], '2027-W01'],
      [[2024, 12, 30], '2025-W01'], [[2021, 1, 3], '2020-W53'], [[2026, 3, 16], '2026-W12'], [[2026, 3, 15], '2026-W11'],
    ];
    for (const [[year, month, day], key] of cases) assert.equal(weekOf(noon(year, month, day)).key, key, `${year}-${month}-${day}`);
    assert.equal(weekOf(noon(2026, 3, 16)).words, 'vecka 12, 2026');
  });

  const fact = (row, column) => ({ code: code('x', row, column), name: `${row}·${column}`, wrongs: 1, listed: false });
  const results = [
    { name: 'Adam', at: noon(2026, 12, 16), args: '-m', rate: 8, facts: [fact(7, 8), fact(6, 7), fact(8, 9)] },
    { name: 'Adam', at: noon(2026, 12, 29), args: '-m', rate: 11, facts: [fact(7, 8)] },
    { name: 'Bea', at: noon(2026, 12, 28), args: '-m -m', rate: 14, facts: [fact(7, 8), fact(3, 4)] },
    { name: 'Bea', at: noon(2026, 12, 30), args: '-m', rate: 15, facts: [fact(7, 8), fact(2, 2)] },
    { name: 'Cem', at: noon(2026, 12, 30), args: '-d', rate: 9, facts: [] },
  ];

  test('the weeks with results, latest first, each with the week before it', () => {
    assert.deepEqual(weeksOf(results).map((week) => week.key), ['2026-W53', '2026-W51']);
    assert.equal(weekBefore(results, '2026-W53').key, '2026-W51');
    assert.equal(weekBefore(results, '2026-W51'), null);
    assert.deepEqual(inWeek(results, '2026-W51').map((result) => result.name), ['Adam']);
  });

  test('a figure per pupil: facts, the share right at once, the change since the week before; the neediest first', () => {
    const week = inWeek(results, '2026-W53');
    const figures = pupilFigures(week, results).sort(NEEDIEST_FIRST);
    assert.deepEqual(figures.map((one) => [one.name, one.missed, one.atOnce, one.rate, one.change]), [
      ['Bea', 3, 98, 15, null], // 7·8, 3·4 and 2·2 this week; 2 of the last drill's 100 questions
      ['Adam', 1, 99, 11, -2], // one fact now, three the week before
      ['Cem', 0, 100, 9, null], // 90 questions of division, all right at once
    ]);
    assert.equal(questionsOf('-m -m -l'), 200);
    assert.equal(questionsOf('-d -fLISTA'), 90);
    assert.deepEqual([null, 0, 2, -3].map(changeText), ['ny', '±0', '+2', '−3']);
  });
});

describe('two pupils of one name', { skip: missing ?? false }, () => {
  const at = Date.UTC(2026, 11, 30, 9, 0);
  const result = (name, device, minutes, facts = []) => ({ name, device, at: at + minutes * 60000, args: '-m', rate: 10, facts });
  const who = (results) => withPupils(results).map((one) => one.who);
  const rows = (results) => {
    const all = withPupils(results);
    return pupilFigures(all, all).map((figure) => [figure.name, figure.results.length]).sort();
  };

  test('a name on two devices is two pupils, lettered by who handed in first; one device stays one pupil', () => {
    const cases = [
      // [results as [name, device, minutes]], the pupils shown as [words, results]
      [[['Ella', 'bbbbbbbb', 5], ['Ella', 'aaaaaaaa', 1], ['Ella', 'bbbbbbbb', 0]], [['Ella, enhet A', 2], ['Ella, enhet B', 1]]],
      [[['Ella', 'aaaaaaaa', 0], ['Ella', 'aaaaaaaa', 9], ['Bo', 'aaaaaaaa', 1]], [['Bo', 1], ['Ella', 2]]],
      // A link made before the tag: the pupil of that name, when there is one ...
      [[['Ella', '', 0], ['Ella', 'aaaaaaaa', 9]], [['Ella', 2]]],
      [[['Ella', '', 0], ['Ella', '', 9]], [['Ella', 2]]],
      // ... and a pupil of its own where there are two.
      [[['Ella', '', 0], ['Ella', 'aaaaaaaa', 9], ['Ella', 'cccccccc', 3]], [['Ella, enhet A', 1], ['Ella, enhet B', 1], ['Ella, okänd enhet', 1]]],
    ];
    for (const [given, expected] of cases) {
      assert.deepEqual(rows(given.map(([name, device, minutes]) => result(name, device, minutes))), expected, JSON.stringify(given));
    }
    // The words stay the same in a week that has only one of them.
    assert.deepEqual(who([result('Ella', 'bbbbbbbb', 0), result('Ella', 'aaaaaaaa', 20000)]), ['Ella, enhet A', 'Ella, enhet B']);
  });

  test('the hand-in carries the device\'s tag; links without it are read as of an unknown device', () => {
    const hard = [{ code: 678, wrongs: 1, listed: false }];
    const packed = packResult({ name: 'Ella', device: 'k3x9q0ab', at, args: ['-m'], rate: 12, facts: hard });
    assert.match(packed, /^3\.Ella\.k3x9q0ab\./);
    assert.equal(unpackResult(packed).device, 'k3x9q0ab');
    // Version 2 (the tag unknown) and 1, as today's page makes them.
    const older = packResult({ name: 'Ella', at, args: ['-m'], rate: 12, facts: hard });
    assert.match(older, /^2\.Ella\.[0-9a-z]+\.-m\./);
    assert.equal(unpackResult(older).device, '');
    assert.equal(unpackResult(`1.Ella.${(at / 60000).toString(36)}.-m.12.KmC`).device, '');
    // The tag is checked with the rest: altered, missing or of another shape, refused.
    const fields = packed.split('.');
    for (const device of ['k3x9q0ac', '', 'K3X9Q0AB', 'k3x9q0a', 'k3x9q0ab0']) {
      const body = [...fields.slice(0, 2), device, ...fields.slice(3, -1)].join('.');
      assert.equal(unpackResult(`${body}.${fields.at(-1)}`), null, device);
      // Made with its own check, a tag of another shape is no tag either.
      if (device !== 'k3x9q0ac') assert.equal(unpackResult(`${body}.${checkOf(body)}`), null, device);
    }
  });
});
