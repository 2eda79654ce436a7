// The drill on the screens schools have: a phone, a tablet upright and
// sideways, a Chromebook, a laptop, and a Chromebook at 200 % zoom. The
// question being asked, the answer typed so far and the last verdict are
// measured as drawn (the boxes of their glyphs), at 28 px or more and on the
// screen, with the terminal's record beside or below them. Only clicks
// and keys drive the page, so that every engine runs it (MULBO_ENGINE).
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  missOneAndEscape, named, nextQuestion, reasonToSkip, serverAndBrowserForSuite, waitForEnd, waitForLine,
} from './browser.mjs';

const skip = reasonToSkip();
const screenshots = process.env.MULBO_SCREENSHOTS;

// `picture`: the README's picture of the screen, with MULBO_SCREENSHOTS.
const SCREENS = [
  { name: 'phone', width: 360, height: 740, keypad: true },
  { name: 'tablet upright', width: 768, height: 1024, keypad: true, picture: 'web-tablet' },
  { name: 'tablet sideways', width: 1024, height: 768, keypad: true, picture: 'web-tablet-sideways' },
  { name: 'Chromebook', width: 1366, height: 768, keypad: false, picture: 'web-chromebook' },
  { name: 'laptop', width: 1920, height: 1080, keypad: false },
];

// How the text of element `id` is drawn: the smallest height of its glyph
// boxes (one box per line it takes), its font size as drawn, and whether
// every box is on the screen. Nothing drawn: a height of 0.
function drawn(id) {
  const element = document.getElementById(id);
  const range = document.createRange();
  range.selectNodeContents(element);
  const boxes = [...range.getClientRects()].filter((box) => box.width > 0);
  const style = getComputedStyle(element);
  return {
    text: element.textContent,
    height: boxes.length > 0 ? Math.min(...boxes.map((box) => box.height)) : 0,
    font: style.visibility === 'hidden' || boxes.length === 0 ? 0 : parseFloat(style.fontSize),
    // Half a pixel's leeway: engines round a box's edges differently.
    onScreen: boxes.length > 0 && boxes.every((box) =>
      box.top >= -0.5 && box.left >= -0.5 && box.bottom <= innerHeight + 0.5 && box.right <= innerWidth + 0.5),
  };
}

// Where the terminal's record is, seen from the large field.
function recordPlace() {
  const field = document.getElementById('field').getBoundingClientRect();
  const terminal = document.getElementById('terminal-frame').getBoundingClientRect();
  if (terminal.left >= field.right) return 'beside';
  if (terminal.top >= field.bottom) return 'below';
  return `overlapping: field ${JSON.stringify(field)}, terminal ${JSON.stringify(terminal)}`;
}

function assertLarge(seen, what, screen) {
  const where = `${what} on the ${screen.name} (${screen.width}×${screen.height}): ${JSON.stringify(seen)}`;
  assert.ok(seen.height >= 28 && seen.font >= 28, where);
  assert.ok(seen.onScreen, where);
}

describe(named('the drill on every screen'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(screen) {
    const page = await shared.browser.newPage();
    await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: 1 });
    await page.goto(`${shared.server.origin}/index.html`);
    return page;
  }

  // From the chooser, as a pupil starts: the tables, the keypad or not, Starta.
  async function start(page, { tables = ['a'], words = false, keypad = false } = {}) {
    for (const table of tables) await page.click(`[id="more-${table}"]`);
    const ticked = (id) => page.$eval(`#${id}`, (box) => box.checked);
    if (words !== await ticked('words')) await page.click('#words');
    if (keypad !== await ticked('show-keypad')) await page.click('#show-keypad');
    await page.click('#start');
    return nextQuestion(page);
  }

  test('the question, the typed answer and the verdict are 28 px or more and on the screen, the record beside or below', async () => {
    const cases = [
      ...SCREENS.map((screen) => ({ screen, words: false })),
      { screen: SCREENS[0], words: true },
      { screen: SCREENS[2], words: true },
      { screen: { ...SCREENS[3], name: 'Chromebook with the keypad', keypad: true, picture: null }, words: false },
      { screen: { name: 'phone held sideways', width: 740, height: 360, keypad: true }, words: true },
    ];
    for (const { screen, words } of cases) {
      const page = await open(screen);
      const asked = await start(page, { words, keypad: screen.keypad });
      const what = words ? ' in words' : '';
      await page.waitForFunction((text) => document.getElementById('field-question').textContent.startsWith(text),
        { timeout: 10000 }, asked.text);
      assertLarge(await page.evaluate(drawn, 'field-question'), `the question${what}`, screen);

      // A wrong answer (no question of addition has 99 for its answer).
      const wrong = String(asked.answer === null ? 99 : asked.answer + 1);
      await page.keyboard.type(wrong);
      await page.waitForFunction((text) => document.getElementById('field-answer').textContent === text,
        { timeout: 10000 }, wrong);
      assertLarge(await page.evaluate(drawn, 'field-answer'), `the typed answer${what}`, screen);

      await page.keyboard.press('Enter');
      const next = await nextQuestion(page, asked.row);
      await page.waitForFunction((text) => document.getElementById('field-last').textContent.includes(text),
        { timeout: 10000 }, `${wrong} Fel.`);
      assertLarge(await page.evaluate(drawn, 'field-last'), `the verdict${what}`, screen);
      await page.waitForFunction((text) => document.getElementById('field-question').textContent.startsWith(text),
        { timeout: 10000 }, next.text);
      assertLarge(await page.evaluate(drawn, 'field-question'), `the next question${what}`, screen);
      assert.match(await page.evaluate(recordPlace), /^(beside|below)$/, `${screen.name}${what}`);
      if (screenshots && screen.picture && !words) {
        await page.keyboard.type(String(next.answer).slice(0, 1));
        await page.waitForFunction(() => document.getElementById('field-answer').textContent !== '', { timeout: 10000 });
        await page.screenshot({ path: join(screenshots, `${screen.picture}.png`) });
      }
      await page.close();
    }
  });

  test('a drill starts at the top, however far down the chooser was scrolled', async () => {
    const phone = SCREENS[0];
    const page = await open(phone);
    await page.click('[id="more-a"]');
    await page.evaluate(() => document.getElementById('show-keypad').scrollIntoView({ block: 'end' }));
    await page.click('#show-keypad');
    const scrolled = await page.evaluate(() => scrollY);
    assert.ok(scrolled > 0, 'the chooser was scrolled down to tick the keypad');
    await page.click('#start');
    const asked = await nextQuestion(page);
    await page.keyboard.type(`${asked.answer + 1}\r`);
    await nextQuestion(page, asked.row);
    await page.waitForFunction(() => document.getElementById('field-last').textContent.includes('Fel.'), { timeout: 10000 });
    assert.equal(await page.evaluate(() => scrollY), 0);
    assertLarge(await page.evaluate(drawn, 'field-last'), 'the verdict after a scrolled chooser', phone);
    await page.close();
  });

  test('at 200 % zoom the question stays in sight while the record grows and when the terminal is clicked', async () => {
    // A Chromebook's 1366 × 768 at 200 %: 683 × 384 CSS pixels.
    const zoomed = { name: 'Chromebook at 200 %', width: 683, height: 384 };
    const page = await open(zoomed);
    let asked = await start(page);
    // Each answer takes the terminal's cursor, and its input, two rows down.
    for (let answered = 0; answered < 14; answered++) {
      await page.keyboard.type(`${asked.answer}\r`);
      asked = await nextQuestion(page, asked.row);
      await page.waitForFunction((text) => document.getElementById('field-question').textContent.startsWith(text),
        { timeout: 10000 }, asked.text);
      assertLarge(await page.evaluate(drawn, 'field-question'), `question ${answered + 2}`, zoomed);
    }
    assertLarge(await page.evaluate(drawn, 'field-last'), 'the last verdict', zoomed);
    await page.evaluate(() => document.activeElement.blur());
    await page.click('#terminal');
    assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('#terminal textarea')), true);
    assertLarge(await page.evaluate(drawn, 'field-question'), 'the question once the terminal is clicked', zoomed);
    await page.keyboard.type('1');
    await page.waitForFunction(() => document.getElementById('field-answer').textContent === '1', { timeout: 10000 });
    assertLarge(await page.evaluate(drawn, 'field-answer'), 'the typed answer', zoomed);
    await page.close();
  });

  test('the list\'s offer and its Ja and Nej are side by side held sideways, one under the other upright', async () => {
    for (const screen of [SCREENS[2], SCREENS[1], SCREENS[0]]) {
      const page = await open(screen);
      const asked = await start(page, { keypad: true });
      await page.keyboard.type(`${asked.answer + 1}\r`);
      await nextQuestion(page, asked.row);
      await page.click('#key-sluta');
      await waitForLine(page, /\[nj\] $/);
      await page.waitForFunction(() => !document.getElementById('key-ja').hidden && /\[nj\]/.test(document.getElementById('field-now').textContent),
        { timeout: 10000 });
      const boxes = await page.evaluate(() => Object.fromEntries(['field-now', 'key-ja', 'key-nej'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [id, { left: box.left, top: box.top, right: box.right, bottom: box.bottom }];
      })));
      const offer = boxes['field-now'];
      const where = `${screen.name}: ${JSON.stringify(boxes)}`;
      for (const key of [boxes['key-ja'], boxes['key-nej']]) {
        assert.ok(key.top >= 0 && key.left >= 0 && key.bottom <= screen.height && key.right <= screen.width, where);
      }
      assert.ok(offer.top >= 0 && offer.bottom <= screen.height, where);
      const ja = boxes['key-ja'];
      // The gap between the offer's words and the nearer key, across or down.
      const gap = ja.left >= offer.right ? ja.left - offer.right : ja.top - offer.bottom;
      assert.ok(gap >= 0 && gap <= 40, `${where}: ${gap} px apart`);
      if (ja.left >= offer.right) assert.ok(ja.top < offer.bottom && ja.bottom > offer.top, `${where}: side by side`);
      assert.match(await page.$eval('#field-now', (element) => element.textContent), /\[nj\]/);
      await page.click('#key-nej');
      await page.close();
    }
  });

  test('the end of a drill leaves the terminal as wide as it was, and "Kör igen" clear of it', async () => {
    for (const screen of [...SCREENS, { ...SCREENS[3], name: 'Chromebook with the keypad', keypad: true }]) {
      const page = await open(screen);
      const asked = await start(page, { keypad: screen.keypad });
      await page.keyboard.type(`${asked.answer + 1}\r`);
      await nextQuestion(page, asked.row);
      await page.keyboard.press('Escape');
      await waitForLine(page, /\[nj\] $/);
      // The terminal is fitted to a new width on the next frame: measured
      // once two frames have passed.
      const measure = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
        const box = (id) => {
          const { left, right, top, bottom } = document.getElementById(id).getBoundingClientRect();
          return { left, right, top, bottom };
        };
        resolve({ terminal: box('terminal-frame'), scale: document.getElementById('terminal').style.transform, after: box('after') });
      })));
      const during = await page.evaluate(measure);
      await page.keyboard.press('n');
      assert.equal(await waitForEnd(page), 0);
      await page.waitForSelector('#again', { visible: true });
      const ended = await page.evaluate(measure);
      const where = `${screen.name}: during the drill ${JSON.stringify(during)}, at its end ${JSON.stringify(ended)}`;
      const across = ({ terminal, scale }) => [terminal.left, terminal.right, scale];
      assert.deepEqual(across(ended), across(during), where);
      const { terminal, after } = ended;
      assert.ok(after.right <= terminal.left || after.left >= terminal.right || after.bottom <= terminal.top ||
                after.top >= terminal.bottom, where);
      await page.close();
    }
  });

  test('the picture of a drill: squares of 44 px on a phone, the page no wider, and a tapped square\'s words in sight', async () => {
    for (const screen of [SCREENS[0], SCREENS[3]]) {
      const page = await open(screen);
      await page.click('[id="more-a"]');
      await page.click('[id="more-m"]');
      await page.click('#start');
      await missOneAndEscape(page);
      await page.keyboard.press('n');
      assert.equal(await waitForEnd(page), 0);
      await page.waitForSelector('#results .fact-grid button.fact');
      const sizes = await page.evaluate(() => [...document.querySelectorAll('#results .fact-grid button.fact')].map((square) => {
        const box = square.getBoundingClientRect();
        return Math.min(box.width, box.height);
      }));
      assert.equal(sizes.length, 200);
      assert.ok(Math.min(...sizes) >= 44, `${screen.name}: squares of ${Math.min(...sizes)} px`);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), `${screen.name}: wider than the screen`);
      // Where a picture is wider than the screen, a line says it moves.
      await page.waitForFunction((narrow) => [...document.querySelectorAll('#results .fact-more')]
        .every((line) => line.checkVisibility() === narrow), { timeout: 10000 }, screen.width < 500);

      // Squares high and low in each picture, each scrolled to the top and
      // to the foot of the screen before it is tapped.
      const picked = ['tbody tr:first-child td:last-child', 'tbody tr:last-child td:nth-child(2)'].flatMap((cell) =>
        [1, 2].map((picture) => `#results .fact-picture:nth-of-type(${picture}) ${cell} button`));
      for (const selector of picked) {
        for (const block of ['start', 'end']) {
          await page.$eval(selector, (square, where) => square.scrollIntoView({ block: where, inline: 'nearest' }), block);
          await page.click(selector);
          const seen = await page.$eval(selector, (square) => {
            const said = document.getElementById('results-said');
            const box = said.getBoundingClientRect();
            const tapped = square.getBoundingClientRect();
            return {
              said: said.textContent,
              wanted: square.getAttribute('aria-label'),
              onScreen: box.top >= -0.5 && box.bottom <= innerHeight + 0.5 && box.left >= -0.5 && box.right <= innerWidth + 0.5,
              squareOnScreen: tapped.top >= -0.5 && tapped.bottom <= innerHeight + 0.5, top: tapped.top,
              notCovered: document.elementFromPoint(tapped.left + tapped.width / 2, tapped.top + tapped.height / 2) === square,
            };
          });
          const where = `${screen.name}, ${selector} at the ${block}: ${JSON.stringify(seen)}`;
          assert.equal(seen.said, seen.wanted, where);
          assert.ok(seen.onScreen && seen.squareOnScreen && seen.notCovered, where);
        }
      }
      await page.close();
    }
  });

  test('the notice that refuses a fifth choice is whole on the screen', async () => {
    for (const screen of [SCREENS[0], { name: 'small phone', width: 320, height: 568 }]) {
      const page = await open(screen);
      for (const table of ['a', 's', 'm', 'd']) await page.click(`[id="more-${table}"]`);
      await page.click('[id="more-d"]');
      const notice = await page.$eval('#notice', (element) => {
        const box = element.getBoundingClientRect();
        return { text: element.textContent, top: box.top, bottom: box.bottom };
      });
      assert.equal(notice.text, 'Du kan välja högst fyra. Ta bort ett först.');
      assert.ok(notice.top >= 0 && notice.bottom <= screen.height, `${screen.name}: ${JSON.stringify(notice)}`);
      // The + just tapped is still in sight.
      assert.ok(await page.$eval('[id="more-d"]', (button) => button.getBoundingClientRect().top >= 0));
      await page.close();
    }
  });

  test('an end the pupil did not choose says the drill stopped; its status is folded away for the teacher', async () => {
    const page = await open(SCREENS[0]);
    await start(page);
    // The drill's end as the page shows it, for a status the program never
    // gives in a drill: the module as it is on the site.
    const seen = await page.evaluate(async () => {
      const end = await import('./drill-end.js');
      end.showEnd(77);
      const shown = (id) => document.getElementById(id).checkVisibility();
      const before = { status: document.getElementById('status').textContent, code: shown('status-code') };
      document.querySelector('#status-detail summary').click();
      return { ...before, opened: shown('status-code'), told: document.getElementById('status-code').textContent };
    });
    assert.deepEqual(seen, { status: 'Övningen avbröts.', code: false, opened: true, told: 'Programmet slutade med status 77.' });
    await page.close();
  });
});
