// A new version of the site, published while pupils have the page open:
// the open page keeps running its own version and says that a new one
// waits; the new version's files arrive even behind a server that lets the
// browser keep files a while; and only the site's own older caches go.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, reasonToSkip, site, startServer, waitForEnd, waitForLine } from './browser.mjs';

const skip = reasonToSkip();
const makeServiceWorker = new URL('../make-sw.mjs', import.meta.url).pathname;
const serviceWorkerTemplate = new URL('../sw.js.in', import.meta.url).pathname;

// A module that the old mulbo.js cannot link: it asks for a function that
// mulbo.js does not give ("a"."zz").
const UNLINKABLE_WASM = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00,
  0x02, 0x08, 0x01, 0x01, 0x61, 0x02, 0x7a, 0x7a, 0x00, 0x00,
]);

// Copies of the site under one folder, served by a server of their own:
// copy NAME is at ORIGIN/NAME/.
function sites(...names) {
  const root = mkdtempSync(join(tmpdir(), 'mulbo-sites-'));
  for (const name of names) cpSync(site, join(root, name), { recursive: true });
  return {
    root,
    folder: (name) => join(root, name),
    // A new version of copy NAME: each file changed as `change` says, and
    // the service worker written anew for it.
    publish(name, changes) {
      for (const [file, change] of Object.entries(changes)) {
        const path = join(root, name, file);
        writeFileSync(path, typeof change === 'function' ? change(readFileSync(path, 'utf8')) : change);
      }
      execFileSync(process.execPath, [makeServiceWorker, serviceWorkerTemplate, join(root, name)]);
    },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

const comment = (text) => (source) => `${source}\n/* ${text} */\n`;

// The service worker of the page's site has its newest version running:
// none installing, none installed and waiting to take over (its caches
// are cleared only once it has), and the active one done activating.
const activated = (page) => page.waitForFunction(async () => {
  const registration = await navigator.serviceWorker.ready;
  return !registration.installing && !registration.waiting && registration.active.state === 'activated';
}, { polling: 50 });

// Asks for the new version and waits until it is installed: waiting, or
// (where a version takes over at once) in control.
async function checkForUpdate(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    window.activeBefore = registration.active;
    await registration.update();
  });
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.ready;
    return !registration.installing && (registration.waiting !== null || registration.active !== window.activeBefore);
  }, { polling: 50 });
}

describe('a new version of the site', { skip: skip ?? false }, () => {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });

  async function open(address) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => { window.print = () => {}; });
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(address);
    return page;
  }

  test('an open page keeps running its own version and says a new one waits', async () => {
    const copies = sites('mulbo');
    // A host that lets the browser keep no file without asking again.
    const server = await startServer(copies.root, { maxAge: 'none' });
    const address = `${server.origin}/mulbo/index.html`;
    try {
      // A pupil's page, loaded after a first visit: the service worker's.
      const page = await open(address);
      await activated(page);
      await page.goto(`${address}?-a`);
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
      await waitForLine(page, /^100 frågor\.$/);
      await page.focus('#terminal textarea');
      await page.keyboard.press('Escape');
      assert.equal(await waitForEnd(page), 0);

      copies.publish('mulbo', { 'mulbo.wasm': UNLINKABLE_WASM, 'main.js': comment('the new version') });
      await checkForUpdate(page);

      // "Kör igen" runs the version the page was loaded with: its first
      // question (not the last run's lines still on the screen), and no
      // word that the program could not start.
      await page.click('#again');
      await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null ||
                                       document.getElementById('status').textContent !== '' ||
                                       !document.getElementById('problem').hidden, { polling: 20 });
      assert.equal(await page.$eval('#problem', (element) => (element.hidden ? '' : element.textContent)), '');
      assert.equal(await page.$eval('#status', (element) => element.textContent), '');
      await page.waitForSelector('#update:not([hidden])');
      assert.equal(await page.$eval('#update', (element) => element.innerText), 'En ny version finns – ladda om');

      // Another tab of the old version open: the new one still waits.
      const other = await open(address);
      await page.bringToFront();
      await page.click('#reload');
      await page.waitForSelector('#update-more:not([hidden])');
      assert.ok(await page.evaluate(async () => (await navigator.serviceWorker.ready).waiting !== null));
      await other.close();

      // The only page open asks for it, and loads itself anew.
      await Promise.all([page.waitForNavigation(), page.click('#reload')]);
      const main = await page.evaluate(async () => (await fetch('main.js')).text());
      assert.ok(main.includes('/* the new version */'));
      assert.equal(await page.$eval('#update', (element) => element.hidden), true);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      await server.stop();
      copies.remove();
    }
  });

  // A version whose program cannot start, opened on a link: the pupil is
  // told so, and the page is set up all the same, so that a mended version
  // is offered as soon as it is here.
  test('a link\'s drill that cannot start still offers the next version', async () => {
    const copies = sites('mulbo');
    const server = await startServer(copies.root, { maxAge: 'none' });
    const address = `${server.origin}/mulbo/index.html`;
    try {
      const page = await open(address);
      await activated(page);
      const wasm = readFileSync(join(copies.folder('mulbo'), 'mulbo.wasm'));
      copies.publish('mulbo', { 'mulbo.wasm': UNLINKABLE_WASM, 'main.js': comment('broken') });
      await checkForUpdate(page);
      // The broken version takes over with the next page loaded.
      await page.goto(`${address}?-a`);
      await activated(page);
      await page.waitForSelector('#problem:not([hidden])');
      assert.match(await page.$eval('#problem', (element) => element.textContent), /gick inte att starta/);

      copies.publish('mulbo', { 'mulbo.wasm': wasm, 'main.js': comment('mended') });
      await page.goto(`${address}?-a`);
      await page.waitForSelector('#problem:not([hidden])');
      await page.waitForSelector('#update:not([hidden])');
      await Promise.all([page.waitForNavigation(), page.click('#reload')]);
      await waitForLine(page, /^100 frågor\.$/);
      await page.close();
    } finally {
      await server.stop();
      copies.remove();
    }
  });

  test('the new version\'s cache holds the new files, not those the browser kept', async () => {
    const copies = sites('mulbo');
    const server = await startServer(copies.root);
    try {
      const page = await open(`${server.origin}/mulbo/index.html`);
      await activated(page);
      const first = await page.evaluate(() => caches.keys());
      const wasm = readFileSync(join(copies.folder('mulbo'), 'mulbo.wasm'));
      copies.publish('mulbo', {
        'main.js': comment('new'),
        'mulbo.js': comment('new'),
        'mulbo.css': comment('new'),
        'mulbo.wasm': Buffer.concat([wasm, Buffer.from([0x00, 0x04, 0x03, 0x6e, 0x65, 0x77])]),  // a custom section
      });
      await checkForUpdate(page);
      const cached = await page.evaluate(async (old) => {
        const name = (await caches.keys()).find((key) => !old.includes(key));
        const cache = await caches.open(name);
        const text = async (file) => (await cache.match(file)).text();
        return {
          'main.js': await text('main.js'),
          'mulbo.js': await text('mulbo.js'),
          'mulbo.css': await text('mulbo.css'),
          wasmLength: (await (await cache.match('mulbo.wasm')).arrayBuffer()).byteLength,
        };
      }, first);
      for (const file of ['main.js', 'mulbo.js', 'mulbo.css']) assert.ok(cached[file].endsWith('/* new */\n'), file);
      assert.equal(cached.wasmLength, wasm.length + 6);
      await page.close();
    } finally {
      await server.stop();
      copies.remove();
    }
  });

  test('only the site\'s own older caches are removed', async () => {
    const copies = sites('mulbo', 'prov');
    const server = await startServer(copies.root);
    try {
      // Another copy of the site, and another app, on the same origin.
      const neighbour = await open(`${server.origin}/prov/index.html`);
      await activated(neighbour);
      await neighbour.evaluate(async () => {
        const cache = await caches.open('skolportalen');
        await cache.put('/portal/start.html', new Response('<p>Skolportalen</p>'));
      });
      const page = await open(`${server.origin}/mulbo/index.html`);
      await activated(page);
      const others = await page.evaluate(() => caches.keys());
      assert.equal(others.length, 3);
      await neighbour.close();

      copies.publish('mulbo', { 'mulbo.css': comment('new') });
      await checkForUpdate(page);
      await activated(page);
      const now = await page.evaluate(() => caches.keys());
      assert.equal(now.length, 3, now.join(', '));
      // The site's own old cache is gone and its new one is there; the
      // neighbours' caches are as they were.
      const gone = others.filter((name) => !now.includes(name));
      assert.equal(gone.length, 1, now.join(', '));
      assert.ok(now.includes('skolportalen'));
      assert.equal(await page.evaluate(async () =>
        (await (await caches.open('skolportalen')).match('/portal/start.html')).text()), '<p>Skolportalen</p>');
      const neighbourCache = others.find((name) => name !== 'skolportalen' && name !== gone[0]);
      assert.ok(now.includes(neighbourCache), now.join(', '));
      await page.close();
    } finally {
      await server.stop();
      copies.remove();
    }
  });
});
