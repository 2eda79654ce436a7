// Measures mulbo's page in headless chromium:
// - "Starta" to the first question, and a link (?-a+-m) to its first
//   question from the start of navigation (medians of 11, localhost);
// - the question's size as drawn on a 360 px phone, and the widest page at
//   320, 360 and 412 px, on the chooser and in a drill;
// - Lighthouse 12 (mobile, its simulated throttling) on the chooser and on
//   a drill, with the site behind a compressing server: performance, layout
//   shift, accessibility and best practices;
// - the gzip size of the program's own .js and .wasm, and the time from a
//   key event to its echo in the emulator's buffer (median of 21).
//
//     node bench/web.mjs [build-web/site]
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

const site = resolve(process.argv[2] ?? 'build-web/site');
process.env.MULBO_SITE = site;
const { launchBrowser, nextQuestion, startServer, touch } = await import('../web/test/browser.mjs');
const { default: lighthouse } = await import('../web/node_modules/lighthouse/core/index.js');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The site as a web host serves it: gzip for text, in this process, on a
// free port of 127.0.0.1, closed at the end.
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png',
};
function startCompressingServer(root) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(root)) return response.writeHead(403).end();
    let body;
    try {
      body = await readFile(file);
    } catch {
      return response.writeHead(404).end();
    }
    const headers = { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (/\bgzip\b/.test(request.headers['accept-encoding'] ?? '') && !/\.png$/.test(file)) {
      body = gzipSync(body, { level: 9 });
      headers['Content-Encoding'] = 'gzip';
    }
    response.writeHead(200, headers).end(body);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done({
    origin: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((closed) => server.close(closed)),
  })));
}

const server = await startServer(site);
const compressing = await startCompressingServer(site);
const browser = await launchBrowser();
const rows = [];
try {
  // "Starta" once the chooser has fetched what the drill needs.
  const fromStart = [];
  for (let run = 0; run < 11; run++) {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/index.html`);
    await page.waitForFunction(() => window.mulboTest.drillLoaded === true, { polling: 5 });
    await page.click('[id="more-a"]');
    const clicked = await page.evaluate(() => {
      const at = performance.now();
      document.getElementById('start').click();
      return at;
    });
    await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
    fromStart.push((await page.evaluate(() => window.mulboTest.firstQuestionAt)) - clicked);
    await page.close();
  }
  rows.push(['"Starta" to the first question (median of 11)', `${median(fromStart).toFixed(0)} ms`, '60 ms']);

  const fromLink = [];
  for (let run = 0; run < 11; run++) {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/index.html?-a+-m`);
    await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
    fromLink.push(await page.evaluate(() => window.mulboTest.firstQuestionAt));
    await page.close();
  }
  rows.push(['a link ?-a+-m to the first question (median of 11)', `${median(fromLink).toFixed(0)} ms`, '150 ms']);

  // What a phone shows.
  {
    const page = await browser.newPage();
    await page.setViewport(touch(360, 740));
    await page.goto(`${server.origin}/index.html?-a`);
    const asked = await nextQuestion(page);
    const size = await page.evaluate((text) => {
      let largest = 0;
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!node.textContent.includes(text)) continue;
        const element = node.parentElement;
        const box = element.getBoundingClientRect();
        const style = getComputedStyle(element);
        if (box.width === 0 || box.right <= 0 || box.left >= innerWidth || style.color === 'rgba(0, 0, 0, 0)') continue;
        largest = Math.max(largest, parseFloat(style.fontSize) * (box.height / (element.offsetHeight || box.height)));
      }
      return largest;
    }, asked.text);
    rows.push(['the question on a 360 px phone, as drawn', `${size.toFixed(1)} px`, '28 px']);
    await page.close();
  }
  {
    let widest = 0;
    for (const width of [320, 360, 412]) {
      for (const search of ['', '?-a']) {
        const page = await browser.newPage();
        await page.setViewport(touch(width, 740));
        await page.goto(`${server.origin}/index.html${search}`);
        if (search) await nextQuestion(page);
        widest = Math.max(widest, (await page.evaluate(() => document.documentElement.scrollWidth)) - width);
        await page.close();
      }
    }
    rows.push(['widest page at 320/360/412 px, beyond the screen', `${widest} px`, '0 px']);
  }

  // Lighthouse, mobile, each page loaded afresh.
  const port = Number(new URL(browser.wsEndpoint()).port);
  for (const [name, search] of [['chooser', ''], ['drill', '?-a+-m']]) {
    const result = await lighthouse(`${compressing.origin}/index.html${search}`, {
      port,
      output: 'json',
      logLevel: 'error',
      onlyCategories: ['performance', 'accessibility', 'best-practices'],
    });
    const { categories, audits } = result.lhr;
    const score = (id) => Math.round(categories[id].score * 100);
    rows.push([`Lighthouse mobile, ${name}: performance`, String(score('performance')), '95']);
    rows.push([`Lighthouse mobile, ${name}: layout shift (CLS)`, audits['cumulative-layout-shift'].numericValue.toFixed(3), '0.02']);
    rows.push([`Lighthouse mobile, ${name}: accessibility / best practices`,
      `${score('accessibility')} / ${score('best-practices')}`, '100 / 100']);
    const metric = (id) => `${id} ${audits[id].displayValue}`;
    console.error(`  ${name}: ${['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'speed-index'].map(metric).join(', ')}`);
    for (const item of audits['layout-shifts']?.details?.items ?? []) {
      console.error(`  ${name}: shift ${item.score?.toFixed(3)} of ${item.node?.snippet ?? item.node?.selector ?? '?'}`);
    }
    for (const audit of Object.values(audits)) {
      if (audit.score !== null && audit.score < 0.9 && audit.scoreDisplayMode !== 'informative'
          && audit.scoreDisplayMode !== 'manual' && audit.scoreDisplayMode !== 'notApplicable') {
        console.error(`  ${name}: ${audit.id} ${audit.displayValue ?? ''} (${audit.score})`);
      }
    }
  }

  {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/index.html?-a`);
    await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
    await page.focus('#terminal textarea');
    const echo = [];
    for (let key = 0; key < 21; key++) {
      // Five digits fill the answer; Backspace makes room again.
      await page.keyboard.press(key % 2 === 0 ? '5' : 'Backspace');
      await page.waitForFunction(() => window.mulboTest.lastShownAt > window.mulboTest.lastKeyAt, { polling: 1 });
      echo.push(await page.evaluate(() => window.mulboTest.lastShownAt - window.mulboTest.lastKeyAt));
    }
    await page.close();
    rows.push(['key event to its echo in the buffer (median of 21)', `${median(echo).toFixed(1)} ms`, '8 ms']);
  }

  const gzipped = ['mulbo.js', 'mulbo.wasm']
    .map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length)
    .reduce((sum, size) => sum + size, 0);
  rows.push(['mulbo.js + mulbo.wasm, gzipped', `${(gzipped / 1024).toFixed(1)} KB`, '60 KB']);

  for (const [name, figure, target] of rows) console.log(`${name.padEnd(58)} ${figure.padStart(10)} ${target.padStart(10)}`);
} finally {
  await browser.close();
  await compressing.stop();
  await server.stop();
}
