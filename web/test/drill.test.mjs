// The program in a real browser: the same drill, messages and list as on
// Linux, drawn by the terminal emulator, with tones from Web Audio.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  engine, foreignRequests, lacks, missOneAndEscape, named, nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite,
  waitForEnd, waitForLine
} from './browser.mjs';

const skip = reasonToSkip();
const VERDICT_COLUMN = 40;
const RATE_LINE = /^Bra!!! {3}Du klarade \d+ frågor\/minut\. {3}☻ ☺ ☻ ☺ ☻$/;


const lineAt = async (page, row) => (await screenLines(page))[row];

describe(named('mulbo in the browser'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(commandLine, { beforeLoad } = {}) {
    const page = await shared.browser.newPage();
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(`${shared.server.origin}/index.html${commandLine}`);
    // The emulator comes after the page itself.
    await page.waitForSelector('#terminal textarea');
    await page.focus('#terminal textarea');
    return page;
  }

  test('answers right, wrong, empty and with a refused key show as on Linux', async () => {
    const page = await open('?-a');
    await waitForLine(page, /^100 frågor\.$/);
    const first = await nextQuestion(page);
    await page.keyboard.type('x');  // refused: nothing shown
    await page.keyboard.type(String(first.answer));
    await page.keyboard.press('Enter');
    const asked = await nextQuestion(page, first.row);
    assert.equal(await lineAt(page, first.row), `${first.text}= ${first.answer} Rätt!`);

    await page.keyboard.press('Enter');  // empty
    let again = await nextQuestion(page, asked.row);
    assert.equal(await lineAt(page, asked.row), `${asked.text}= `.padEnd(VERDICT_COLUMN) + 'Försök igen.');
    assert.equal(again.text, asked.text);

    const wrong = String(again.answer + 1);
    await page.keyboard.type(wrong);
    await page.keyboard.press('Enter');
    const next = await nextQuestion(page, again.row);
    // A picture of the drill for the README, where the test is asked for one.
    if (process.env.MULBO_SCREENSHOTS) {
      await page.setViewport({ width: 880, height: 540 });
      await page.screenshot({ path: join(process.env.MULBO_SCREENSHOTS, 'web-drill.png') });
    }
    assert.equal(
      await lineAt(page, again.row),
      `${again.text}= ${wrong} Fel.`.padEnd(VERDICT_COLUMN) + `${again.text} är ${again.answer}.`,
    );
    await page.keyboard.press('Escape');
    await waitForLine(page, /^fler gånger än du svarat rätt\? \[nj\] $/);
    await page.keyboard.type('n');
    assert.equal(await waitForEnd(page), 0);
    const lines = await screenLines(page);
    assert.ok(lines.includes('fler gånger än du svarat rätt? [nj] nej'), lines.join('\n'));
    assert.ok(lines.includes('Gör om detta någon annan gång.'));
    assert.ok(next.row > again.row);
    assert.deepEqual(await page.problems(), []);
    await page.close();
  });

  test('a whole division drill ends with the rate line and status 0', async () => {
    const page = await open('?-d');
    await waitForLine(page, /^90 frågor\.$/);
    let row = -1;
    for (let answered = 0; answered < 90; answered++) {
      const asked = await nextQuestion(page, row);
      row = asked.row;
      await page.keyboard.type(`${asked.answer}\r`);
    }
    assert.equal(await waitForEnd(page), 0);
    const lines = (await screenLines(page)).filter((line) => line !== '');
    assert.match(lines.at(-1), RATE_LINE);
    await page.close();
  });

  test('a bad command line shows the message and the help; -? shows the help', async () => {
    const help = readFileSync(process.env.MULBO_PRF, 'utf8');
    const firstHelpLine = help.split('\n').find((line) => line.trim() !== '').trim();
    for (const [commandLine, message, status] of [
      ['?-x', "Ogiltig omkopplare: 'x'", 1],
      ['?-%3F', null, 0],
    ]) {
      const page = await open(commandLine);
      assert.equal(await waitForEnd(page), status, commandLine);
      const lines = await screenLines(page);
      if (message) assert.ok(lines.includes(message), `${commandLine}: ${lines.join('\n')}`);
      assert.ok(lines.some((line) => line.trim() === firstHelpLine), commandLine);
      assert.ok(lines.some((line) => line.startsWith('  -d ')), commandLine);
      assert.deepEqual(await page.problems(), []);
      await page.close();
    }
  });

  // One wrong answer, then Escape and "j": a list of one question.
  async function missOneAndListIt(commandLine, options) {
    const page = await open(commandLine, options);
    const asked = await missOneAndEscape(page);
    await page.keyboard.type('j');
    const status = await waitForEnd(page);
    return { page, asked, status };
  }

  const listLine = (asked) =>
    `(  1)  ${`${asked.text}= `.padEnd(53)}${String(asked.answer).padStart(5)}  -----  (  1)`;

  test('a list file is kept in the browser, and a second run appends to it', async () => {
    const lists = [];
    for (let run = 0; run < 2; run++) {
      const { page, asked, status } = await missOneAndListIt('?-a+-fova.txt');
      assert.equal(status, 0);
      lists.push(listLine(asked));
      if (run === 1) {
        const stored = await page.evaluate(async () => {
          const database = await new Promise((resolve, reject) => {
            const request = indexedDB.open('/lists');
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
          });
          const entry = await new Promise((resolve) => {
            const request = database.transaction('FILE_DATA').objectStore('FILE_DATA').get('/lists/ova.txt');
            request.onsuccess = () => resolve(request.result);
          });
          return new TextDecoder().decode(entry.contents);
        });
        const header = '\n\nM_u_l_b_o  -  Att öva mer på:\n\n';
        assert.equal(stored, `${header}${lists[0]}\n${header}${lists[1]}\n`);
      }
      await page.close();
    }
  });

  test('prn hands the list to a print view', async () => {
    const { page, asked, status } = await missOneAndListIt('?-s', {
      // Headless chromium cannot render a PDF while the print dialog is open.
      beforeLoad: () => { window.print = () => { window.printAsked = true; }; },
    });
    assert.equal(status, 0);
    await page.waitForFunction(() => window.printAsked === true);
    const work = mkdtempSync(join(tmpdir(), 'mulbo-print-'));
    try {
      writeFileSync(join(work, 'list.pdf'), await page.pdf({ format: 'A4' }));
      execFileSync('pdftotext', ['-layout', join(work, 'list.pdf'), join(work, 'list.txt')]);
      // The PDF's text keeps the words and their order, not the spacing.
      const words = (text) => text.replace(/\s+/g, ' ');
      const text = words(readFileSync(join(work, 'list.txt'), 'utf8'));
      assert.ok(text.includes(`M_u_l_b_o - Att öva mer på: ${words(listLine(asked))}`), text);
      assert.equal(await page.evaluate(() => window.mulboTest.printed),
                   `\n\nM_u_l_b_o  -  Att öva mer på:\n\n${listLine(asked)}\n`);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
    await page.close();
  });

  // A link's drill of "-s" on a first visit (a browser of its own, with no
  // offline copy of the site yet), offline once the drill is under way: the
  // worksheet's part of the page cannot be fetched. One question missed,
  // then "j": the list is not printed, with the program's message and
  // status 2. `online()` lets the worksheet through from then on.
  async function prnWithWorksheetHeldBack() {
    const context = await shared.browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.evaluateOnNewDocument(() => {
      window.printAsked = 0;
      window.print = () => { window.printAsked++; };
    });
    let network = 'down';
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (network === 'down' && /\/chunks\/worksheet-\w+\.js$/.test(request.url())) request.abort();
      else request.continue();
    });
    await page.goto(`${shared.server.origin}/index.html?-s`);
    await page.waitForSelector('#terminal textarea');
    await page.focus('#terminal textarea');
    await missOneAndEscape(page);
    await page.keyboard.type('j');
    assert.equal(await waitForEnd(page), 2);
    const lines = await screenLines(page);
    assert.ok(lines.includes("mulbo: Filen 'prn' kunde inte skrivas."), lines.join('\n'));
    assert.ok(!lines.includes('Gör om detta någon annan gång.'), lines.join('\n'));
    assert.equal(await page.evaluate(() => window.printAsked), 0);
    assert.match(await page.$eval('#problem', (element) => element.textContent), /kunde inte skrivas/);
    // The drill itself ran: it can be run again from here.
    assert.equal(await page.$eval('#again', (element) => element.hidden), false);
    return { context, page, online: () => { network = 'up'; } };
  }

  test('prn whose worksheet cannot be fetched is not printed: its message and status 2', {
    skip: lacks('interception'),
  }, async () => {
    const { context, page } = await prnWithWorksheetHeldBack();
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  // The emulator is fetched while the pupil chooses; a page reloaded or
  // left meanwhile cuts that fetch short, as the network can.
  test('the drill fetched while the pupil chooses, cut short, is no error of the page', {
    skip: lacks('interception'),
  }, async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    let cut = false;
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (/\/xterm\/xterm\.mjs$/.test(request.url())) {
        cut = true;
        request.abort();
      } else {
        request.continue();
      }
    });
    await page.goto(`${shared.server.origin}/index.html`);
    await page.waitForFunction(() => window.mulboTest.pageSetUp === true);
    for (let waited = 0; !cut && waited < 10000; waited += 50) await new Promise((resolve) => { setTimeout(resolve, 50); });
    assert.ok(cut, 'the emulator is fetched while the pupil chooses');
    await new Promise((resolve) => { setTimeout(resolve, 300); });
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  // Firefox keeps a module whose fetch failed as failed for the page's
  // life, so the next run there cannot fetch the worksheet either.
  test('after a prn whose worksheet could not be fetched, the next run online prints', {
    skip: lacks('interception'),
    todo: engine === 'firefox' && 'Firefox does not fetch a module again once its fetch failed',
  }, async () => {
    const { context, page, online } = await prnWithWorksheetHeldBack();
    // The same drill from the chooser, online again: its list is printed.
    online();
    await page.waitForSelector('#choose:not([hidden])');
    await page.click('#choose');
    await page.waitForSelector('#chooser:not([hidden])');
    await page.click('#start');
    await page.waitForSelector('#terminal textarea');
    const asked = await missOneAndEscape(page);
    await page.keyboard.type('j');
    assert.equal(await waitForEnd(page), 0);
    const lines = await screenLines(page);
    assert.ok(lines.includes('Gör om detta någon annan gång.'), lines.join('\n'));
    assert.equal(await page.evaluate(() => window.printAsked), 1);
    assert.equal(await page.evaluate(() => window.mulboTest.printed),
                 `\n\nM_u_l_b_o  -  Att öva mer på:\n\n${listLine(asked)}\n`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('each tone is about 2000 or 5000 Hz for about 100 ms', async () => {
    const page = await open('?-a');
    const tones = await page.evaluate(async () => {
      const { scheduleTone } = await import('./tone.js');
      const measured = [];
      for (const frequency of [2000, 5000]) {
        const rate = 48000;
        const context = new OfflineAudioContext(1, rate * 0.3, rate);
        scheduleTone(context, frequency, 100, 0.05);
        const samples = (await context.startRendering()).getChannelData(0);
        let first = -1;
        let last = -1;
        let crossings = 0;
        for (let i = 0; i < samples.length; i++) {
          if (Math.abs(samples[i]) > 0.01) {
            if (first < 0) first = i;
            last = i;
          }
          if (i > 0 && (samples[i - 1] < 0) !== (samples[i] < 0)) crossings++;
        }
        const seconds = (last - first + 1) / rate;
        measured.push({ frequency: crossings / 2 / seconds, milliseconds: seconds * 1000 });
      }
      return measured;
    });
    for (const [index, frequency] of [2000, 5000].entries()) {
      assert.ok(Math.abs(tones[index].frequency - frequency) < frequency * 0.03, JSON.stringify(tones));
      assert.ok(Math.abs(tones[index].milliseconds - 100) < 10, JSON.stringify(tones));
    }
    await page.close();
  });

  test('nothing is asked of any other origin, by the pages or by the service worker', { skip: lacks('cdp') }, () => {
    assert.deepEqual(foreignRequests(shared.requests, shared.server.origin), []);
    // The service worker's own fetches were heard: it keeps the site's files.
    assert.ok(shared.requests.some(({ from, url }) => from === 'service_worker' && url.endsWith('/mulbo.wasm')));
  });
});
