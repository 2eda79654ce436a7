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
// Prints a table, and exits with status 1 when a figure misses its target.
// With --table FILE it also writes the table, as Markdown, into FILE between
// the lines "<!-- bench/web.mjs -->" and "<!-- end of bench/web.mjs -->".
// The timings are medians: this machine's load moves a single one by up to a
// third.
//
//     node bench/web.mjs [build-web/site] [--table docs/benchmark.md]
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

const words = process.argv.slice(2);
const tableAt = words.indexOf('--table');
const tableFile = tableAt >= 0 ? words.splice(tableAt, 2)[1] : null;
const site = resolve(words[0] ?? 'build-web/site');
process.env.MULBO_SITE = site;
const { launchBrowser, nextQuestion, startServer, touch } = await import('../web/test/browser.mjs');
const { fromLink, fromStart } = await import('./first-question.mjs');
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

// The rows as a Markdown table, in place of the one the file holds.
function writeTable(path, table) {
  const [begin, end] = ['<!-- bench/web.mjs -->', '<!-- end of bench/web.mjs -->'];
  const text = readFileSync(path, 'utf8');
  const [head, rest, ...more] = text.split(begin);
  if (rest === undefined || more.length > 0 || rest.split(end).length !== 2) {
    throw new Error(`${path}: no ${begin} ... ${end} to hold the table`);
  }
  const lines = ['| measure | figure | target |', '|---|---|---|',
    ...table.map(([name, figure, target]) => `| ${name} | ${figure} | ${target} |`)];
  writeFileSync(path, `${head}${begin}\n${lines.join('\n')}\n${end}${rest.split(end)[1]}`);
}

const server = await startServer(site);
const compressing = await startCompressingServer(site);
const browser = await launchBrowser();
// [measure, figure, target, met]: met is null where there is no target.
const rows = [];
const most = (name, value, target, shown) => rows.push([name, shown(value), shown(target), value <= target]);
const least = (name, value, target, shown) => rows.push([name, shown(value), shown(target), value >= target]);
const ms = (digits) => (value) => `${value.toFixed(digits)} ms`;
try {
  // "Starta" once the chooser has fetched what the drill needs.
  const startTimes = [];
  for (let run = 0; run < 11; run++) startTimes.push(await fromStart(browser, server.origin));
  most('"Starta" to the first question (median of 11)', median(startTimes), 60, ms(0));

  const linkTimes = [];
  for (let run = 0; run < 11; run++) linkTimes.push(await fromLink(browser, server.origin));
  most('a link `?-a+-m` to the first question, from navigation (median of 11)', median(linkTimes), 150, ms(0));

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
    least('the question on a 360 px phone, as drawn', size, 28, (value) => `${value.toFixed(1)} px`);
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
    most('widest page at 320, 360 and 412 px (chooser and drill), beyond the screen', widest, 0, (value) => `${value} px`);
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
    least(`Lighthouse mobile, ${name}: performance`, score('performance'), 95, String);
    most(`Lighthouse mobile, ${name}: layout shift (CLS)`, audits['cumulative-layout-shift'].numericValue, 0.02,
      (value) => value.toFixed(3));
    least(`Lighthouse mobile, ${name}: accessibility`, score('accessibility'), 100, String);
    least(`Lighthouse mobile, ${name}: best practices`, score('best-practices'), 100, String);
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
    most('a key event to its echo in the emulator\'s buffer (median of 21)', median(echo), 8, ms(1));
  }

  const gzipped = ['mulbo.js', 'mulbo.wasm']
    .map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length)
    .reduce((sum, size) => sum + size, 0);
  most('the program\'s own `mulbo.js` + `mulbo.wasm`, gzipped', gzipped / 1024, 60, (value) => `${value.toFixed(1)} KB`);

  const width = Math.max(...rows.map(([name]) => name.length));
  for (const [name, figure, target, met] of rows) {
    console.log(`${name.padEnd(width)} ${figure.padStart(10)} ${target.padStart(10)}  ${met ? 'ok' : 'MISSED'}`);
  }
  if (tableFile) writeTable(tableFile, rows);
  const missed = rows.filter(([, , , met]) => !met).map(([name]) => name);
  if (missed.length > 0) {
    console.error(`bench/web.mjs: ${missed.length} figure(s) missed the target: ${missed.join('; ')}`);
    process.exitCode = 1;
  }
} finally {
  await browser.close();
  await compressing.stop();
  await server.stop();
}
