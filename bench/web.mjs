// Measures mulbo in headless chromium: navigation to the first question
// (median of 11), the gzip size of the program's own .js and .wasm, and the
// time from a key event to its echo in the emulator's buffer (median of 21).
//
//     node bench/web.mjs [build-web/site]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

const site = resolve(process.argv[2] ?? 'build-web/site');
process.env.MULBO_SITE = site;
const { launchBrowser, startServer } = await import('../web/test/browser.mjs');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startServer(site);
const browser = await launchBrowser();
try {
  const firstQuestion = [];
  for (let run = 0; run < 11; run++) {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/index.html?-a`);
    await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
    firstQuestion.push(await page.evaluate(() => window.mulboTest.firstQuestionAt));
    await page.close();
  }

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

  const gzipped = ['mulbo.js', 'mulbo.wasm']
    .map((name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length)
    .reduce((sum, size) => sum + size, 0);

  const rows = [
    ['navigation to the first question (median of 11)', `${median(firstQuestion).toFixed(0)} ms`, '150 ms'],
    ['mulbo.js + mulbo.wasm, gzipped', `${(gzipped / 1024).toFixed(1)} KB`, '60 KB'],
    ['key event to its echo in the buffer (median of 21)', `${median(echo).toFixed(1)} ms`, '8 ms'],
  ];
  for (const [name, figure, target] of rows) console.log(`${name.padEnd(52)} ${figure.padStart(10)} ${target.padStart(8)}`);
} finally {
  await browser.close();
  await server.stop();
}
