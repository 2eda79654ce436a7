// What differs between the engines, run in each (MULBO_ENGINE): nothing
// wrong in the console over whole drills at the four screen sizes, Back from
// a link's drill, the worksheet printed, a drill handed in and added to the
// class, text that a long press must not select, and the first tones of a
// drill heard.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, createReadStream, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import {
  engine, lacks, launchBrowser, missOneAndEscape, named, nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite, startServer,
  waitForEnd, waitForLine,
} from './browser.mjs';
import { confirmOffered } from './kept.mjs';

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

  // WebKit prints A4 upright whatever @page asks, with margins of its own
  // (6 mm), shrinking what is wider; chromium and Firefox keep A4 landscape.
  test('the worksheet, with answers and without, is whole on the printed page and large enough to read', async () => {
    for (const search of ['?-s', '?-s&utan-svar']) {
      const page = await shared.browser.newPage();
      await page.evaluateOnNewDocument(() => { window.print = () => { window.printAsked = true; }; });
      await page.goto(`${shared.server.origin}/index.html${search}`);
      await page.waitForSelector('#terminal textarea');
      await page.focus('#terminal textarea');
      const asked = await missOneAndEscape(page);
      await page.keyboard.type('j');
      assert.equal(await waitForEnd(page), 0);
      await page.waitForFunction(() => window.printAsked === true);
      const work = mkdtempSync(join(tmpdir(), 'mulbo-print-'));
      try {
        const pdf = join(work, 'sheet.pdf');
        writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
        const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
        const [, width, height] = info.match(/Page size: +([\d.]+) x ([\d.]+) pts/).map(Number);
        if (engine === 'webkit') assert.ok(width < height, `${search}: ${info}`);
        const text = execFileSync('pdftotext', ['-layout', '-f', '1', '-l', '1', pdf, '-'], { encoding: 'utf8' })
          .replace(/\s+/g, ' ');
        const answer = search === '?-s' ? ` ${asked.answer}` : '';
        assert.ok(text.includes(`( 1) ${asked.text}=${answer} ----- ( 1)`), `${search}: ${text}`);
        assert.ok(text.includes('Namn:'), `${search}: ${text}`);
        // Every word inside the page, and the list's letters no smaller than
        // 10 pt ("-----" is five columns of 0.6 of the size).
        const words = [...execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-'], { encoding: 'utf8' })
          .matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)];
        assert.ok(words.every(([, left, right]) => Number(left) >= 0 && Number(right) <= width), `${search}: off the page`);
        const dashes = words.find(([, , , word]) => word === '-----');
        const points = (Number(dashes[2]) - Number(dashes[1])) / (5 * 0.602);
        assert.ok(points >= 10, `${search}: the list at ${points.toFixed(1)} pt`);
      } finally {
        rmSync(work, { recursive: true, force: true });
      }
      await page.close();
    }
  });

  test('a pupil hands a drill in, and the class page on the teacher\'s device adds it from the link', async () => {
    // Two devices: each a browser of its own.
    const pupil = await shared.browser.createBrowserContext();
    const teacher = await shared.browser.createBrowserContext();
    try {
      const page = await pupil.newPage();
      await page.evaluateOnNewDocument(() => { window.print = () => {}; });
      await page.goto(`${shared.server.origin}/index.html?-m`);
      await page.waitForSelector('#terminal textarea');
      await page.focus('#terminal textarea');
      const asked = await missOneAndEscape(page);
      await page.keyboard.type('n');
      assert.equal(await waitForEnd(page), 0);
      await page.waitForSelector('#handin-name');
      await page.$eval('#handin-name', (element) => { element.value = ''; });
      await page.focus('#handin-name');
      await page.keyboard.type('Zelda Öberg');
      await page.click('#handin');
      await page.waitForSelector('#handin-code svg');
      const link = await page.$eval('#handin-link', (element) => element.href);
      assert.ok(link.startsWith(`${shared.server.origin}/klass.html#`), link);
      assert.deepEqual(await page.problems(), []);

      const klass = await teacher.newPage();
      await klass.evaluateOnNewDocument(() => { window.confirm = () => true; });
      await klass.goto(link);
      await confirmOffered(klass, 'Zelda Öberg');
      await klass.waitForSelector('#pupils tbody tr');
      const rows = await klass.$$eval('#pupils tbody tr', (found) => found.map((row) =>
        ['name', 'drill', 'practise'].map((cell) => row.querySelector(`td.${cell}`).textContent)));
      assert.equal(rows.length, 1);
      assert.equal(rows[0][0], 'Zelda Öberg');
      assert.equal(rows[0][1], 'Gånger');
      assert.ok(rows[0][2].includes(asked.text), rows[0][2]);
      assert.deepEqual(await klass.problems(), []);
    } finally {
      await pupil.close();
      await teacher.close();
    }
  });

  // Where the engine has them the page uses them; where not, a fallback:
  // a timer for the idle moment, nothing asked of the storage, the pinned QR
  // decoder for the camera.
  const HAS = {
    chromium: { idle: true, persist: true, barcode: false },
    firefox: { idle: true, persist: true, barcode: false },
    webkit: { idle: false, persist: false, barcode: false },
  };
  test('what the engine lacks of what the page uses, the page does without', async () => {
    const page = await shared.browser.newPage();
    await page.goto(`${shared.server.origin}/index.html`);
    const has = await page.evaluate(() => ({
      idle: 'requestIdleCallback' in window,
      persist: typeof navigator.storage?.persist === 'function',
      barcode: 'BarcodeDetector' in window,
    }));
    assert.deepEqual(has, HAS[engine]);
    // The rest of the page and the drill's code come all the same.
    await page.waitForFunction(() => window.mulboTest.pageSetUp === true && window.mulboTest.drillLoaded === true,
                               { timeout: 10000 });
    assert.deepEqual(await page.problems(), []);
    await page.close();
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

// A private PulseAudio server whose only sink writes what it plays to a
// pipe, read here: `played()` is the samples so far (16 bits, mono).
const RATE = 44100;
async function startSoundServer() {
  const folder = mkdtempSync(join(tmpdir(), 'mulbo-pulse-'));
  const fifo = join(folder, 'played');
  const socket = join(folder, 'native');
  spawn('mkfifo', [fifo]);
  for (let tries = 0; !existsSync(fifo); tries++) await sleep(10);
  writeFileSync(join(folder, 'server.pa'),
                `load-module module-native-protocol-unix socket=${socket} auth-anonymous=1\n` +
                `load-module module-pipe-sink file=${fifo} format=s16le rate=${RATE} channels=1 sink_name=played ` +
                'use_system_clock_for_timing=yes\nset-default-sink played\n');
  const server = spawn('/usr/bin/pulseaudio', ['-n', '-F', join(folder, 'server.pa'), '--daemonize=no',
                                               '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no'],
                       { env: { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder }, stdio: 'ignore' });
  for (let tries = 0; !existsSync(socket); tries++) {
    if (tries > 400 || server.exitCode !== null) throw new Error('the sound server did not start');
    await sleep(25);
  }
  const chunks = [];
  const reading = createReadStream(fifo);
  reading.on('data', (chunk) => chunks.push(chunk));
  return {
    env: { PULSE_SERVER: `unix:${socket}` },
    played: () => {
      const bytes = Buffer.concat(chunks);
      return Array.from({ length: bytes.length >> 1 }, (_, index) => bytes.readInt16LE(index * 2));
    },
    stop: async () => {
      process.kill(server.pid, 'SIGTERM');
      if (server.exitCode === null) await new Promise((done) => server.once('exit', done));
      reading.destroy();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

const soundMissing = () => {
  try {
    accessSync('/usr/bin/pulseaudio', constants.X_OK);
    return skip ?? lacks('sound');
  } catch {
    return 'pulseaudio is not installed';
  }
};

describe(named('the first tones of a drill'), { skip: soundMissing() }, () => {
  test('the tone of the first key, refused, is heard, though the engine\'s sound starts late', async () => {
    const sound = await startSoundServer();
    const server = await startServer();
    const browser = await launchBrowser({ env: sound.env });
    try {
      const page = await browser.newPage();
      await page.goto(`${server.origin}/index.html?-a`);
      await page.waitForSelector('#terminal textarea');
      await page.focus('#terminal textarea');
      await nextQuestion(page);
      // The first key of the page is refused with a tone at once, while the
      // engine's sound is only starting.
      const before = sound.played().length;
      await page.keyboard.type('x');
      // Heard (10 ms of it at least) within the bound a starting context is
      // given (3 s).
      await sleep(3500);
      const samples = sound.played().slice(before);
      const loud = samples.filter((sample) => Math.abs(sample) > 1000).length;
      assert.ok(loud > RATE * 0.01, `${engine}: ${loud} loud samples of ${samples.length}`);
      await page.close();
    } finally {
      await browser.close();
      await server.stop();
      await sound.stop();
    }
  });
});
