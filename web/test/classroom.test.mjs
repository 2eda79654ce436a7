// The classroom page: choosing a drill, a link for the class, the keypad on
// a touch screen, the worksheet, offline use, progress, reading aloud and
// accessibility, in headless chromium.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { createRequire } from 'node:module';

import {
  missOneAndEscape, nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite, site, startServer,
  waitForEnd, waitForLine
} from './browser.mjs';

const skip = reasonToSkip();
const screenshots = process.env.MULBO_SCREENSHOTS;
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const makeServiceWorker = new URL('../make-sw.mjs', import.meta.url).pathname;
const serviceWorkerTemplate = new URL('../sw.js.in', import.meta.url).pathname;


// Headless chromium has no voices: one Swedish voice, and what it is asked
// to say, recorded. The print dialog cannot be open while a PDF is made.
function stubs() {
  window.spoken = [];
  const voice = { lang: 'sv-SE', name: 'Teströst', voiceURI: 'test', localService: true, default: true };
  speechSynthesis.getVoices = () => [voice];
  speechSynthesis.speak = (utterance) => window.spoken.push({ text: utterance.text, lang: utterance.lang });
  window.print = () => { window.printAsked = true; };
}

describe('the classroom page', { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(search = '', { viewport, origin = shared.server.origin } = {}) {
    const page = await shared.browser.newPage();
    if (viewport) await page.setViewport(viewport);
    await page.evaluateOnNewDocument(stubs);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${origin}/index.html${search}`);
    return page;
  }

  const command = (page) => page.$eval('#command', (element) => element.value);
  const click = (page, selector) => page.click(selector);

  test('the choices make the command line, and a fifth switch is refused', async () => {
    const page = await open();
    await click(page, '[id="more-a"]');  // nothing is chosen at first
    await click(page, '[id="more-a"]');
    await click(page, '[id="more-s3"]');
    await click(page, '#words');
    assert.equal(await command(page), 'mulbo -a -a -s3 -l');
    await click(page, '[id="more-m"]');  // a fifth
    assert.equal(await command(page), 'mulbo -a -a -s3 -l');
    assert.match(await page.$eval('#notice', (element) => element.textContent), /^Du kan välja högst fyra\. Ta bort ett först\.$/);
    if (screenshots) await page.screenshot({ path: join(screenshots, 'web-chooser.png'), fullPage: true });
    await click(page, '#start');
    await waitForLine(page, /^300 frågor\.$/);
    const asked = await nextQuestion(page);
    assert.match((await screenLines(page))[asked.row], /^[A-ZÅ][a-zåäö]+ .*\? $/);  // in words
    assert.equal(new URL(page.url()).search, '?-a+-a+-s3+-l');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a typed bad command line shows the program\'s message and help', async () => {
    const page = await open();
    await page.$eval('#teacher', (element) => { element.open = true; });
    await page.$eval('#typed', (element) => { element.value = ''; });
    await page.type('#typed', 'mulbo -a -q');
    await click(page, '#start');
    assert.equal(await waitForEnd(page), 1);
    const lines = await screenLines(page);
    assert.ok(lines.includes("Ogiltig omkopplare: 'q'"), lines.join('\n'));
    assert.ok(lines.some((line) => line.startsWith('  -d ')));
    assert.equal(await page.$eval('#after', (element) => element.hidden), false);
    // Running the same command line again would only repeat the message.
    assert.equal(await page.$eval('#again', (element) => element.hidden), true);
    await click(page, '#choose');
    assert.equal(await page.$eval('#chooser', (element) => element.hidden), false);
    await page.close();
  });

  test('a shared link starts the drill it names', async () => {
    const page = await open();
    await click(page, '[id="more-m"]');
    await click(page, '[id="more-d"]');
    await click(page, '#share');
    const link = await (await page.waitForFunction(() => window.mulboTest.sharedLink)).jsonValue();
    assert.equal(new URL(link).search, '?-m+-d');
    await page.close();
    const pupil = await shared.browser.newPage();
    await pupil.goto(link);
    await waitForLine(pupil, /^190 frågor\.$/);
    await nextQuestion(pupil);
    await pupil.close();
  });

  test('the keypad, tapped, answers right and wrong and ends with Sluta and Ja', async () => {
    const phone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };
    const page = await open('?-a', { viewport: phone });
    assert.equal(await page.$eval('#keypad', (element) => element.hidden), false);
    const names = { '\r': 'svara', '\x1b': 'sluta', '\x7f': 'sudda', j: 'ja', n: 'nej' };
    const tap = async (keys) => {
      for (const key of keys) await page.tap(`#key-${names[key] ?? key}`);
    };
    let asked = await nextQuestion(page);
    await tap(String(asked.answer));
    await tap('\r');
    const first = asked;
    asked = await nextQuestion(page, asked.row);
    assert.equal((await screenLines(page))[first.row], `${first.text}= ${first.answer} Rätt!`);
    await tap(String(asked.answer + 1));
    if (screenshots) await page.screenshot({ path: join(screenshots, 'web-keypad.png'), fullPage: true });
    await tap('\r');
    const wrong = asked;
    asked = await nextQuestion(page, asked.row);
    assert.match((await screenLines(page))[wrong.row], / Fel\. +.* är \d+\.$/);
    await tap('\x1b');
    await page.waitForFunction(() => !document.getElementById('key-ja').hidden);
    await tap('j');
    assert.equal(await waitForEnd(page), 0);
    assert.match(await page.evaluate(() => window.mulboTest.printed), /\(  1\) {2}/);
    assert.ok((await screenLines(page)).some((line) => line.endsWith('[nj] ja')));
    await page.close();
  });

  test('read aloud: each question and verdict is handed to speech in Swedish', async () => {
    const page = await open();
    await page.waitForFunction(() => !document.getElementById('read-aloud-choice').hidden);
    await click(page, '#read-aloud');
    await click(page, '[id="more-a"]');
    await click(page, '#start');
    const asked = await nextQuestion(page);
    await page.keyboard.type(`${asked.answer}\r`);
    const missed = await nextQuestion(page, asked.row);
    await page.keyboard.type(`${missed.answer + 1}\r`);
    await nextQuestion(page, missed.row);
    const spoken = await page.evaluate(() => window.spoken);
    const sum = (text) => text.replace('+', ' plus ');
    assert.deepEqual(spoken.slice(0, 4), [
      { text: `${sum(asked.text)}?`, lang: 'sv-SE' },
      { text: 'Rätt!', lang: 'sv-SE' },
      { text: `${sum(missed.text)}?`, lang: 'sv-SE' },
      { text: `Fel. ${sum(missed.text)} är ${missed.answer}.`, lang: 'sv-SE' },
    ]);
    assert.equal(spoken.length, 5);
    await page.close();
  });

  test('the bar shows the questions done after each pass, and all at the end', async () => {
    const page = await open('?-d');
    let row = -1;
    for (let right = 0; right < 3; right++) {
      const asked = await nextQuestion(page, row);
      row = asked.row;
      await page.keyboard.type(`${asked.answer}\r`);
    }
    const missed = await nextQuestion(page, row);
    row = missed.row;
    await page.keyboard.type(`${missed.answer + 1}\r`);
    await page.waitForFunction(() => window.mulboTest.progress !== null);
    assert.deepEqual(await page.evaluate(() => window.mulboTest.progress), { done: 3, total: 90, pass: 1 });
    assert.equal(await page.$eval('#progress-text', (element) => element.textContent), '3 av 90 klara');
    assert.equal(await page.$eval('#progress', (element) => element.value), 3);
    // 87 still in play, the missed one among them: a pass of 87 right answers
    // leaves it alone in play, and one more right answer ends the drill.
    for (let answered = 0; answered < 88; answered++) {
      const asked = await nextQuestion(page, row);
      row = asked.row;
      await page.keyboard.type(`${asked.answer}\r`);
    }
    assert.equal(await waitForEnd(page), 0);
    const progress = await page.evaluate(() => window.mulboTest.progress);
    assert.equal(progress.done, 90);
    assert.equal(progress.total, 90);
    assert.equal(await page.$eval('#progress-text', (element) => element.textContent), '90 av 90 klara');
    await page.close();
  });

  test('the worksheet holds the list and the date, on A4', async () => {
    const today = () => new Date().toLocaleDateString('sv-SE', { year: 'numeric', month: 'long', day: 'numeric' });
    // The sheet has the day it was made on, which may be either of these.
    const dates = [today()];
    const page = await open('?-s');
    const asked = await missOneAndEscape(page);
    await page.keyboard.type('j');
    assert.equal(await waitForEnd(page), 0);
    await page.waitForFunction(() => window.printAsked === true);
    const work = mkdtempSync(join(tmpdir(), 'mulbo-sheet-'));
    try {
      const pdf = join(work, 'sheet.pdf');
      writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
      execFileSync('pdftotext', ['-layout', pdf, join(work, 'sheet.txt')]);
      const text = readFileSync(join(work, 'sheet.txt'), 'utf8').replace(/\s+/g, ' ');
      dates.push(today());
      assert.ok(dates.some((date) => text.includes(`Mulbo – övningslista ${date}`)), text);
      assert.ok(text.includes(`M_u_l_b_o - Att öva mer på: ( 1) ${asked.text}= ${asked.answer} ----- ( 1)`), text);
      const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
      assert.match(info, /Page size: +84[12]\.\d+ x 59[45]\.\d+ pts \(A4\)/);  // landscape
      assert.match(info, /Pages: +1\b/);
      if (screenshots) {
        execFileSync('pdftoppm', ['-png', '-r', '50', '-singlefile', pdf, join(screenshots, 'web-worksheet')]);
      }
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
    await page.close();
  });

  test('after one visit a drill runs with the server gone and no network', async () => {
    const own = await startServer();
    const page = await open('?-a', { origin: own.origin });
    // The first visit installs the service worker; it serves the pages
    // loaded after it, such as this reload.
    await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active.state === 'activated',
                               { polling: 50 });
    await own.stop();
    await page.setOfflineMode(true);
    await page.reload();
    await waitForLine(page, /^100 frågor\.$/);
    const asked = await nextQuestion(page);
    await page.keyboard.type(`${asked.answer}\r`);
    await waitForLine(page, / Rätt!$/);
    await page.close();
  });

  test('a new version of the site replaces the old cache', async () => {
    const copy = mkdtempSync(join(tmpdir(), 'mulbo-site-'));
    cpSync(site, copy, { recursive: true });
    const own = await startServer(copy);
    const page = await open('', { origin: own.origin });
    const cachesNow = async () => {
      await page.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.ready;
        return !registration.installing && !registration.waiting && registration.active.state === 'activated';
      }, { polling: 50 });
      return page.evaluate(() => caches.keys());
    };
    try {
      const first = await cachesNow();
      assert.equal(first.length, 1);
      // A changed file makes a new service worker with a new cache name.
      writeFileSync(join(copy, 'mulbo.css'), `${readFileSync(join(copy, 'mulbo.css'), 'utf8')}\n/* new */\n`);
      execFileSync(process.execPath, [makeServiceWorker, serviceWorkerTemplate, copy]);
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      await page.waitForFunction(
        async (old) => (await caches.keys()).length === 1 && !(await caches.keys()).includes(old),
        { polling: 50, timeout: 10000 },
        first[0],
      );
      const cached = await page.evaluate(async () =>
        (await (await caches.match('mulbo.css', { ignoreSearch: true })).text()).includes('/* new */'));
      assert.ok(cached);
    } finally {
      await page.close();
      await own.stop();
      rmSync(copy, { recursive: true, force: true });
    }
  });

  test('an accessibility check finds nothing to mend, before and during a drill', async () => {
    const page = await shared.browser.newPage();
    await page.setBypassCSP(true);  // only to run the checker itself
    await page.evaluateOnNewDocument(stubs);
    await page.goto(`${shared.server.origin}/index.html`);
    const check = async () => {
      await page.addScriptTag({ path: axePath });
      return page.evaluate(async () => {
        const results = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] });
        return results.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`);
      });
    };
    assert.deepEqual(await check(), []);
    await click(page, '[id="more-a"]');
    await click(page, '#start');
    await nextQuestion(page);
    assert.deepEqual(await check(), []);
    await page.close();
  });
});
