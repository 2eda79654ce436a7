// The chooser as a pupil and a teacher use it, on a phone, a tablet and a
// Chromebook: what fits, what a finger can hit, what cannot start nothing,
// what is read aloud, the link and its QR code, and the worksheet.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  missOneAndEscape, nextQuestion, reasonToSkip, serverAndBrowserForSuite, site, touch, waitForEnd, waitForLine
} from './browser.mjs';

const skip = reasonToSkip();
const screenshots = process.env.MULBO_SCREENSHOTS;
const require = createRequire(import.meta.url);
const jsQR = require('jsqr');
const axePath = require.resolve('axe-core/axe.min.js');

const PHONE = touch(360, 740);
const TABLET = touch(768, 1024);
const CHROMEBOOK = { width: 1366, height: 768 };

// Headless chromium has no voices: one Swedish voice, and what it is asked
// to say (and when it is told to stop) recorded. No print dialog.
function stubs() {
  window.spoken = [];
  const voice = { lang: 'sv-SE', name: 'Teströst', voiceURI: 'test', localService: true, default: true };
  speechSynthesis.getVoices = () => [voice];
  speechSynthesis.speak = (utterance) => window.spoken.push(utterance.text);
  speechSynthesis.cancel = () => window.spoken.push('<cancel>');
  window.print = () => { window.printAsked = true; };
}

describe('the chooser', { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(search = '', { viewport = CHROMEBOOK, beforeLoad } = {}) {
    const page = await shared.browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(stubs);
    if (beforeLoad) await beforeLoad(page);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${shared.server.origin}/index.html${search}`);
    return page;
  }

  const value = (page, selector) => page.$eval(selector, (element) => element.value);
  const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
  const shown = (page, selector) => page.$eval(selector, (element) => element.checkVisibility());
  const disabled = (page, selector) => page.$eval(selector, (element) => element.disabled);
  const focused = (page) => page.evaluate(() => document.activeElement?.id ?? null);
  const openTeacher = (page) => page.evaluate(() => {
    const teacher = document.getElementById('teacher');
    if (teacher) teacher.open = true;
  });

  test('nothing is chosen at first: Starta waits, with its hint, in sight on a Chromebook and a tablet', async () => {
    for (const viewport of [CHROMEBOOK, TABLET]) {
      const page = await open('', { viewport });
      assert.equal(await disabled(page, '#start'), true);
      assert.ok(await shown(page, '#start-hint'));
      assert.equal(await text(page, '#start-hint'), 'Välj minst ett räknesätt');
      assert.equal(await text(page, '#count-a'), '0');
      const bottom = await page.$eval('#start', (element) => element.getBoundingClientRect().bottom);
      assert.ok(bottom <= viewport.height, `Starta ends at ${bottom} px of ${viewport.height}`);
      // The teacher's settings are folded away.
      assert.equal(await shown(page, '#typed'), false);
      assert.equal(await shown(page, '#list-name'), false);
      if (viewport.hasTouch) await page.tap('[id="more-a"]');
      else await page.click('[id="more-a"]');
      assert.equal(await disabled(page, '#start'), false);
      assert.equal(await shown(page, '#start-hint'), false);
      await page.close();
    }
  });

  test('a row for every table of the catalogue, in its order, named as it names them', async () => {
    const { TABLES } = await import(pathToFileURL(join(site, 'tables.js')).href);
    const page = await open();
    const rows = await page.$$eval('#tables .table', (all) => all.map((row) => ({
      word: row.dataset.switch, name: row.querySelector('.name').textContent,
      more: row.querySelector('.more').getAttribute('aria-label'),
    })));
    assert.deepEqual(rows, TABLES.map((table) => ({
      word: table.switch, name: `${table.name[0].toUpperCase()}${table.name.slice(1)} ${table.example}`,
      more: `Lägg till ${table.name}`,
    })));
    assert.deepEqual(TABLES.map((table) => table.name),
      ['plus', 'plus med tiotal', 'minus', 'minus med ”från”', 'minus med tiotal', 'minus med tiotal och ”från”',
        'gånger', 'delat med']);
    await page.close();
  });

  test('the + and − are named plainly, and a − that goes off hands the focus on', async () => {
    const page = await open();
    const label = (selector) => page.$eval(selector, (element) => element.getAttribute('aria-label'));
    assert.equal(await label('[id="more-a"]'), 'Lägg till plus');
    assert.equal(await label('[id="less-a"]'), 'Ta bort plus');
    assert.equal(await label('[id="more-s1"]'), 'Lägg till minus med ”från”');
    await page.focus('[id="more-m"]');
    await page.keyboard.press('Enter');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');  // back to the − of the same row
    await page.keyboard.up('Shift');
    assert.equal(await focused(page), 'less-m');
    await page.keyboard.press('Enter');  // none left: the − goes off
    assert.equal(await disabled(page, '[id="less-m"]'), true);
    assert.equal(await focused(page), 'more-m');
    assert.equal(await disabled(page, '#start'), true);
    await page.close();
  });

  test('a list name that would break the command line is refused with a plain message', async () => {
    const page = await open();
    await page.click('[id="more-a"]');
    await openTeacher(page);
    await page.click('input[name="list"][value="file"]');
    assert.equal(await value(page, '#command'), 'mulbo -a -flista.txt');
    await page.click('#list-name', { clickCount: 3 });
    await page.keyboard.press('Backspace');
    assert.match(await text(page, '#notice'), /Skriv ett namn på filen/);
    assert.equal(await disabled(page, '#start'), true);
    await page.type('#list-name', 'min lista');
    assert.match(await text(page, '#notice'), /mellanslag/);
    assert.equal(await value(page, '#command'), 'mulbo -a -fmin');
    assert.equal(await disabled(page, '#start'), true);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.type('#list-name', '_lista.txt');
    assert.equal(await text(page, '#notice'), '');
    assert.equal(await value(page, '#command'), 'mulbo -a -fmin_lista.txt');
    assert.equal(await disabled(page, '#start'), false);
    await page.close();
  });

  test('the typed field stays as typed, Enter in it starts it, and it reaches the program unchanged', async () => {
    const page = await open();
    await openTeacher(page);
    assert.equal(await disabled(page, '#start'), true);
    await page.click('#typed', { clickCount: 3 });
    await page.keyboard.type('mulbo -m   -d');
    assert.equal(await disabled(page, '#start'), false);
    await page.click('[id="more-a"]');
    await page.click('#words');
    assert.equal(await value(page, '#typed'), 'mulbo -m   -d');
    await page.focus('#typed');
    await page.keyboard.press('Enter');
    await waitForLine(page, /^190 frågor\.$/);
    await nextQuestion(page);
    assert.equal(new URL(page.url()).search, '?-m+-d');
    await page.close();
  });

  test('the typed field is the teacher\'s while they edit it: emptied, it stays empty until they leave it', async () => {
    // As a teacher types: select the field's text, Backspace, type.
    const retype = async (page, typed) => {
      await page.click('#typed');
      await page.keyboard.down('Control');
      await page.keyboard.press('a');
      await page.keyboard.up('Control');
      await page.keyboard.press('Backspace');
      assert.equal(await value(page, '#typed'), '');
      if (typed) await page.keyboard.type(typed);
    };
    const page = await open();
    await openTeacher(page);
    await retype(page, '-a -m');
    assert.equal(await value(page, '#typed'), '-a -m');
    assert.equal(await disabled(page, '#start'), false);
    await page.keyboard.press('Enter');
    await waitForLine(page, /^200 frågor\.$/);
    assert.equal(new URL(page.url()).search, '?-a+-m');
    await page.close();

    const other = await open();
    await openTeacher(other);
    await retype(other, 'mulbo -s -l');
    await other.click('[id="more-a"]');
    assert.equal(await value(other, '#typed'), 'mulbo -s -l');
    assert.equal(await value(other, '#command'), 'mulbo -a');
    // Emptied, Starta waits; left empty, the field shows the chooser's line.
    await retype(other, '');
    assert.equal(await disabled(other, '#start'), true);
    await other.click('[id="more-m"]');
    assert.equal(await value(other, '#typed'), 'mulbo -a -m');
    await other.click('[id="more-a"]');
    assert.equal(await value(other, '#typed'), 'mulbo -a -a -m');
    await other.close();
  });

  test('read aloud: the offer, the rate line and the last line, and old speech cancelled at each question', async () => {
    const page = await open();
    await page.click('#read-aloud');
    await page.click('[id="more-d"]');
    await page.click('#start');
    // Right, right, then wrong. A miss ends the pass, and the next one may
    // ask the missed question first: answered right then, it would leave
    // the list, and no list would be offered.
    let row = -1;
    const asked = [];
    for (let count = 0; count < 3; count++) {
      const question = await nextQuestion(page, row);
      row = question.row;
      asked.push(question);
      await page.keyboard.type(`${question.answer + (count === 2 ? 1 : 0)}\r`);
    }
    const last = await nextQuestion(page, row);
    await page.keyboard.press('Escape');
    await waitForLine(page, /\[nj\] $/);
    await page.keyboard.type('n');
    assert.equal(await waitForEnd(page), 0);
    const said = (question) => `${question.text.replace(/^▐_(\d+)\/(\d+)_▌$/, '$1 heltalsdelat med $2')}?`;
    assert.deepEqual(await page.evaluate(() => window.spoken), [
      '<cancel>', said(asked[0]),
      '<cancel>', 'Rätt!', said(asked[1]),
      '<cancel>', 'Rätt!', said(asked[2]),
      '<cancel>', `Fel. ${said(asked[2]).slice(0, -1)} är ${asked[2].answer}.`, said(last),
      '<cancel>', 'Vill du skriva ut de ett frågor som du har svarat fel på fler gånger än du svarat rätt? Ja eller nej.',
      '<cancel>', 'Gör om detta någon annan gång.',
    ]);

    // A whole drill ends with the rate line, spoken without its faces.
    const whole = await open();
    await whole.click('#read-aloud');
    await whole.click('[id="more-d"]');
    await whole.click('#start');
    row = -1;
    for (let count = 0; count < 90; count++) {
      const question = await nextQuestion(whole, row);
      row = question.row;
      await whole.keyboard.type(`${question.answer}\r`);
    }
    assert.equal(await waitForEnd(whole), 0);
    const spoken = await whole.evaluate(() => window.spoken);
    assert.deepEqual(spoken.slice(-2), ['Rätt!', spoken.at(-1)]);
    assert.match(spoken.at(-1), /^Bra! Du klarade \d+ frågor per minut\.$/);
    await page.close();
    await whole.close();
  });

  test('"Läs upp frågorna" is not offered where there is no Swedish voice', async () => {
    const page = await open('', {
      beforeLoad: (opened) => opened.evaluateOnNewDocument(() => {
        speechSynthesis.getVoices = () => [{ lang: 'en-GB', name: 'English', voiceURI: 'en', localService: true }];
      }),
    });
    assert.equal(await page.$eval('#read-aloud-choice', (element) => element.hidden), true);
    assert.equal(await shown(page, '#read-aloud-choice'), false);
    await page.close();
  });

  test('Dela länk shows the link and a QR code of it that scans back to the link', async () => {
    const page = await open();
    await page.click('[id="more-m"]');
    await page.click('[id="more-d"]');
    await page.click('#words');
    await page.click('#share');
    const link = await (await page.waitForFunction(() => window.mulboTest.sharedLink)).jsonValue();
    assert.equal(new URL(link).search, '?-m+-d+-l');
    assert.equal(await text(page, '#shared-link'), link);
    const code = await page.$('#shared-code svg');
    const box = await code.boundingBox();
    assert.ok(box.width >= 400, `the code is ${box.width} px wide`);
    if (screenshots) await page.screenshot({ path: join(screenshots, 'web-share.png'), fullPage: true });
    // The picture as the screen shows it, read back by a decoder.
    const png = await code.screenshot({ encoding: 'base64' });
    const decoder = await shared.browser.newPage();
    const pixels = await decoder.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { width, height, data: rgba } = context.getImageData(0, 0, image.width, image.height);
      return { width, height, rgba: Array.from(rgba) };
    }, png);
    await decoder.close();
    const decoded = jsQR(Uint8ClampedArray.from(pixels.rgba), pixels.width, pixels.height);
    assert.equal(decoded?.data, link);
    // Another choice: the old link and code go.
    await page.click('[id="less-d"]');
    assert.equal(await shown(page, '#shared'), false);
    await page.close();
  });

  test('a copy of the link that is answered late says nothing once the choice has changed', async () => {
    const page = await open('', {
      beforeLoad: (opened) => opened.evaluateOnNewDocument(() => {
        navigator.clipboard.writeText = () => new Promise((copied) => { window.copied = copied; });
      }),
    });
    await page.click('[id="more-m"]');
    await page.click('#share');
    await page.waitForFunction(() => window.copied);
    await page.click('[id="more-d"]');
    assert.equal(await shown(page, '#shared'), false);
    // The copy is done now; the page hears of it before the next task.
    await page.evaluate(() => {
      window.copied();
      return new Promise((done) => setTimeout(done, 0));
    });
    assert.equal(await text(page, '#notice'), '');
    await page.close();
  });

  test('Välj annat after a linked drill shows what the link chose', async () => {
    const page = await open('?-m+-d+-l');
    await nextQuestion(page);
    await page.keyboard.press('Escape');
    assert.equal(await waitForEnd(page), 0);
    // The terminal's input is named in Swedish for screen readers.
    assert.equal(await page.$eval('#terminal textarea', (element) => element.getAttribute('aria-label')), 'Ditt svar');
    await page.click('#choose');
    assert.equal(await text(page, '[id="count-m"]'), '1');
    assert.equal(await text(page, '[id="count-d"]'), '1');
    assert.equal(await text(page, '[id="count-a"]'), '0');
    assert.equal(await page.$eval('#words', (element) => element.checked), true);
    assert.equal(await value(page, '#command'), 'mulbo -m -d -l');
    assert.equal(await disabled(page, '#start'), false);
    await page.close();

    // A link in an order of its own is shown as the typed command line.
    const other = await open('?-d+-a');
    await nextQuestion(other);
    await other.keyboard.press('Escape');
    assert.equal(await waitForEnd(other), 0);
    await other.click('#choose');
    assert.equal(await value(other, '#typed'), 'mulbo -d -a');
    assert.ok(await shown(other, '#typed'));
    await other.click('#start');
    await nextQuestion(other);
    assert.equal(new URL(other.url()).search, '?-d+-a');
    await other.close();
  });

  test('Starta right after Välj annat: the new drill stays, and Back leaves it for the chooser', async () => {
    const page = await open('?-a');
    await nextQuestion(page);
    await page.keyboard.press('Escape');
    assert.equal(await waitForEnd(page), 0);
    // Both before the browser has gone back in its history for Välj annat.
    await page.evaluate(() => {
      window.wentBack = false;
      window.addEventListener('popstate', () => { window.wentBack = true; }, { once: true });
      document.getElementById('choose').click();
      document.getElementById('start').click();
    });
    await page.waitForFunction(() => window.wentBack);
    const asked = await nextQuestion(page);
    assert.equal(await shown(page, '#drill'), true);
    assert.equal(await shown(page, '#chooser'), false);
    assert.equal(new URL(page.url()).search, '?-a');
    await page.keyboard.type(`${asked.answer}\r`);
    await waitForLine(page, / Rätt!$/);
    await page.goBack();
    assert.equal(new URL(page.url()).search, '');
    assert.equal(await shown(page, '#chooser'), true);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('every control of the chooser is at least 44 × 44 px under a finger', async () => {
    for (const viewport of [PHONE, TABLET]) {
      const page = await open('', { viewport });
      await openTeacher(page);
      const small = await page.evaluate(() => {
        const controls = document.querySelectorAll('#chooser button, #chooser input, #chooser summary');
        const faults = [];
        for (const control of controls) {
          if (!control.checkVisibility()) continue;
          // A check box or a radio button is hit through its whole label.
          const target = ['checkbox', 'radio'].includes(control.type) ? control.closest('label') : control;
          const { width, height } = target.getBoundingClientRect();
          if (width < 44 || height < 44) {
            faults.push(`${control.id || control.value || control.textContent}: ${width.toFixed(1)}×${height.toFixed(1)}`);
          }
        }
        return { faults, count: controls.length };
      });
      assert.deepEqual(small.faults, [], `at ${viewport.width} px`);
      assert.ok(small.count >= 24);
      if (screenshots && viewport === PHONE) {
        await page.screenshot({ path: join(screenshots, 'web-chooser-phone.png'), fullPage: true });
      }
      await page.close();
    }
  });

  test('no sideways scrolling at 320, 360 and 412 px, and the rows keep their columns', async () => {
    for (const width of [320, 360, 412]) {
      const page = await open('', { viewport: { ...PHONE, width } });
      await openTeacher(page);
      const widest = async () => {
        const sizes = await page.evaluate(() => ({
          page: document.documentElement.scrollWidth,
          body: document.body.scrollWidth,
        }));
        assert.ok(sizes.page <= width && sizes.body <= width, `at ${width} px: ${JSON.stringify(sizes)}`);
      };
      await widest();
      // With a long table chosen and the link and its code shown too.
      await page.tap('[id="more-s3"]');
      await page.tap('#share');
      await page.waitForSelector('#shared-code svg');
      await widest();
      // Each row's −, count and + on one line, in the same place in every row.
      const rows = await page.$$eval('#tables .table', (all) => all.map((row) => {
        const place = (selector) => row.querySelector(selector).getBoundingClientRect();
        const less = place('.less');
        const more = place('.more');
        return { less: Math.round(less.left), more: Math.round(more.left), level: Math.abs(less.top - more.top) };
      }));
      assert.equal(rows.length, 8);
      assert.equal(new Set(rows.map((row) => `${row.less} ${row.more}`)).size, 1, JSON.stringify(rows));
      assert.ok(rows.every((row) => row.level < 1), JSON.stringify(rows));
      await page.close();
    }
  });

  test('nothing moves while the page loads, even when its scripts come late', async () => {
    const late = (delayed) => async (page) => {
      // Past the offline copy, which would hand the files over at once.
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const path = new URL(request.url()).pathname;
        if (path === '/main.js' || path.startsWith('/chunks/')) {
          delayed.push(path);
          setTimeout(() => request.continue(), 600);
        } else {
          request.continue();
        }
      });
      await page.evaluateOnNewDocument(() => {
        window.shifted = 0;
        new PerformanceObserver((entries) => {
          for (const entry of entries.getEntries()) if (!entry.hadRecentInput) window.shifted += entry.value;
        }).observe({ type: 'layout-shift', buffered: true });
      });
    };
    for (const viewport of [PHONE, CHROMEBOOK]) {
      const delayed = [];
      const page = await open('', { viewport, beforeLoad: late(delayed) });
      // The rest of the page, held up too, has come and is set up.
      await page.waitForFunction(() => window.mulboTest.pageSetUp === true);
      assert.ok(delayed.includes('/main.js') && delayed.some((path) => path.startsWith('/chunks/')), JSON.stringify(delayed));
      // Two frames for the last shift to be reported.
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const shifted = await page.evaluate(() => window.shifted);
      assert.ok(shifted <= 0.02, `layout shift ${shifted} at ${viewport.width} px`);
      await page.close();
    }
  });

  test('an accessibility check finds nothing to mend in the chooser unfolded, with the code shown', async () => {
    const page = await open('', { beforeLoad: (opened) => opened.setBypassCSP(true) });  // for the checker only
    await openTeacher(page);
    await page.click('[id="more-a"]');
    await page.click('input[name="list"][value="file"]');
    await page.click('#list-name', { clickCount: 3 });
    await page.keyboard.type('en lista');  // refused: the field is marked
    // The link last, since any change to the choice takes it and its code away.
    await page.click('#share');
    await page.waitForFunction(() => /länken/i.test(document.getElementById('notice').textContent));
    assert.ok(await shown(page, '#shared-code svg'));
    await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => {
      const results = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] });
      return results.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`);
    });
    assert.deepEqual(violations, []);
    await page.close();
  });

  // A worksheet made by a drill of "-s" with one question missed; or, given
  // `link`, by that link's drill.
  async function worksheet(withoutAnswers, link = null) {
    const page = await open(link ?? '');
    if (link === null) {
      await page.click('[id="more-s"]');
      if (withoutAnswers) {
        await openTeacher(page);
        await page.click('#without-answers');
      }
      await page.click('#start');
    }
    const asked = await missOneAndEscape(page);
    await page.keyboard.type('j');
    assert.equal(await waitForEnd(page), 0);
    await page.waitForFunction(() => window.printAsked === true);
    return { page, asked };
  }

  // The PDF of what the page prints: its text by page, its page size, and
  // the size of the list's letters read back from their boxes; a picture of
  // its first page named `name`, where pictures are asked for.
  async function printed(page, name) {
    const work = mkdtempSync(join(tmpdir(), 'mulbo-print-'));
    try {
      const pdf = join(work, 'print.pdf');
      writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
      if (screenshots && name) execFileSync('pdftoppm', ['-png', '-r', '50', '-f', '1', '-singlefile', pdf, join(screenshots, name)]);
      const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
      const pages = Number(info.match(/Pages: +(\d+)/)[1]);
      const texts = [];
      for (let number = 1; number <= pages; number++) {
        texts.push(execFileSync('pdftotext', ['-layout', '-f', String(number), '-l', String(number), pdf, '-'],
          { encoding: 'utf8' }));
      }
      // "-----" is five columns of a monospaced face: 5 × 0.6 of its size.
      const boxes = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8' });
      const dashes = [...boxes.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">-----<\/word>/g)];
      const points = dashes.map((word) => (Number(word[2]) - Number(word[1])) / (5 * 0.602));
      return { info, texts, points };
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  }

  test('the worksheet: the list at 12 pt on A4 landscape, with a line for the name', async () => {
    const today = () => new Date().toLocaleDateString('sv-SE', { year: 'numeric', month: 'long', day: 'numeric' });
    // The sheet has the day it was made on, which may be either of these.
    const dates = [today()];
    const { page, asked } = await worksheet(false);
    const { info, texts, points } = await printed(page, null);  // the classroom suite pictures this one
    dates.push(today());
    assert.match(info, /Page size: +84[12]\.\d+ x 59[45]\.\d+ pts \(A4\)/);
    assert.equal(texts.length, 1);
    const words = texts[0].replace(/\s+/g, ' ');
    assert.ok(dates.some((date) => words.includes(`Mulbo – övningslista ${date} Namn: M_u_l_b_o`)), words);
    assert.ok(words.includes(`( 1) ${asked.text}= ${asked.answer} ----- ( 1)`), words);
    assert.equal(points.length, 1);
    assert.ok(points[0] >= 11.9, `the list is printed at ${points[0]} pt`);
    // Back at the chooser, the drill's worksheet is not printed again.
    await page.click('#choose');
    await page.waitForSelector('#chooser:not([hidden])');
    const again = await printed(page, null);
    assert.equal(again.texts.length, 1);
    const note = again.texts[0].replace(/\s+/g, ' ');
    assert.match(note, /Här finns inget att skriva ut\./);
    assert.ok(!note.includes('övningslista'), note);
    await page.close();
  });

  test('"Utan svar": the questions with blank answers, the answers on a second page', async () => {
    const { page, asked } = await worksheet(true);
    const { texts, points } = await printed(page, 'web-worksheet-blank');
    assert.equal(texts.length, 2);
    const [questions, answers] = texts.map((page) => page.replace(/\s+/g, ' '));
    assert.ok(questions.includes('Namn:'), questions);
    assert.ok(questions.includes(`( 1) ${asked.text}= ----- ( 1)`), questions);
    assert.ok(!questions.includes(` ${asked.answer} -----`), questions);
    assert.ok(answers.includes(`( 1) ${asked.text}= ${asked.answer} ----- ( 1)`), answers);
    assert.ok(points.every((size) => size >= 11.9), String(points));
    // A box to write in right after the question's "=", large enough for a
    // child of eight: at least 20 mm wide and 10 mm high on the paper.
    await page.emulateMediaType('print');
    const boxes = await page.$$eval('#print-view .worksheet .answer-box', (found) => found.map((box) => {
      const { width, height } = box.getBoundingClientRect();
      return { width: (width * 25.4) / 96, height: (height * 25.4) / 96, before: box.previousSibling?.textContent };
    }));
    await page.emulateMediaType(null);
    assert.equal(boxes.length, 1);
    assert.ok(boxes[0].width >= 20 && boxes[0].height >= 10, JSON.stringify(boxes));
    assert.ok(boxes[0].before.endsWith(`${asked.text}= `), boxes[0].before);
    await page.close();
  });

  test('Dela länk with "Utan svar" carries it: the link\'s drill prints the same sheet', async () => {
    const page = await open();
    await page.click('[id="more-s"]');
    await openTeacher(page);
    await page.click('#without-answers');
    await page.click('#share');
    const link = await (await page.waitForFunction(() => window.mulboTest.sharedLink)).jsonValue();
    assert.equal(new URL(link).search, '?-s&utan-svar');
    // Unticked, the link shown is old and goes.
    await page.click('#without-answers');
    assert.equal(await shown(page, '#shared'), false);
    await page.close();
    const { page: linked, asked } = await worksheet(true, new URL(link).search);
    assert.equal(new URL(linked.url()).search, '?-s&utan-svar');
    const { texts } = await printed(linked, null);
    assert.equal(texts.length, 2);
    const questions = texts[0].replace(/\s+/g, ' ');
    assert.ok(questions.includes(`( 1) ${asked.text}= ----- ( 1)`), questions);
    assert.equal(await linked.$$eval('#print-view .answer-box', (found) => found.length), 1);
    assert.deepEqual(linked.errors, []);
    await linked.close();
  });

  test('printing the chooser gives a note, not a blank page', async () => {
    const page = await open();
    const { texts } = await printed(page, null);
    assert.equal(texts.length, 1);
    assert.match(texts[0].replace(/\s+/g, ' '), /Här finns inget att skriva ut\./);
    await page.close();
  });
});
