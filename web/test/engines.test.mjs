// What differs between the engines, run in each (MULBO_ENGINE): nothing
// wrong in the console over whole drills at the four screen sizes, Back from
// a link's drill, text that a long press must not select, and the first
// tones of a drill heard.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  named, nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite, waitForEnd, waitForLine,
} from './browser.mjs';

const skip = reasonToSkip();
// A phone, a tablet upright and sideways, a Chromebook.
const SIZES = [[360, 740], [768, 1024], [1024, 768], [1366, 768]];

// Waits for the next question below `row`, the list's offer or the end:
// which came ('question', 'offer', 'end').
const nextStep = (page, row) => page.waitForFunction((below) => {
  if (window.mulboTest.status !== null) return 'end';
  if (window.mulboTest.lines().some((line) => /\[nj\] $/.test(line))) return 'offer';
  const cursor = window.mulboTest.cursor();
  return cursor.row > below && /= ?$/.test(cursor.text) ? 'question' : false;
}, { timeout: 10000, polling: 10 }, row).then((handle) => handle.jsonValue());

describe(named('the page in every engine'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(search, [width, height] = [1024, 768]) {
    const page = await shared.browser.newPage();
    await page.setViewport({ width, height });
    await page.goto(`${shared.server.origin}/index.html${search}`);
    await page.waitForSelector('#terminal textarea');
    await page.focus('#terminal textarea');
    return page;
  }

  test('a whole drill at each size leaves nothing wrong in the console', async () => {
    for (const size of SIZES) {
      const page = await open('?-d', size);
      await waitForLine(page, /^90 frågor\.$/);
      // One wrong answer, for its verdict; the missed question comes again.
      let row = -1;
      let step;
      for (let answered = 0; (step = await nextStep(page, row)) === 'question'; answered++) {
        const asked = await nextQuestion(page, row);
        row = asked.row;
        await page.keyboard.type(`${answered === 3 ? asked.answer + 1 : asked.answer}\r`);
      }
      if (step === 'offer') await page.keyboard.type('n');
      assert.equal(await waitForEnd(page), 0);
      assert.deepEqual(await page.problems(), [], `${size.join('×')}: ${(await screenLines(page)).join('\n')}`);
      await page.close();
    }
  });

  test('Back from a link\'s drill returns to the chooser, after the first key as after the first tap', async () => {
    for (const first of ['key', 'tap']) {
      // From a page before it, as a link is followed.
      const page = await shared.browser.newPage();
      await page.goto(`${shared.server.origin}/icon.svg`);
      await page.goto(`${shared.server.origin}/index.html?-a`);
      await page.waitForSelector('#terminal textarea');
      await page.focus('#terminal textarea');
      const asked = await nextQuestion(page);
      if (first === 'key') {
        await page.keyboard.type(`${asked.answer}\r`);
      } else {
        await page.click('#terminal');
        await page.focus('#terminal textarea');
      }
      await page.goBack();
      await page.waitForFunction(() => !document.getElementById('chooser').hidden, { timeout: 5000 });
      const address = new URL(await page.url());
      assert.equal(`${address.pathname}${address.search}`, '/index.html', first);
      assert.equal(await page.$eval('#drill', (element) => element.hidden), true, first);
      // Forward returns to the drill's address.
      await page.goForward();
      await page.waitForFunction(() => location.search === '?-a', { timeout: 5000 });
      await page.close();
    }
  });

  test('the keypad\'s labels and the shared link are selected as meant, prefixed where the engine needs it', async () => {
    const page = await shared.browser.newPage();
    await page.goto(`${shared.server.origin}/index.html`);
    await page.waitForSelector('#keypad button');
    const selection = (selector) => page.$eval(selector, (element) => {
      const style = getComputedStyle(element);
      return style.userSelect || style.webkitUserSelect;
    });
    assert.equal(await selection('#keypad button'), 'none');
    assert.equal(await selection('#shared-link'), 'all');
    await page.close();
  });
});
