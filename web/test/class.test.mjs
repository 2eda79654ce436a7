// The pupil's picture after a drill, "Mina framsteg", handing a result in,
// and the class page, in headless chromium: what the drill tells the page,
// the grid, two drills on two days, the link and the QR code (decoded
// back, and read through a fake camera), the class sheet, the CSV file,
// and a log of the static server holding no part of any result.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import {
  engine, findChromium, lacks, missOneAndEscape, named, nextQuestion, reasonToSkip, serverAndBrowserForSuite, site,
  startServer, waitForEnd, waitForLine
} from './browser.mjs';
import { classNames, clearKept, confirmOffered, keptRecords, makeClass, otherClassRecords, pickClass } from './kept.mjs';

const skip = reasonToSkip();
const screenshots = process.env.MULBO_SCREENSHOTS;
const require = createRequire(import.meta.url);
const jsqrPath = require.resolve('jsqr/dist/jsQR.js');
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const work = mkdtempSync(join(tmpdir(), 'mulbo-class-'));
// Every request the static server gets, for the last test.
const requestLog = join(work, 'requests.log');
process.env.MULBO_REQUEST_LOG = requestLog;
after(() => rmSync(work, { recursive: true, force: true }));

const DAY = 24 * 60 * 60 * 1000;
// The README's picture of each view is taken at one of these sizes; set
// MULBO_SCREENSHOTS_ALL as well for every size.
const VIEWPORTS = { phone: { width: 360, height: 740 }, tablet: { width: 768, height: 1024 }, laptop: { width: 1366, height: 768 } };

// The drill's order comes from the clock's second when it starts. At some
// seconds the first question, missed, comes back last in the next pass, and
// no other question is left to miss after it has been answered right: a
// drill that needs that starts its clock at this second instead, which with
// the 50 after it gives an order where it does not happen.
const ORDERLY_SECOND = 1767225610;

// Confirmations are answered yes and recorded; printing has no dialog; the
// clock runs `shift` ms ahead (or behind) of the machine's, or, with
// `startAt`, starts at that second.
function stubs(shift, startAt) {
  if (startAt !== null) shift = startAt * 1000 - Date.now();
  window.confirmed = [];
  window.confirm = (question) => {
    window.confirmed.push(question);
    return true;
  };
  window.print = () => { window.printAsked = true; };
  if (shift !== 0) {
    const RealDate = Date;
    class ShiftedDate extends RealDate {
      constructor(...values) {
        super(...(values.length > 0 ? values : [RealDate.now() + shift]));
      }
      static now() {
        return RealDate.now() + shift;
      }
    }
    window.Date = ShiftedDate;
  }
}

// What the test gave as answers, per question as the screen shows it.
function tally() {
  const counts = new Map();
  return {
    counts,
    add(text, right) {
      const count = counts.get(text) ?? { rights: 0, wrongs: 0 };
      count[right ? 'rights' : 'wrongs']++;
      counts.set(text, count);
    },
  };
}

// The next question, or null once the program has ended.
async function nextOrEnd(page, afterRow) {
  const handle = await page.waitForFunction((row) => {
    if (window.mulboTest.status !== null) return { ended: true };
    const cursor = window.mulboTest.cursor();
    if (cursor.row <= row || !/= $/.test(cursor.text)) return false;
    return cursor.column === cursor.text.length ? cursor : false;
  }, { timeout: 10000, polling: 10 }, afterRow);
  if ((await handle.jsonValue()).ended) return null;
  return nextQuestion(page, afterRow);
}

// A whole drill answered right, `pause` ms before each answer; returns the
// answers given.
async function wholeDrill(page, pause = 0) {
  const given = tally();
  let row = -1;
  for (;;) {
    const asked = await nextOrEnd(page, row);
    if (asked === null) break;
    row = asked.row;
    if (pause > 0) await new Promise((resolve) => { setTimeout(resolve, pause); });
    await page.keyboard.type(`${asked.answer}\r`);
    given.add(asked.text, true);
  }
  assert.equal(await waitForEnd(page), 0);
  return given;
}

// The first question answered wrong (A). In the passes after it, A answered
// right, then the next other question wrong (B), then Escape and "n": A
// needed more tries, B stays on the practice list, the rest were right at once.
async function drillWithMistakes(page) {
  const given = tally();
  let row = -1;
  let first = null;
  let second = null;
  for (;;) {
    const asked = await nextQuestion(page, row);
    row = asked.row;
    if (second !== null) break;
    let right = true;
    if (first === null) {
      first = asked.text;
      right = false;
    } else if (asked.text !== first && (given.counts.get(first)?.rights ?? 0) > 0) {
      second = asked.text;
      right = false;
    }
    await page.keyboard.type(`${right ? asked.answer : asked.answer + 1}\r`);
    given.add(asked.text, right);
  }
  await page.keyboard.press('Escape');
  await waitForLine(page, /\[nj\] $/);
  await page.keyboard.type('n');
  assert.equal(await waitForEnd(page), 0);
  return { given, first, second };
}

// A drill of one wrong answer and Escape: that one question on the list.
async function drillOfOneMistake(page) {
  const asked = await missOneAndEscape(page);
  await page.keyboard.type('n');
  assert.equal(await waitForEnd(page), 0);
  return asked.text;
}

const expectedOutcome = ({ rights, wrongs }) => {
  if (rights < wrongs) return 'listed';
  if (wrongs > 0) return 'tries';
  return rights > 0 ? 'once' : 'unasked';
};

// The modules of a QR code of `text`, as the page's encoder makes them.
async function qrModules(text) {
  const { default: qrcode } = await import(pathToFileURL(join(site, 'qrcode', 'qrcode.mjs')).href);
  const code = qrcode(0, 'M');
  code.addData(text, 'Byte');
  code.make();
  return { size: code.getModuleCount(), dark: (row, column) => code.isDark(row, column) };
}

// Chromium whose camera shows the video at VIDEO, allowed without asking,
// with a profile of its own (NAME-profile-*) in the suite's folder.
function chromiumWithCamera(video, name) {
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: mkdtempSync(join(work, `${name}-profile-`)),
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${video}`,
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
}

// A video file for chromium's fake camera: a few frames of the code, black
// on white with its quiet border, in the middle of a grey picture.
async function videoOfCode(text, path) {
  await videoOfCodes([text], path, 10);
}

// The same for several codes, one after another, `frames` frames (a tenth
// of a second each) of each, the camera's picture plain grey between them.
async function videoOfCodes(texts, path, frames) {
  const width = 640;
  const height = 480;
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const grey = Buffer.alloc(width * height, 128);
  const parts = [Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`)];
  for (const text of texts) {
    const { size, dark } = await qrModules(text);
    const scale = Math.floor(440 / (size + 8));
    const left = Math.floor((width - (size + 8) * scale) / 2);
    const top = Math.floor((height - (size + 8) * scale) / 2);
    const luma = Buffer.alloc(width * height, 128);
    for (let y = 0; y < (size + 8) * scale; y++) {
      for (let x = 0; x < (size + 8) * scale; x++) {
        const row = Math.floor(y / scale) - 4;
        const column = Math.floor(x / scale) - 4;
        const black = row >= 0 && column >= 0 && row < size && column < size && dark(row, column);
        luma[(top + y) * width + left + x] = black ? 16 : 235;
      }
    }
    for (let frame = 0; frame < frames; frame++) parts.push(Buffer.from('FRAME\n'), luma, chroma);
    if (texts.length > 1) for (let frame = 0; frame < 3; frame++) parts.push(Buffer.from('FRAME\n'), grey, chroma);
  }
  writeFileSync(path, Buffer.concat(parts));
}

// WCAG A and AA, checked by axe-core; evaluated, so the page's own
// Content-Security-Policy stays in force.
async function violations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const results = await window.axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] });
    return results.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`);
  });
}

const heat = (page, fact) => page.$eval(`#class-grids td[data-fact="${fact}"]`, (cell) => Number(cell.dataset.count));
// Each pupil's name, date, drill, rate and facts to practise.
const pupilRows = (page) => page.$$eval('#pupils tbody tr', (rows) =>
  rows.map((row) => ['name', 'date', 'drill', 'rate', 'practise'].map((cell) => row.querySelector(`td.${cell}`).textContent)));

// Downloads, printing to PDF, the fake camera and the request watcher are
// chromium's: these run there.
describe(named('the picture, Mina framsteg and the class page'), { skip: skip ?? lacks('cdp') }, () => {
  const shared = serverAndBrowserForSuite();
  const origin = () => shared.server.origin;
  // What the later tests take from the earlier ones.
  const handedIn = { links: [], names: [], packed: [] };
  let pupil = null; // the pupil's browser context
  let teacher = null; // the teacher's, a second one
  let firstDrill = null;

  async function open(context, path, { viewport = VIEWPORTS.laptop, shift = 0, startAt = null, base = origin() } = {}) {
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(stubs, shift, startAt);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${base}/${path}`);
    return page;
  }

  async function handIn(page, name) {
    await page.$eval('#handin-name', (element) => { element.value = ''; });
    await page.type('#handin-name', name);
    await page.click('#handin');
    await page.waitForSelector('#handin-code svg');
    const link = await page.$eval('#handin-link', (element) => element.href);
    handedIn.links.push(link);
    handedIn.names.push(name);
    handedIn.packed.push(link.slice(link.indexOf('#') + 1));
    return link;
  }

  // Each size shows the view without scrolling sideways.
  async function atEverySize(page, selector, pictured, name, options = {}) {
    for (const [size, viewport] of Object.entries(VIEWPORTS)) {
      await page.setViewport(viewport);
      await page.$eval(selector, (element) => element.scrollIntoView());
      const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      assert.ok(widths[0] <= widths[1], `${selector} at ${size}: ${widths}`);
      const picture = async (path) => (options.whole
        ? (await page.$(selector)).screenshot({ path })
        : page.screenshot({ path, ...options }));
      if (screenshots && size === pictured) await picture(join(screenshots, `${name}.png`));
      if (screenshots && process.env.MULBO_SCREENSHOTS_ALL) await picture(join(screenshots, `${name}-${size}.png`));
    }
    await page.setViewport(VIEWPORTS.laptop);
  }

  const gridCells = (page) => page.$$eval('#results .fact-grid button.fact', (buttons) =>
    buttons.map((button) => ({ fact: button.dataset.fact, outcome: button.dataset.outcome })));

  test('the records the page is told are the drill\'s own, and the grid shows them', async () => {
    pupil = await shared.browser.createBrowserContext();
    const page = await open(pupil, 'index.html?-m', { startAt: ORDERLY_SECOND });
    const { given, first, second } = await drillWithMistakes(page);
    const told = await page.evaluate(() => window.mulboTest.records);
    assert.equal(told.ended, 'escape');
    assert.equal(told.records.length, 100);
    assert.deepEqual(told.tables.map((table) => [table.kind, table.records.length]), [['x', 100]]);
    // Every record in the order made, with the answers this test gave it.
    told.records.forEach((record, index) => {
      assert.equal(record.name, `${Math.floor(index / 10)}·${index % 10}`);
      const count = given.counts.get(record.name) ?? { rights: 0, wrongs: 0 };
      assert.deepEqual({ rights: record.rights, wrongs: record.wrongs, listed: record.listed },
        { ...count, listed: count.rights < count.wrongs }, record.name);
    });
    // The program's own offer counts the same one question for the list.
    assert.ok((await page.evaluate(() => window.mulboTest.lines())).includes('Vill du skriva ut de ett frågor som du har svarat fel på'));
    assert.equal(expectedOutcome(given.counts.get(first)), 'tries');
    assert.equal(expectedOutcome(given.counts.get(second)), 'listed');
    // The grid: one cell per fact, each saying what the answers were.
    const cells = await gridCells(page);
    assert.equal(cells.length, 100);
    for (const cell of cells) {
      assert.equal(cell.outcome, expectedOutcome(given.counts.get(cell.fact) ?? { rights: 0, wrongs: 0 }), cell.fact);
    }
    assert.equal(cells.filter((cell) => cell.outcome === 'listed').length, 1);
    // Row a, column b: 7·8 is the eighth row's ninth cell.
    assert.equal(await page.$eval('#results .fact-grid tbody tr:nth-child(8) td:nth-child(10) button',
      (button) => button.dataset.fact), '7·8');
    // A mark besides the colour, a legend in words, a fact tapped said in words.
    const marks = await page.$$eval('#results .fact-grid button.fact', (buttons) =>
      Object.fromEntries(buttons.map((button) => [button.dataset.outcome, button.textContent])));
    assert.equal(new Set(Object.values(marks)).size, Object.keys(marks).length);
    const legend = await page.$eval('#results .legend', (element) => element.textContent);
    for (const words of ['rätt direkt', 'rätt efter flera försök', 'kvar på övningslistan']) assert.ok(legend.includes(words));
    await page.click(`#results button[data-fact="${first}"]`);
    assert.equal(await page.$eval('#results-said', (element) => element.textContent),
      `${first}: fel en gång, sedan rätt`);
    await page.click(`#results button[data-fact="${second}"]`);
    assert.equal(await page.$eval('#results-said', (element) => element.textContent),
      `${second}: fel en gång. Den är kvar på övningslistan.`);
    // One drill so far: its hardest facts, told in the singular.
    assert.equal(await page.$eval('#framsteg-content h3', (element) => element.textContent), 'Svårast i den senaste övningen');
    // The hard facts by the way of thinking that helps with them, in the
    // picture and in Mina framsteg.
    const { groupOf } = await import(pathToFileURL(join(site, 'strategies.js')).href);
    const groups = told.records.filter((record) => [first, second].includes(record.name))
      .map((record) => groupOf(record.kind, record.row, record.column)).filter((group) => group.key !== 'ovriga');
    for (const selector of ['#results-groups', '#framsteg-groups']) {
      const words = groups.length > 0 ? await page.$eval(selector, (element) => element.textContent) : '';
      for (const group of groups) assert.ok(words.startsWith('Öva mest på: ') && words.includes(group.name), `${group.name} in ${words}`);
    }
    await handIn(page, 'Zelda Öberg');
    assert.deepEqual(await violations(page), []);
    await atEverySize(page, '#results', 'phone', 'web-results');
    assert.deepEqual(page.errors, []);
    firstDrill = { page, first, second };
  });

  test('two drills on two days: Mina framsteg plots both rates', async () => {
    const context = await shared.browser.createBrowserContext();
    const rates = [];
    for (const shift of [-8 * DAY, 0]) {
      const page = await open(context, 'index.html?-d', { shift });
      if (shift === 0) {
        // The rest of the page follows a link's first question; the earlier
        // drill's picture is not shown during this one.
        await nextQuestion(page);
        await page.waitForFunction(() => window.mulboTest.pageSetUp === true);
        assert.equal(await page.$eval('#framsteg', (element) => element.checkVisibility()), false);
      }
      await wholeDrill(page, shift === 0 ? 0 : 50); // slower the first time
      const told = await page.evaluate(() => window.mulboTest.records);
      assert.equal(told.ended, 'done');
      assert.ok(told.records.every((record) => record.rights === 1 && record.wrongs === 0 && !record.listed));
      // The rate the page keeps is the one the program shows.
      const rateLine = (await page.evaluate(() => window.mulboTest.lines())).find((line) => line.startsWith('Bra!!!'));
      assert.equal(rateLine.match(/klarade (\d+) frågor\/minut/)[1], String(told.rate));
      rates.push(told.rate);
      if (shift === 0) {
        const points = await page.$$eval('#framsteg figure[data-kind="/"] circle.point', (circles) =>
          circles.map((circle) => ({ rate: Number(circle.dataset.rate), at: Number(circle.dataset.at) })));
        assert.deepEqual(points.map((point) => point.rate), rates);
        assert.equal(Math.round((points[1].at - points[0].at) / DAY), 8);
        // The same as text, with the dates.
        const listed = await page.$$eval('#framsteg figure[data-kind="/"] .rates li', (items) => items.map((item) => item.textContent));
        const dateText = (at) => new Date(at).toLocaleDateString('sv-SE', { day: 'numeric', month: 'long', year: 'numeric' });
        assert.deepEqual(listed, points.map((point) => `${dateText(point.at)}: ${point.rate} frågor per minut`));
        await atEverySize(page, '#framsteg', 'tablet', 'web-framsteg', { whole: true });
        assert.deepEqual(await violations(page), []);
        // Cleared after a confirmation: nothing is left on the device.
        await page.click('#framsteg-clear');
        assert.equal((await page.evaluate(() => window.confirmed)).length, 1);
        await page.waitForFunction(() => document.querySelectorAll('#framsteg circle.point').length === 0);
        assert.deepEqual(await keptRecords(page, 'framsteg'), []);
        assert.equal(await page.$$eval('#framsteg circle.point', (circles) => circles.length), 0);
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    }
    await context.close();
  });

  test('the hand-in link adds the pupil to the class on a second device, once; forgetting removes it', async () => {
    teacher = await shared.browser.createBrowserContext();
    const { first, second } = firstDrill;
    const [link] = handedIn.links;
    assert.ok(link.startsWith(`${origin()}/klass.html#`));
    assert.ok(handedIn.packed[0].length <= 300, `${handedIn.packed[0].length} bytes`);
    const page = await open(teacher, link.slice(origin().length + 1));
    // Shown first, added on the teacher's step.
    await page.waitForFunction(() => !document.getElementById('incoming').hidden);
    assert.equal(await page.$$eval('#pupils tbody tr', (rows) => rows.length), 0);
    assert.match(await page.$eval('#incoming-what', (element) => element.textContent), /Zelda Öberg, .*Gånger, \d+ frågor per minut, 2 frågor att öva på/);
    await confirmOffered(page, 'Zelda Öberg');
    await page.waitForSelector('#pupils tbody tr');
    assert.equal(new URL(page.url()).hash, ''); // the address forgets the result
    let rows = await pupilRows(page);
    assert.equal(rows.length, 1);
    assert.equal(rows[0][0], 'Zelda Öberg');
    assert.equal(rows[0][2], 'Gånger');
    assert.match(rows[0][4], new RegExp(`${second} \\(1 fel, kvar\\)`));
    assert.match(rows[0][4], new RegExp(`${first} \\(1 fel\\)`));
    assert.equal(await heat(page, first), 1);
    assert.equal(await heat(page, second), 1);

    // A second pupil's result, from another drill on the pupil's device.
    const pupilPage = await open(pupil, 'index.html?-m');
    const missed = await drillOfOneMistake(pupilPage);
    const secondLink = await handIn(pupilPage, 'Adam');
    await pupilPage.close();
    await page.goto(secondLink);
    await confirmOffered(page, 'Adam');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
    const expected = (fact) => 1 + (fact === missed ? 1 : 0);
    assert.equal(await heat(page, missed), [first, second].includes(missed) ? 2 : 1);
    assert.equal(await heat(page, second), expected(second));
    const caption = await page.$eval('#class-grids .heat-grid caption', (element) => element.textContent);
    assert.match(caption, /2 elever/);
    assert.match(await page.$eval('#suggestion', (element) => element.textContent), /Förslag till nästa övning för klassen: Gånger\./);
    assert.equal(await page.$eval('#suggestion-link', (element) => element.href), `${origin()}/index.html?-m`);

    // The same link again, opened or pasted: counted once.
    await page.goto(secondLink);
    await confirmOffered(page, 'Adam');
    await page.waitForFunction(() => /finns redan/.test(document.getElementById('class-notice').textContent));
    await page.type('#pasted', link);
    await page.click('#add-pasted');
    await page.waitForFunction(() => /^Resultatet från Zelda Öberg finns redan i Min klass\.$/.test(document.getElementById('class-notice').textContent));
    rows = await pupilRows(page);
    assert.equal(rows.length, 2);
    assert.equal(await heat(page, second), expected(second));
    await atEverySize(page, '#sheet', 'laptop', 'web-klass', { fullPage: true });
    assert.deepEqual(await violations(page), []);

    // Forgetting one pupil, after a confirmation.
    await page.click('#pupils button.forget[data-name="Adam"]');
    assert.match((await page.evaluate(() => window.confirmed)).at(-1), /Adam/);
    await page.waitForFunction(() => /^Adams resultat är borttagna\.$/.test(document.getElementById('class-notice').textContent));
    // The table is drawn again a moment after the notice (under load, later).
    await page.waitForFunction(() => !document.querySelector('#pupils tbody tr[data-name="Adam"]'));
    rows = await pupilRows(page);
    assert.deepEqual(rows.map((row) => row[0]), ['Zelda Öberg']);
    assert.equal(await heat(page, missed), [first, second].includes(missed) ? 1 : 0);
    assert.ok(!JSON.stringify(await keptRecords(page, 'klass')).includes('Adam'));
    // Adam again, for the tests after this one.
    await page.goto(secondLink);
    await confirmOffered(page, 'Adam');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the QR code reads back as the link, from the page and through a camera', async () => {
    const { page } = firstDrill;
    const [link] = handedIn.links;
    const svg = (await page.$eval('#handin-code svg', (element) => element.outerHTML))
      .replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" ');
    // Decoded as drawn, by the pinned decoder, on a page of the test's own.
    const reader = await shared.browser.newPage();
    await reader.addScriptTag({ path: jsqrPath });
    const decoded = await reader.evaluate(async (markup) => {
      const picture = new Image();
      picture.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(markup)}`;
      await picture.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 400;
      canvas.height = 400;
      const context = canvas.getContext('2d');
      context.drawImage(picture, 0, 0, 400, 400);
      const pixels = context.getImageData(0, 0, 400, 400);
      return window.jsQR(pixels.data, 400, 400)?.data ?? null;
    }, svg);
    await reader.close();
    assert.equal(decoded, link);

    // The class page's camera: chromium's fake camera shows the code.
    const video = join(work, 'code.y4m');
    await videoOfCode(link, video);
    const camera = await chromiumWithCamera(video, 'camera');
    try {
      const scanPage = await open(camera.defaultBrowserContext(), 'klass.html');
      await scanPage.click('#scan');
      await scanPage.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 1, { timeout: 20000 });
      assert.deepEqual((await pupilRows(scanPage)).map((row) => row[0]), ['Zelda Öberg']);
      // Chromium on Linux has no barcode detection: the pinned decoder reads it.
      assert.deepEqual(await scanPage.evaluate(() => [document.body.dataset.scanner, 'BarcodeDetector' in window]), ['jsqr', false]);
      // Still in front of the camera: it stays one result.
      await new Promise((resolve) => { setTimeout(resolve, 500); });
      await scanPage.click('#scan-stop');
      assert.equal((await pupilRows(scanPage)).length, 1);
      assert.deepEqual(scanPage.errors, []);
    } finally {
      await camera.close();
    }
  });

  test('the class sheet on A4 and the CSV file', async () => {
    const page = await open(teacher, 'klass.html');
    await page.waitForSelector('#pupils tbody tr');
    const pdf = join(work, 'sheet.pdf');
    await page.emulateMediaType('print');
    writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
    if (process.env.KEEP_SHEET) writeFileSync(process.env.KEEP_SHEET, readFileSync(pdf));
    execFileSync('pdftotext', ['-layout', pdf, join(work, 'sheet.txt')]);
    const sheet = readFileSync(join(work, 'sheet.txt'), 'utf8');
    const pages = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    assert.match(pages, /Page size: +59[45]\.\d+ x 841\.\d+ pts \(A4\)/);
    for (const words of ['Mulbo – klassen', 'Zelda Öberg', 'Adam', 'Gånger', 'Förslag till nästa övning', 'Färgen visar hur stor del av eleverna.']) {
      assert.ok(sheet.includes(words), `${words} in:\n${sheet}`);
    }
    for (const words of ['Skanna QR-koder', 'Ta bort hela klassen', 'Spara som CSV-fil', 'mulbo -m', 'Så här gör du']) assert.ok(!sheet.includes(words), words);
    await page.emulateMediaType(null);

    // A name a spreadsheet would take for a formula stays text.
    await page.type('#pasted', `${origin()}/klass.html#1.%3DSUMMA(1%2C2).huigz.-m.12.`);
    await page.click('#add-pasted');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 3);

    const downloads = join(work, 'downloads');
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: teacher.id });
    await page.click('#csv');
    let files = [];
    for (let tries = 0; tries < 200 && !files.includes('klassen.csv'); tries++) {
      await new Promise((resolve) => { setTimeout(resolve, 50); });
      try {
        files = readdirSync(downloads);
      } catch {
        files = [];
      }
    }
    const csv = readFileSync(join(downloads, 'klassen.csv'));
    assert.deepEqual([...csv.subarray(0, 3)], [0xef, 0xbb, 0xbf]); // UTF-8, marked so
    const lines = csv.toString('utf8').slice(1).split('\r\n').filter((line) => line !== '');
    assert.equal(lines[0], 'namn;datum;övning;frågor per minut;fråga;fel;kvar på övningslistan');
    const results = await keptRecords(page, 'klass');
    const factRows = results.reduce((sum, result) => sum + Math.max(1, result.facts.length), 0);
    assert.equal(lines.length - 1, factRows);
    const { first, second } = firstDrill;
    // The facts in words, as no spreadsheet takes for a date: "7 gånger 8".
    const inWords = (fact) => fact.replace('·', ' gånger ');
    assert.ok(lines.some((line) => line.startsWith('Zelda Öberg;') && line.endsWith(`;Gånger;${results.find((r) => r.name === 'Zelda Öberg').rate};${inWords(second)};1;ja`)), lines.join('\n'));
    assert.ok(lines.some((line) => line.startsWith('Zelda Öberg;') && line.endsWith(`;${inWords(first)};1;nej`)));
    assert.ok(lines.some((line) => line.startsWith("'=SUMMA(1,2);") && line.endsWith(';Gånger;12;;;')), lines.join('\n'));

    // Offline, like the rest of the site: after one visit a link opens the
    // class page with its server gone (a server of its own, for its origin).
    const own = await startServer();
    let running = true;
    try {
      const offline = await open(teacher, 'klass.html', { base: own.origin });
      await offline.evaluate(() => navigator.serviceWorker.ready);
      await offline.reload();
      await offline.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await own.stop();
      running = false;
      await offline.goto('about:blank');
      await offline.goto(`${own.origin}/klass.html#${handedIn.packed[1]}`);
      await confirmOffered(offline, 'Adam');
      await offline.waitForFunction(() => /Adam är med i Min klass nu/.test(document.getElementById('class-notice').textContent));
      assert.deepEqual(offline.errors, []);
      await offline.close();
    } finally {
      if (running) await own.stop();
    }

    // The whole class forgotten, after a confirmation.
    await page.click('#forget-all');
    assert.equal((await page.evaluate(() => window.confirmed)).length, 1);
    await page.waitForFunction(() => /Resultaten i Min klass är borttagna/.test(document.getElementById('classes-notice').textContent));
    assert.deepEqual(await keptRecords(page, 'klass'), []);
    assert.equal(await page.$eval('#class-empty', (element) => element.hidden), false);
    assert.deepEqual(page.errors, []);
    await page.close();
    await firstDrill.page.close();
    await teacher.close();
    await pupil.close();
  });

  test('no request to the server carried any part of a result', () => {
    const requests = readFileSync(requestLog, 'utf8').split('\n').filter((line) => line !== '');
    assert.ok(requests.some((line) => JSON.parse(line).url.startsWith('/klass.html')));
    const secrets = [...handedIn.names, ...handedIn.names.map(encodeURIComponent), ...handedIn.packed,
      ...handedIn.packed.map((packed) => packed.split('.').at(-1)).filter((facts) => facts.length >= 6)];
    for (const line of requests) {
      for (const secret of secrets) assert.ok(!line.includes(secret), `${secret} in ${line}`);
      assert.ok(!line.includes('#'), line);
    }
  });
});

// ---- The class page as a teacher uses it, from results made here ----------------

// Relative luminance and contrast of CSS colours as the browser computes them.
function luminance(rgb) {
  const [r, g, b] = rgb.match(/[\d.]+/g).slice(0, 3).map((part) => {
    const value = Number(part) / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (one, other) => {
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
};

describe(named('the class page: map, keyboard, next drill, privacy'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();
  const origin = () => shared.server.origin;
  let facts = null;
  // Five pupils; the k-th of five multiplication facts (1·2, 3·4, 6·7, 7·8,
  // 8·9) was hard for k of them (the first k): one cell at each level.
  const HARD = [12, 34, 67, 78, 89];
  let packed = [];

  async function open(context, path, viewport = VIEWPORTS.laptop) {
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(stubs, 0, null);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${origin()}/${path}`);
    return page;
  }

  async function classOfFive(context) {
    facts ??= await import(pathToFileURL(join(site, 'handin-format.js')).href);
    const at = Date.UTC(2026, 11, 30, 9, 0);
    packed = ['Adam', 'Bea', 'Cem', 'Dina', 'Emil'].map((name, pupil) => facts.packResult({
      name, at: at + pupil * 60000, args: ['-m'], rate: 10 + pupil,
      facts: HARD.filter((code, k) => k + 1 > pupil).map((code) => ({ code: 600 + code, wrongs: 1, listed: false })),
    }));
    const page = await open(context, 'klass.html');
    await handAll(page);
    return page;
  }

  // Each result opened as its link's fragment, one after the other, and
  // added by the teacher.
  async function handAll(page) {
    for (const [index, result] of packed.entries()) {
      await page.evaluate((one) => { location.hash = one; }, result);
      await confirmOffered(page, ['Adam', 'Bea', 'Cem', 'Dina', 'Emil'][index]);
      await page.waitForFunction((count) => document.querySelectorAll('#pupils tbody tr').length === count, {}, index + 1);
    }
  }

  test('the map: each level at least 3:1 against the page, on screen and on paper, told apart, and a legend in words', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    const colours = () => page.evaluate(() => {
      const cell = (level) => document.querySelector(`#class-grids td.heat-${level}:not(.swatch)`);
      const shown = [0, 1, 2, 3, 4, 5].map((level) => {
        const style = getComputedStyle(cell(level));
        return { level, background: style.backgroundColor, color: style.color, text: cell(level).textContent };
      });
      return { page: getComputedStyle(document.body).backgroundColor, shown };
    });
    // Paper is looked at where the engine lets a test ask for print media.
    for (const media of lacks('cdp') ? ['screen'] : ['screen', 'print']) {
      if (!lacks('cdp')) await page.emulateMediaType(media);
      const { page: background, shown } = await colours();
      if (media === 'print') assert.equal(luminance(background), 1, 'white paper');
      for (const { level, background: colour, color, text } of shown) {
        if (level === 0) {
          assert.equal(text, '');
          continue;
        }
        assert.ok(contrast(colour, background) >= 3, `${media} level ${level}: ${colour} on ${background}, ${contrast(colour, background).toFixed(2)}:1`);
        assert.ok(contrast(color, colour) >= 4.5, `${media} level ${level}: the figure ${color} on ${colour}`);
        // The figure in the cell tells it from its neighbours without colour.
        assert.equal(text, String(level));
        // Darker for a larger share; an empty cell no darker than any level.
        assert.ok(luminance(colour) < luminance(shown[level - 1].background), `${media} level ${level} darker than ${level - 1}`);
        assert.ok(luminance(shown[0].background) >= luminance(colour), `${media}: the empty cell lighter than level ${level}`);
      }
    }
    if (!lacks('cdp')) await page.emulateMediaType(null);
    const legend = await page.$eval('.heat-legend', (element) => element.textContent);
    assert.ok(legend.includes('Färgen visar hur stor del av eleverna.'), legend);
    assert.ok(!legend.includes('Mörkare ruta'), legend);
    for (const share of ['1–20 %', '81–100 %']) assert.ok(legend.includes(share), legend);
    assert.deepEqual(await violations(page), []);
    if (screenshots) await (await page.$('#class-grids')).screenshot({ path: join(screenshots, 'web-klass-map.png') });
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('two classes: made and named by keyboard, picked, renamed and removed; what comes in goes into the open one, which is remembered', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    const classesNotice = () => page.$eval('#classes-notice', (element) => element.textContent);
    const rows = () => page.$$eval('#pupils tbody tr', (found) => found.map((row) => row.dataset.name));
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.deepEqual(await classNames(page), ['Min klass']);
    assert.equal(await page.$eval('#sheet-title', (element) => element.textContent), 'Min klass');

    // "Ny klass" from the keyboard: the field takes the focus, Escape gives it back.
    await page.focus('#class-new');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.getElementById('class-naming').hidden);
    assert.equal(await focused(), 'class-name');
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#class-naming', (element) => element.hidden), true);
    assert.equal(await focused(), 'class-new');
    // Names checked as pupils' names are, and no two classes of one name.
    await page.keyboard.press('Enter');
    for (const [name, said] of [['   ', /^Skriv ett namn/], ['x'.repeat(41), /högst 40 tecken/], ['3\tB', /tecken som inte går att spara/],
      ['min KLASS', /^Det finns redan en klass som heter min KLASS\.$/]]) {
      await page.$eval('#class-name', (element, text) => { element.value = text; }, name);
      await page.keyboard.press('Enter');
      await page.waitForFunction((pattern) => new RegExp(pattern).test(document.getElementById('classes-notice').textContent), {}, said.source);
      assert.equal(await page.$eval('#class-naming', (element) => element.hidden), false, name);
      assert.deepEqual(await classNames(page), ['Min klass'], name);
    }
    await page.$eval('#class-name', (element) => { element.value = ''; });
    await page.keyboard.type(' 3B ');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('sheet-title').textContent === '3B');
    assert.equal(await classesNotice(), '3B är gjord och öppen. Nya resultat hamnar i den.');
    assert.equal(await page.$eval('#class-empty', (element) => element.checkVisibility()), true, 'a new class is empty');
    assert.deepEqual(await classNames(page), ['3B', 'Min klass']);

    // Adam's result is kept in 3B too; again in 3B it is there already.
    const paste = async (result) => {
      await page.$eval('#class-notice', (element) => { element.textContent = ''; });
      await page.$eval('#pasted', (element, text) => { element.value = text; }, `${origin()}/klass.html#${result}`);
      await page.click('#add-pasted');
      await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '');
      return page.$eval('#class-notice', (element) => element.textContent);
    };
    assert.equal(await paste(packed[0]), 'Adam är med i 3B nu.');
    assert.equal(await paste(packed[0]), 'Resultatet från Adam finns redan i 3B.');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 1);
    assert.equal((await keptRecords(page, 'klass')).length, 5);
    assert.deepEqual((await otherClassRecords(page)).map((record) => record.name), ['Adam']);

    // A link opened here asks for the class open now, and follows a change of class.
    await page.evaluate((one) => { location.hash = one; }, packed[1]);
    await page.waitForFunction(() => /i 3B\?/.test(document.getElementById('incoming-what').textContent));
    await pickClass(page, 'Min klass');
    assert.equal(await classesNotice(), 'Min klass är öppen. Nya resultat hamnar i den.');
    await page.waitForFunction(() => /i Min klass\?/.test(document.getElementById('incoming-what').textContent) &&
      !document.getElementById('incoming-add').disabled);
    await page.click('#incoming-add');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent === 'Resultatet från Bea finns redan i Min klass.');
    assert.equal((await rows()).length, 5);

    // Remembered on this device: a new tab opens the class picked last.
    // The rest is done there; the first tab hears of each change. Of two
    // tabs either may be the one behind, which draws no frames: the waits poll.
    await pickClass(page, '3B');
    const other = await open(context, 'klass.html');
    await other.waitForFunction(() => document.getElementById('sheet-title').textContent === '3B' &&
      document.querySelectorAll('#pupils tbody tr').length === 1, { polling: 50 });
    const otherRows = () => other.$$eval('#pupils tbody tr', (found) => found.map((row) => row.dataset.name));
    const otherFocused = () => other.evaluate(() => document.activeElement.id);

    // Renamed: the results stay.
    await other.click('#class-rename');
    assert.equal(await other.$eval('#class-name', (element) => element.value), '3B');
    assert.equal(await other.$eval('#class-name-label', (element) => element.textContent), 'Nytt namn på 3B:');
    await other.$eval('#class-name', (element) => { element.value = '3A'; });
    await other.click('#class-name-save');
    await other.waitForFunction(() => document.getElementById('classes-notice').textContent === 'Klassen heter 3A nu.', { polling: 50 });
    assert.equal(await otherFocused(), 'class-rename');
    assert.deepEqual(await classNames(other), ['3A', 'Min klass']);
    assert.deepEqual(await otherRows(), ['Adam']);
    await page.waitForFunction(() => document.getElementById('sheet-title').textContent === '3A', { polling: 50 });
    // The CSV is of the open class only.
    const csv = await other.evaluate(() => new Promise((resolve) => {
      const create = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        blob.text().then(resolve);
        return create(blob);
      };
      document.getElementById('csv').click();
    }));
    assert.match(csv, /Adam/);
    assert.doesNotMatch(csv, /Bea/);

    // Removed, with its results, after a question that names it.
    await other.click('#class-forget');
    assert.match((await other.evaluate(() => window.confirmed)).at(-1), /^Vill du ta bort 3A och alla resultat i den/);
    await other.waitForFunction(() => document.getElementById('classes-notice').textContent === '3A är borttagen. Nu är Min klass öppen.', { polling: 50 });
    assert.deepEqual(await classNames(other), ['Min klass']);
    assert.equal(await otherFocused(), 'class-open');
    await other.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 5, { polling: 50 });
    assert.deepEqual(await otherClassRecords(other), []);
    assert.equal((await keptRecords(other, 'klass')).length, 5);
    assert.equal(await other.$eval('#class-forget', (element) => element.textContent), 'Ta bort alla resultat');
    // The tab that had it open is told too, before anything goes into another class unseen.
    await page.waitForFunction(() => document.getElementById('sheet-title').textContent === 'Min klass' &&
      document.querySelectorAll('#pupils tbody tr').length === 5 &&
      document.getElementById('classes-notice').textContent === '3A är borttagen. Nu är Min klass öppen.', { polling: 50 });
    for (const one of [page, other]) assert.deepEqual(one.errors, []);
    await context.close();
  });

  test('a class made while the page is drawing the class open is the one open, and what comes in next goes into it', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'klass.html');
    facts ??= await import(pathToFileURL(join(site, 'handin-format.js')).href);
    const adam = facts.packResult({ name: 'Adam', at: Date.UTC(2026, 11, 30, 9, 0), args: ['-m'], rate: 10, facts: [] });
    await page.waitForFunction(() => document.getElementById('sheet-title').textContent === 'Min klass');
    await page.click('#class-new');
    await page.$eval('#class-name', (element) => { element.value = '3B'; });
    // A drawing is under way (a week picked) when the class is saved: its
    // list of classes is read before the new class is kept.
    await page.evaluate(() => {
      document.getElementById('week').dispatchEvent(new Event('change'));
      document.getElementById('class-name-save').click();
    });
    await page.waitForFunction(() => document.getElementById('classes-notice').textContent === '3B är gjord och öppen. Nya resultat hamnar i den.');
    assert.equal(await page.$eval('#sheet-title', (element) => element.textContent), '3B');
    assert.equal(await page.$eval('#class-open option:checked', (element) => element.textContent), '3B');
    await page.$eval('#pasted', (element, text) => { element.value = text; }, `${origin()}/klass.html#${adam}`);
    await page.click('#add-pasted');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '');
    assert.equal(await page.$eval('#class-notice', (element) => element.textContent), 'Adam är med i 3B nu.');
    assert.deepEqual((await otherClassRecords(page)).map((record) => record.name), ['Adam']);
    assert.deepEqual(await keptRecords(page, 'klass'), []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('the keyboard: Enter adds, an old notice goes, the focus stays in the table, the cells are told on focus', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    const notice = () => page.$eval('#class-notice', (element) => element.textContent);
    // Enter in the paste field adds; the last success is no longer shown once
    // a new attempt starts.
    await clearKept(page, 'klass');
    await page.reload();
    await page.focus('#pasted');
    await page.keyboard.type(`${origin()}/klass.html#${packed[0]}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '');
    assert.equal(await notice(), 'Adam är med i Min klass nu.');
    assert.equal(await page.$eval('#pasted', (element) => element.value), '');
    await page.keyboard.type('x');
    assert.equal(await notice(), '');
    await page.keyboard.type('yz');
    await page.keyboard.press('Enter');
    assert.equal(await notice(), 'Det där är ingen länk. Öppna eller klistra in elevens hela länk.');
    await page.$eval('#pasted', (element) => { element.value = ''; });
    // The next link typed the moment the last one is said to be in the class
    // stays in the field while the class is drawn anew.
    await page.type('#pasted', `${origin()}/klass.html#${packed[1]}`);
    await page.evaluate(() => {
      const said = document.getElementById('class-notice');
      new MutationObserver((changes, observer) => {
        if (!/är med i Min klass nu/.test(said.textContent)) return;
        observer.disconnect();
        document.getElementById('pasted').value = 'nästa';
      }).observe(said, { childList: true, subtree: true, characterData: true });
    });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
    assert.equal(await page.$eval('#pasted', (element) => element.value), 'nästa');
    await page.$eval('#pasted', (element) => { element.value = ''; });
    for (const one of packed.slice(2)) {
      await page.type('#pasted', `${origin()}/klass.html#${one}`);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => /är med i Min klass nu/.test(document.getElementById('class-notice').textContent));
    }
    // Said once it is kept; the table is drawn anew a moment after.
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 5);

    // A pupil forgotten from the keyboard: the focus goes to the row now in
    // its place, after the last row to the one before, and once the class is
    // empty to its heading; never to the page's body.
    const focused = () => page.evaluate(() => document.activeElement.dataset.name ?? document.activeElement.id);
    // Once the pupil is gone from the table (the class is kept apart from it).
    const forget = async (name) => {
      await page.focus(`#pupils button.forget[data-name="${name}"]`);
      await page.keyboard.press('Enter');
      await page.waitForFunction((gone) => !document.querySelector(`#pupils tr[data-name="${gone}"]`) &&
        document.activeElement !== document.body, {}, name);
    };
    await forget('Bea');
    assert.equal(await focused(), 'Cem');
    await forget('Emil');
    assert.equal(await focused(), 'Dina');
    for (const left of ['Adam', 'Cem', 'Dina']) await forget(left);
    assert.equal(await focused(), 'sheet-title');
    assert.ok(await page.$eval('#class-empty', (element) => element.checkVisibility()));

    // The map's cells: one Tab stop per grid, the arrows move, and the cell
    // in focus is told in words beside the grid.
    await clearKept(page, 'klass');
    await handAll(page);
    // The pointer away from the map: a cell under it is told as it is
    // drawn anew, and that is not what this looks at.
    await page.mouse.move(1, 1);
    await page.focus('#pasted');
    // The pointer off the grid: a cell that comes to lie under it, where the
    // last click left it, is told on hover (Firefox says so a moment after
    // the layout moves, which may be after the focus below).
    await page.mouse.move(0, 0);
    let stops = 0;
    let cell = null;
    for (let tab = 0; tab < 30 && cell === null; tab++) {
      await page.keyboard.press('Tab');
      cell = await page.evaluate(() => document.activeElement.matches('td.heat') ? document.activeElement.dataset.fact : null);
      stops++;
    }
    assert.equal(cell, '1·2'); // the first cell with a count
    const said = () => page.$eval('.heat-said', (element) => element.textContent);
    assert.equal(await said(), '1·2: 1 av 5 elever behövde flera försök (gånger 0 och 1)');
    assert.ok(await page.$eval('.heat-said', (element) => element.checkVisibility()));
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.fact), '1·3');
    assert.match(await said(), /^1·3: 0 av 5 elever/);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.fact), '2·3');
    assert.match(await said(), /\(gånger 2, 5 och 10\)$/);
    // Tab leaves the grid at once: its hundred cells are one stop.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.matches('td.heat')), false);
    assert.equal(await page.$$eval('td.heat[tabindex="0"]', (cells) => cells.length), 1);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('on a phone the pupils\' table says that it scrolls; the class page at four sizes', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    const sizes = { ...VIEWPORTS, projector: { width: 1920, height: 1080 } };
    for (const [size, viewport] of Object.entries(sizes)) {
      await page.setViewport(viewport);
      // The page hears of the new size a moment later.
      const { wider } = await (await page.waitForFunction(() => {
        const frame = document.querySelector('.pupils-frame');
        const wider = frame.scrollWidth > frame.clientWidth + 1;
        return document.getElementById('pupils-hint').checkVisibility() === wider && { wider };
      }, { timeout: 5000 })).jsonValue();
      if (size === 'phone') assert.ok(wider, 'the phone is narrower than the table');
      const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      assert.ok(widths[0] <= widths[1], `${size}: ${widths}`);
      if (screenshots) await page.screenshot({ path: join(screenshots, `web-klass-${size}.png`) });
    }
    // The table scrolls from the keyboard too.
    await page.setViewport(VIEWPORTS.phone);
    assert.equal(await page.$eval('.pupils-frame', (frame) => frame.tabIndex), 0);
    assert.deepEqual(await violations(page), []);
    await context.close();
  });

  test('one week at a time, with the change since the week before; who needs help first, columns that sort', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    // Adam a week earlier, with one fact (8·9) hard.
    const earlier = facts.packResult({ name: 'Adam', at: Date.UTC(2026, 11, 23, 9, 0), args: ['-m'], rate: 7,
      facts: [{ code: 689, wrongs: 2, listed: true }] });
    await page.type('#pasted', `${origin()}/klass.html#${earlier}`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent === 'Adam är med i Min klass nu.');
    await page.waitForFunction(() => document.querySelectorAll('#week option').length === 3);
    const weeks = await page.$$eval('#week option', (options) => options.map((option) => [option.value, option.textContent]));
    assert.deepEqual(weeks, [['alla', 'Alla veckor'], ['2026-W53', 'Vecka 53, 2026'], ['2026-W52', 'Vecka 52, 2026']]);
    const column = (name) => page.$$eval(`#pupils tbody td.${name}`, (cells) => cells.map((cell) => cell.textContent));
    // Who needs help first: the most facts to practise.
    assert.deepEqual(await column('name'), ['Adam', 'Bea', 'Cem', 'Dina', 'Emil']);
    assert.deepEqual(await column('missed'), ['5', '4', '3', '2', '1']);
    assert.deepEqual(await column('change'), ['+4', 'ny', 'ny', 'ny', 'ny']);
    assert.deepEqual(await column('at-once'), ['95 %', '96 %', '97 %', '98 %', '99 %']);
    // The week before alone: Adam only, and the map of that week.
    // The class is read anew from where it is kept, a moment later.
    const showWeek = async (key, words) => {
      await page.select('#week', key);
      await page.waitForFunction((said) => document.getElementById('week-shown').textContent === said, {}, `Visar ${words}.`);
    };
    await showWeek('2026-W52', 'vecka 52, 2026');
    assert.deepEqual(await column('name'), ['Adam']);
    assert.equal(await heat(page, '8·9'), 1);
    assert.equal(await heat(page, '7·8'), 0);
    // This week: each cell says how many needed several tries the week before.
    await showWeek('2026-W53', 'vecka 53, 2026');
    assert.equal(await heat(page, '8·9'), 5);
    assert.match(await page.$eval('td[data-fact="8·9"]', (cell) => cell.dataset.said), /; veckan före 1$/);
    assert.match(await page.$eval('td[data-fact="7·8"]', (cell) => cell.dataset.said), /; veckan före 0$/);
    // A column's heading sorts by it, again the other way; the button sorts back.
    await page.click('#pupils button.sort[data-sort="rate"]');
    assert.deepEqual(await column('rate'), ['10', '11', '12', '13', '14']);
    assert.equal(await page.$eval('#pupils th[aria-sort]', (th) => th.getAttribute('aria-sort')), 'ascending');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.sort), 'rate');
    await page.keyboard.press('Enter');
    assert.deepEqual(await column('rate'), ['14', '13', '12', '11', '10']);
    await page.click('#pupils button.sort[data-sort="name"]');
    assert.deepEqual(await column('name'), ['Adam', 'Bea', 'Cem', 'Dina', 'Emil']);
    await page.click('#pupils button.sort[data-sort="missed"]');
    assert.deepEqual(await column('missed'), ['1', '2', '3', '4', '5']);
    await page.click('#neediest');
    assert.deepEqual(await column('missed'), ['5', '4', '3', '2', '1']);
    assert.equal(await page.$eval('#neediest', (button) => button.getAttribute('aria-pressed')), 'true');
    assert.deepEqual(await violations(page), []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('two pupils of one name on two devices are two rows, told apart in words; one device\'s results stay one pupil', async () => {
    // A drill with one mistake on a pupil's device, handed in under `names` in turn.
    async function handedInOn(context, path, names) {
      const page = await open(context, path);
      await missOneAndEscape(page);
      await page.keyboard.type('n');
      assert.equal(await waitForEnd(page), 0);
      await page.waitForFunction(() => !document.getElementById('results').hidden);
      const links = [];
      for (const name of names) {
        await page.$eval('#handin-name', (element) => { element.value = ''; });
        await page.type('#handin-name', name);
        await page.click('#handin');
        await page.waitForFunction((before) => document.querySelector('#handin-code svg') &&
          document.getElementById('handin-link').href !== before, {}, links.at(-1) ?? '');
        links.push(await page.$eval('#handin-link', (element) => element.href));
      }
      const kept = await keptRecords(page, 'namn');
      assert.deepEqual(page.errors, []);
      await page.close();
      return { links, kept };
    }
    const tagOf = (link) => link.split('#')[1].split('.')[2];
    const one = await shared.browser.createBrowserContext();
    const other = await shared.browser.createBrowserContext();
    const first = await handedInOn(one, 'index.html?-m', ['Ella', 'Bo']);
    const again = await handedInOn(one, 'index.html?-d', ['Ella']);
    const second = await handedInOn(other, 'index.html?-m', ['Ella']);
    // Version 3 of the hand-in, with the device's tag: made once on each
    // device, kept with the names given there.
    for (const link of [...first.links, ...again.links, ...second.links]) assert.match(link, /#3\.Ella|#3\.Bo/);
    const tag = tagOf(first.links[0]);
    assert.match(tag, /^[0-9a-z]{8}$/);
    assert.deepEqual([tagOf(first.links[1]), tagOf(again.links[0])], [tag, tag]);
    assert.notEqual(tagOf(second.links[0]), tag);
    assert.deepEqual(again.kept.map((record) => [record.name, record.device]).sort(), [['Bo', tag], ['Ella', tag]]);
    assert.deepEqual(second.kept.map((record) => [record.name, record.device]), [['Ella', tagOf(second.links[0])]]);

    const teacher = await shared.browser.createBrowserContext();
    const page = await open(teacher, 'klass.html');
    for (const link of [first.links[0], second.links[0], again.links[0], first.links[1]]) {
      await page.$eval('#pasted', (element, text) => { element.value = text; }, link);
      await page.click('#add-pasted');
      await page.waitForFunction(() => /är med i Min klass nu/.test(document.getElementById('class-notice').textContent));
    }
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 3);
    const names = await page.$$eval('#pupils tbody td.name', (cells) => cells.map((cell) => cell.textContent).sort());
    assert.deepEqual(names, ['Bo', 'Ella, enhet A', 'Ella, enhet B']);
    // The first device's Ella has both drills: the division she did is in
    // one row only. (The drills ended in the same minute, so which of the
    // two is lettered A is the tags' order.)
    const practised = await page.$$eval('#pupils tr', (rows) => rows.filter((row) => /^Ella, /.test(row.dataset.name ?? ''))
      .map((row) => [row.dataset.name, /\//.test(row.querySelector('td.practise').textContent)]));
    assert.deepEqual(practised.map(([, division]) => division).sort(), [false, true]);
    const [otherElla] = practised.find(([, division]) => !division);
    assert.match(await page.$eval('#class-grids', (element) => element.textContent), /3 elever/);
    // Forgetting one Ella leaves the other's results.
    await page.click(`#pupils button.forget[data-name="${otherElla}"]`);
    await page.waitForFunction((said) => document.getElementById('class-notice').textContent === said, {},
      `Resultaten från ${otherElla} är borttagna.`);
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
    const kept = await keptRecords(page, 'klass');
    assert.deepEqual(kept.map((result) => [result.name, result.device]).sort(), [['Bo', tag], ['Ella', tag], ['Ella', tag]]);
    assert.deepEqual(page.errors, []);
    for (const context of [one, other, teacher]) await context.close();
  });

  test('the camera takes one code after another without a tap, each pupil listed with a way to undo', {
    skip: engine === 'chromium' ? false : 'the fake camera is chromium\'s',
  }, async () => {
    facts ??= await import(pathToFileURL(join(site, 'handin-format.js')).href);
    const names = ['Adam', 'Bea', 'Cem'];
    const links = names.map((name, index) => `${origin()}/klass.html#${facts.packResult({
      name, at: Date.UTC(2026, 11, 30, 9, index), args: ['-m'], rate: 10 + index,
      facts: [{ code: 600 + HARD[index], wrongs: 1, listed: false }] })}`);
    const video = join(work, 'codes.y4m');
    await videoOfCodes(links, video, 12);
    const camera = await chromiumWithCamera(video, 'codes');
    try {
      const page = await camera.newPage();
      await page.setViewport(VIEWPORTS.laptop);
      await page.evaluateOnNewDocument(stubs, 0, null);
      page.errors = [];
      page.on('pageerror', (error) => page.errors.push(String(error)));
      await page.goto(`${origin()}/klass.html`);
      const started = Date.now();
      await page.click('#scan');
      await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 3, { timeout: 20000 });
      const seconds = (Date.now() - started) / 1000;
      // The video is 4.5 s long: the three came in one pass of it, or two.
      assert.ok(seconds < 10, `${seconds} s for three codes`);
      assert.deepEqual((await pupilRows(page)).map((row) => row[0]).sort(), names);
      const listed = () => page.$$eval('#scanned li', (items) => items.map((item) => item.textContent));
      assert.deepEqual(await listed(), ['Cem är med. Ångra Cem', 'Bea är med. Ångra Bea', 'Adam är med. Ångra Adam']);
      // The codes come round again: each pupil stays once.
      await new Promise((resolve) => { setTimeout(resolve, 5000); });
      assert.equal((await pupilRows(page)).length, 3);
      assert.equal((await listed()).length, 3);
      await page.click('#scan-stop');
      // Bea taken back, from the list, after the camera stopped.
      await page.$$eval('#scanned li', (items) => items.find((item) => item.dataset.name === 'Bea').querySelector('button').click());
      await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
      assert.ok((await listed()).includes('Bea är borttagen igen.'));
      assert.deepEqual((await pupilRows(page)).map((row) => row[0]).sort(), ['Adam', 'Cem']);
      assert.deepEqual(page.errors, []);
    } finally {
      await camera.close();
    }
  });

  test('the next drill: its group named, its link and code beside it, the code large enough to project', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await classOfFive(context);
    const text = await page.$eval('#suggestion', (element) => element.textContent);
    // 6·7 and 7·8, hard for three and four of the five, weigh the most
    // per fact of their group.
    assert.match(text, /^Nästa: gånger 3, 6, 7 och 8 \(övningen gånger\)\./);
    assert.match(text, /Svårast: 8·9 \(5 elever\), 7·8 \(4 elever\)/);
    assert.match(await page.$eval('.heat-groups', (element) => element.textContent),
      /^Svårast för klassen: gånger 3, 6, 7 och 8 \(2 frågor\), gånger 9 som gånger 10 minus en gång \(1 fråga\), gånger 4 som dubbla dubblan \(1 fråga\)\.$/);
    const link = await page.$eval('#suggestion-link', (element) => element.href);
    assert.equal(link, `${origin()}/index.html?-m`);
    const decode = async (selector) => {
      const svg = (await page.$eval(selector, (element) => element.outerHTML)).replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" ');
      const reader = await shared.browser.newPage();
      await reader.addScriptTag({ path: jsqrPath });
      const decoded = await reader.evaluate(async (markup) => {
        const picture = new Image();
        picture.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(markup)}`;
        await picture.decode();
        const canvas = document.createElement('canvas');
        canvas.width = 400;
        canvas.height = 400;
        canvas.getContext('2d').drawImage(picture, 0, 0, 400, 400);
        const pixels = canvas.getContext('2d').getImageData(0, 0, 400, 400);
        return window.jsQR(pixels.data, 400, 400)?.data ?? null;
      }, svg);
      await reader.close();
      return decoded;
    };
    assert.equal(await decode('#suggestion-code svg'), link);
    for (const viewport of [{ width: 1920, height: 1080 }, VIEWPORTS.laptop, VIEWPORTS.tablet, VIEWPORTS.phone]) {
      await page.setViewport(viewport);
      await page.click('#suggestion-big');
      await page.waitForSelector('#big-code[open] svg');
      const box = await page.$eval('#big-code-picture svg', (svg) => {
        const { width, height, top, left, bottom, right } = svg.getBoundingClientRect();
        return { width, height, top, left, bottom, right };
      });
      const shorter = Math.min(viewport.width, viewport.height);
      assert.ok(Math.min(box.width, box.height) >= 0.8 * shorter, `${viewport.width}×${viewport.height}: ${box.width} px`);
      assert.ok(box.top >= 0 && box.left >= 0 && box.bottom <= viewport.height && box.right <= viewport.width, JSON.stringify(box));
      if (screenshots && viewport.width === 1920) await page.screenshot({ path: join(screenshots, 'web-klass-projector-code.png') });
      assert.equal(await decode('#big-code-picture svg'), link);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.getElementById('big-code').open);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'suggestion-big');
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('Dela länk\'s code, large, fills four fifths of a projector\'s shorter side', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'index.html', { width: 1920, height: 1080 });
    await page.click('[id="more-m"]');
    await page.click('#share');
    await page.waitForSelector('#shared-code svg');
    await page.click('#shared-big');
    await page.waitForSelector('#big-code[open] svg');
    // The code's side, and the size its looks ask for.
    const { side, wanted } = await page.$eval('#big-code-picture svg', (svg) => ({
      side: Math.min(svg.getBoundingClientRect().width, svg.getBoundingClientRect().height),
      wanted: getComputedStyle(svg).width,
    }));
    assert.ok(side >= 0.8 * 1080, `${side} px (its style: ${wanted})`);
    await page.keyboard.press('Escape');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('found from the chooser; privacy and accessibility linked from both pages; Radera allt deletes what the site keeps', async () => {
    const context = await shared.browser.createBrowserContext();
    const chooser = await open(context, 'index.html');
    const links = (page) => page.$$eval('a[href]', (found) => found.map((link) => link.getAttribute('href')));
    assert.ok((await links(chooser)).includes('klass.html'));
    await chooser.evaluate(() => { document.getElementById('teacher').open = true; });
    assert.ok(await chooser.$eval('#class-link', (link) => link.checkVisibility()));
    const klass = await classOfFive(context);
    // A second class, with a result: kept beside the first, and the class open remembered.
    await makeClass(klass, '3B');
    await klass.$eval('#pasted', (element, text) => { element.value = text; }, `${origin()}/klass.html#${packed[0]}`);
    await klass.click('#add-pasted');
    await klass.waitForFunction(() => document.getElementById('class-notice').textContent === 'Adam är med i 3B nu.');
    for (const page of [chooser, klass]) {
      for (const href of ['integritet.html', 'tillganglighet.html']) assert.ok((await links(page)).includes(href), href);
    }
    const guide = await klass.$eval('#guide', (element) => element.textContent);
    for (const words of ['Lämna till läraren', 'Skanna', 'Siffran', 'Nästa']) assert.ok(guide.includes(words), words);
    // The site keeps: progress, a name, the class, a stored list, its
    // offline copy. Another site on this address keeps its own.
    await chooser.evaluate(() => navigator.serviceWorker.ready);
    await chooser.evaluate(async () => {
      localStorage.setItem('mulbo.framsteg', '[]');
      localStorage.setItem('mulbo.namn', 'Adam');
      localStorage.setItem('annan.sida', 'kvar');
      await new Promise((resolve, reject) => {
        const request = indexedDB.open('/lists', 21);
        request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA');
        request.onsuccess = () => {
          const put = request.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA').put({ contents: new Uint8Array([65]) }, '/lists/a.txt');
          put.onsuccess = () => { request.result.close(); resolve(); };
          put.onerror = reject;
        };
        request.onerror = reject;
      });
      await (await caches.open('annan')).put('/annan', new Response('kvar'));
    });
    const kept = (page) => page.evaluate(async () => ({
      keys: Object.keys(localStorage).sort(),
      databases: (await indexedDB.databases()).map((database) => database.name),
      caches: (await caches.keys()).sort(),
      workers: (await navigator.serviceWorker.getRegistrations()).length,
    }));
    const before = await kept(chooser);
    assert.deepEqual(before.keys, ['annan.sida', 'mulbo.framsteg', 'mulbo.namn', 'mulbo.open-class']);
    assert.ok(before.databases.includes('/lists'));
    assert.ok(before.databases.includes('mulbo')); // the progress, the names, the class
    assert.ok(before.caches.some((name) => name.startsWith('mulbo ')), before.caches.join());
    assert.equal(before.workers, 1);
    await klass.close();
    const privacy = await open(context, 'integritet.html');
    const words = await privacy.$eval('main', (element) => element.textContent.replace(/\s+/g, ' '));
    for (const said of ['Inget skickas till någon server', 'ditt namn, dina resultat och enhetens slumpade kod', 'För skolans dataskyddsombud', 'samtycke']) {
      assert.ok(words.includes(said), said);
    }
    assert.deepEqual(await violations(privacy), []);
    await privacy.click('#forget-everything');
    await privacy.waitForFunction(() => /^Klart/.test(document.getElementById('forget-said').textContent));
    assert.match((await privacy.evaluate(() => window.confirmed))[0], /radera allt/);
    const after = await kept(privacy);
    assert.deepEqual(after, { keys: ['annan.sida'], databases: after.databases.filter((name) => name !== '/lists'), caches: ['annan'], workers: 0 });
    assert.ok(!after.databases.includes('/lists'));
    assert.ok(!after.databases.includes('mulbo'));
    assert.deepEqual(privacy.errors, []);
    const statement = await open(context, 'tillganglighet.html');
    const statementWords = await statement.$eval('main', (element) => element.textContent.replace(/\s+/g, ' '));
    for (const said of ['WCAG 2.1 nivå AA', 'EN 301 549', 'Vad som inte fungerar helt', 'Rapportera ett problem']) {
      assert.ok(statementWords.includes(said), said);
    }
    assert.deepEqual(await violations(statement), []);
    await context.close();
  });
});
