// The page as a pupil meets it on a phone, a tablet and a Chromebook: what
// can be read, what fits, where keys and taps go, the offer, errors, Back,
// and a chooser that does not wait for the drill's code. Touch is emulated
// on phone and tablet viewports; the Chromebook has a keyboard.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite, touch, waitForEnd, waitForLine,
} from './browser.mjs';

const skip = reasonToSkip();
const screenshots = process.env.MULBO_SCREENSHOTS;

const PHONE = touch(360, 740);
const CHROMEBOOK = { width: 1366, height: 768, deviceScaleFactor: 1 };
const KEY_NAMES = { '\r': 'svara', '\x1b': 'sluta', '\x7f': 'sudda', j: 'ja', n: 'nej' };

// The largest size in CSS pixels, as drawn, at which `text` is shown on
// the screen (transforms included); 0 when it is not shown.
function shownSize(text) {
  let largest = 0;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.replace(/\u00a0/g, ' ').includes(text)) continue;
    const element = node.parentElement;
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    if (box.width === 0 || box.height === 0 || style.visibility === 'hidden' || style.opacity === '0') continue;
    if (box.right <= 0 || box.left >= innerWidth || box.bottom <= 0 || box.top >= innerHeight) continue;
    if (style.color === 'rgba(0, 0, 0, 0)') continue; // the emulator's unseen copy for screen readers
    const scale = element.offsetHeight > 0 ? box.height / element.offsetHeight : 1;
    largest = Math.max(largest, parseFloat(style.fontSize) * scale);
  }
  return largest;
}

// The terminal's text as drawn, in CSS pixels.
function terminalTextSize() {
  const rows = document.querySelector('#terminal .xterm-rows');
  const terminal = document.getElementById('terminal');
  return parseFloat(getComputedStyle(rows).fontSize) * (terminal.getBoundingClientRect().width / terminal.offsetWidth);
}

// What the terminal shows, drawn on the next frame.
const waitForDrawn = (page, text) => page.waitForFunction(
  (shown) => [...document.querySelectorAll('#terminal .xterm-rows > div')]
    .some((row) => row.textContent.replace(/\u00a0/g, ' ').includes(shown)),
  { timeout: 5000 }, text);

// The size, as drawn, of a line of the page whose whole text is `text`.
function lineSize(text) {
  let largest = 0;
  for (const element of document.querySelectorAll('body *')) {
    if (element.closest('#terminal') || element.textContent.replace(/\u00a0/g, ' ').trim() !== text) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.bottom <= 0 || box.top >= innerHeight) continue;
    for (const part of [element, ...element.querySelectorAll('*')]) {
      largest = Math.max(largest, parseFloat(getComputedStyle(part).fontSize));
    }
  }
  return largest;
}

describe('the page as a pupil uses it', { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(search = '', viewport = CHROMEBOOK, { beforeLoad } = {}) {
    const page = await shared.browser.newPage();
    await page.setViewport(viewport);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${shared.server.origin}/index.html${search}`);
    return page;
  }
  const tap = async (page, keys) => {
    for (const key of keys) await page.tap(`#key-${KEY_NAMES[key] ?? key}`);
  };
  const focused = (page) => page.evaluate(() => {
    const element = document.activeElement;
    return element?.id || element?.closest('#terminal')?.id || element?.tagName;
  });

  test('on a phone the question, the typed answer and the verdict are large; tablets show the terminal readable', async () => {
    const page = await open('?-a', PHONE);
    const asked = await nextQuestion(page);
    assert.ok(await page.evaluate(shownSize, asked.text) >= 28, `question at ${await page.evaluate(shownSize, asked.text)} px`);
    const wrong = String(asked.answer + 1);
    await tap(page, wrong);
    // The answer typed so far, large, right behind the question.
    await page.waitForFunction((line) => document.body.textContent.includes(line), { timeout: 5000 }, `${asked.text}= ${wrong}`);
    const typedSize = await page.evaluate(lineSize, `${asked.text}= ${wrong}`);
    assert.ok(typedSize >= 28, `typed answer at ${typedSize} px`);
    await tap(page, '\r');
    await nextQuestion(page, asked.row);
    const verdict = `Fel. ${asked.text} är ${asked.answer}.`;
    assert.ok(await page.evaluate(shownSize, verdict) >= 20, `verdict at ${await page.evaluate(shownSize, verdict)} px`);
    if (screenshots) await page.screenshot({ path: join(screenshots, 'web-phone.png') });
    await page.close();

    for (const viewport of [touch(768, 1024), touch(1024, 768), CHROMEBOOK]) {
      const tablet = await open('?-a', viewport);
      await nextQuestion(tablet);
      const size = await tablet.evaluate(terminalTextSize);
      assert.ok(size >= 15, `${viewport.width}×${viewport.height}: terminal text at ${size} px`);
      await tablet.close();
    }
  });

  test('nothing is wider than the screen, held sideways the keypad is beside the question, and nothing moves when the bar appears', async () => {
    for (const width of [320, 360, 412]) {
      const page = await open('', touch(width, 740));
      const chooserWidth = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(chooserWidth <= width, `chooser ${chooserWidth} px wide on ${width}`);
      await page.tap('[id="more-a"]');
      await page.tap('#start');
      await nextQuestion(page);
      const drillWidth = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(drillWidth <= width, `drill ${drillWidth} px wide on ${width}`);
      await page.close();
    }

    for (const viewport of [touch(1024, 768), touch(740, 360)]) {
      const page = await open('?-a', viewport);
      const asked = await nextQuestion(page);
      await tap(page, `${asked.answer + 1}\r`);
      await nextQuestion(page, asked.row);
      await waitForDrawn(page, `${asked.text} är ${asked.answer}.`);
      if (screenshots && viewport.width === 740) await page.screenshot({ path: join(screenshots, 'web-landscape.png') });
      const where = await page.evaluate((question, verdict) => {
        const onScreen = (box) => box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
        const keys = [...document.querySelectorAll('#keypad button:not([hidden])')];
        const shownWith = (text) => {
          const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            if (!node.textContent.replace(/\u00a0/g, ' ').includes(text)) continue;
            const box = node.parentElement.getBoundingClientRect();
            if (box.width > 0 && getComputedStyle(node.parentElement).color !== 'rgba(0, 0, 0, 0)' && onScreen(box)) return true;
          }
          return false;
        };
        const keypad = document.getElementById('keypad').getBoundingClientRect();
        const terminal = document.getElementById('terminal-frame').getBoundingClientRect();
        return {
          keysOnScreen: keys.length === 13 && keys.every((key) => onScreen(key.getBoundingClientRect())),
          beside: keypad.left >= terminal.right,
          question: shownWith(question),
          verdict: shownWith(verdict),
          width: document.documentElement.scrollWidth,
        };
      }, `${asked.text}=`, `${asked.text} är ${asked.answer}.`);
      assert.deepEqual(where, { keysOnScreen: true, beside: true, question: true, verdict: true, width: viewport.width },
        `${viewport.width}×${viewport.height}`);
      await page.close();
    }

    for (const viewport of [PHONE, CHROMEBOOK]) {
      const page = await open('?-d', viewport);
      const places = () => page.evaluate(() =>
        ['terminal-frame', 'keypad', 'field'].map((id) => JSON.stringify(document.getElementById(id).getBoundingClientRect())));
      const asked = await nextQuestion(page);
      const before = await places();
      await page.focus('#terminal textarea');
      await page.keyboard.type(`${asked.answer + 1}\r`); // a wrong answer ends the first pass
      await page.waitForFunction(() => !document.getElementById('progress-box').hidden);
      await nextQuestion(page, asked.row);
      assert.deepEqual(await places(), before, `${viewport.width}×${viewport.height}`);
      await page.close();
    }
  });

  test('after a tap on the keypad the keyboard still answers, and no on-screen keyboard is asked for', async () => {
    const page = await open('?-a', touch(412, 915));
    let asked = await nextQuestion(page);
    await tap(page, `${asked.answer}\r`);
    const tapped = asked;
    asked = await nextQuestion(page, asked.row);
    assert.equal((await screenLines(page))[tapped.row], `${tapped.text}= ${tapped.answer} Rätt!`);
    assert.equal(await focused(page), 'terminal');
    await page.keyboard.type(`${asked.answer}`);
    await page.keyboard.press('Enter');
    const typed = asked;
    asked = await nextQuestion(page, asked.row);
    assert.equal((await screenLines(page))[typed.row], `${typed.text}= ${typed.answer} Rätt!`);
    assert.equal(await page.$eval('#terminal textarea', (input) => input.inputMode), 'none');
    await page.close();
  });

  test('text that arrives without key events reaches the program', async () => {
    const page = await open('?-a');
    const asked = await nextQuestion(page);
    await page.focus('#terminal textarea');
    for (const digit of String(asked.answer)) await page.keyboard.sendCharacter(digit);
    await page.keyboard.press('Enter');
    await nextQuestion(page, asked.row);
    assert.equal((await screenLines(page))[asked.row], `${asked.text}= ${asked.answer} Rätt!`);
    await page.close();
  });

  test('during a drill no key moves the focus out of the terminal or scrolls the page', async () => {
    const page = await open('?-a', touch(360, 740));
    let asked = await nextQuestion(page);
    await page.evaluate(() => window.scrollTo(0, 0));
    for (const key of ['Tab', 'PageDown', 'End', 'F5', 'ArrowDown']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await focused(page), 'terminal');
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    await page.keyboard.type(`${asked.answer}\r`);
    const answered = asked;
    asked = await nextQuestion(page, asked.row);
    assert.equal((await screenLines(page))[answered.row], `${answered.text}= ${answered.answer} Rätt!`);
    await page.close();
  });

  test('Ctrl-C and Ctrl-\\ end the drill with status 130 and 131, the screen left on a fresh line', async () => {
    for (const [key, status] of [['c', 130], ['Backslash', 131]]) {
      const page = await open('?-m');
      const asked = await nextQuestion(page);
      await page.focus('#terminal textarea');
      await page.keyboard.type('1');
      await page.keyboard.down('Control');
      await page.keyboard.press(key);
      await page.keyboard.up('Control');
      assert.equal(await waitForEnd(page), status, key);
      const lines = await screenLines(page);
      assert.equal(lines[asked.row], `${asked.text}= 1`);
      const cursor = await page.evaluate(() => window.mulboTest.cursor());
      assert.deepEqual([cursor.row, cursor.column], [asked.row + 1, 0], key);
      assert.equal(lines.slice(asked.row + 1).join(''), '', key);
      await page.close();
    }
  });

  test('sound starts on the first key, Enter included', async () => {
    const page = await open('?-a', CHROMEBOOK, {
      beforeLoad: () => {
        window.tones = [];
        const create = AudioContext.prototype.createOscillator;
        AudioContext.prototype.createOscillator = function createOscillator() {
          window.tones.push(this.state);
          return create.call(this);
        };
      },
    });
    await nextQuestion(page);
    await page.focus('#terminal textarea');
    await page.keyboard.press('Enter'); // no answer: the low tone
    await waitForLine(page, /Försök igen\.$/);
    assert.deepEqual(await page.evaluate(() => window.tones), ['running']);
    await page.close();
  });

  test('while the list is offered the keypad shows only Ja and Nej', async () => {
    const page = await open('?-a', PHONE);
    const asked = await nextQuestion(page);
    await tap(page, `${asked.answer + 1}\r`);
    await nextQuestion(page, asked.row);
    await tap(page, '\x1b');
    await waitForLine(page, /\[nj\] $/);
    await page.waitForFunction(() => !document.getElementById('key-ja').hidden);
    const shown = await page.$$eval('#keypad button', (buttons) =>
      buttons.filter((button) => button.getBoundingClientRect().width > 0).map((button) => button.textContent));
    assert.deepEqual(shown, ['Ja', 'Nej']);
    await tap(page, 'n');
    assert.equal(await waitForEnd(page), 0);
    await page.close();
  });

  test('"n" and then Enter at once ends the drill and does not start a new one', async () => {
    const page = await open('?-a');
    const asked = await nextQuestion(page);
    await page.focus('#terminal textarea');
    await page.keyboard.type(`${asked.answer + 1}\r`);
    await nextQuestion(page, asked.row);
    await page.keyboard.press('Escape');
    await waitForLine(page, /\[nj\] $/);
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    assert.equal(await waitForEnd(page), 0);
    const lines = (await screenLines(page)).filter((line) => line !== '');
    assert.equal(lines.at(-1), 'Gör om detta någon annan gång.');
    assert.equal(await page.evaluate(() => window.mulboTest.status), 0);
    await page.close();
  });

  test('a bad command line: its message in plain view, the terminal at the message, and Välj annat focused', async () => {
    const page = await open('?-a+-q', PHONE);
    assert.equal(await waitForEnd(page), 1);
    await page.waitForFunction(() => document.body.innerText.includes("Ogiltig omkopplare: 'q'"));
    assert.ok(await page.evaluate(shownSize, "Ogiltig omkopplare: 'q'") >= 16);
    await waitForDrawn(page, "Ogiltig omkopplare: 'q'");
    assert.equal(await focused(page), 'choose');
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#chooser', (element) => element.hidden), false);
    await page.close();
  });

  test('Back during or after a drill returns to the chooser', async () => {
    const page = await open('?-a');
    // A link's drill has its entries from the pupil's first key.
    const first = await nextQuestion(page);
    await page.focus('#terminal textarea');
    await page.keyboard.type(`${first.answer}\r`);
    await nextQuestion(page, first.row);
    await page.goBack();
    assert.equal(new URL(page.url()).pathname, '/index.html');
    // A link's drill starts before the chooser is set up: the chooser shows
    // once it works.
    await page.waitForFunction(() => !document.getElementById('chooser').hidden, { timeout: 5000 });
    assert.equal(await page.$eval('#drill', (element) => element.hidden), true);

    // From the chooser, and Back after the drill has ended.
    await page.click('[id="more-a"]');
    await page.click('#start');
    const asked = await nextQuestion(page);
    await page.keyboard.press('Escape');
    assert.equal(await waitForEnd(page), 0);
    assert.notEqual(new URL(page.url()).search, '');
    await page.goBack();
    assert.equal(new URL(page.url()).search, '');
    assert.equal(await page.$eval('#chooser', (element) => element.hidden), false);
    assert.ok(asked.row > 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the chooser does not wait for the emulator or the program, which are fetched while it shows', async () => {
    const page = await open('', touch(360, 740));
    await page.waitForFunction(() => ['/mulbo.js', '/xterm/xterm.mjs'].every((name) =>
      performance.getEntriesByType('resource').some((entry) => entry.name.endsWith(name))));
    const timing = await page.evaluate(() => {
      const loaded = performance.getEntriesByType('navigation')[0].loadEventStart;
      const started = (name) => performance.getEntriesByType('resource').find((entry) => entry.name.endsWith(name))?.startTime;
      return { loaded, emulator: started('/xterm/xterm.mjs'), program: started('/mulbo.js') };
    });
    for (const name of ['emulator', 'program']) assert.ok(timing[name] >= timing.loaded, JSON.stringify(timing));
    await page.tap('[id="more-a"]');
    await page.tap('#start');
    await nextQuestion(page);
    await page.close();
  });
});
