// The practice lists kept in the browser: the cases every backend runs
// (tests/lists/cases.txt), each run a tab of one browser, so that all share
// the browser's storage; then what only the browser has: a storage that
// cannot be reached, names outside the folder of lists, a real storage
// quota, and "Sparade listor".
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  engine, lacks, missOneAndEscape, named, nextQuestion, reasonToSkip, screenLines, serverAndBrowserForSuite, startServer,
  waitForEnd, waitForLine
} from './browser.mjs';

const skip = reasonToSkip();

// The text of what the page prints (a PDF under print media, read back);
// its words and their order, not the spacing.
async function printedText(page) {
  const work = mkdtempSync(join(tmpdir(), 'mulbo-print-'));
  try {
    writeFileSync(join(work, 'print.pdf'), await page.pdf({ preferCSSPageSize: true }));
    return execFileSync('pdftotext', ['-layout', join(work, 'print.pdf'), '-'], { encoding: 'utf8' });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
const words = (text) => text.replace(/\s+/g, ' ').trim();
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const HEADER = '\n\nM_u_l_b_o  -  Att öva mer på:\n\n';

// ---- The table --------------------------------------------------------------

function readCases() {
  const text = readFileSync(new URL('../../tests/lists/cases.txt', import.meta.url), 'utf8');
  return text.split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#')).map((line) => {
    const [name, before, appending, failing, order, extra] = line.trim().split(/\s+/);
    const row = { name, before, appending: Number(appending), failing: Number(failing), order };
    const known = ['none', 'two-lists'].includes(before) && ['together', 'during-cut-back'].includes(order) &&
      Number.isInteger(row.appending) && Number.isInteger(row.failing) && extra === undefined;
    if (!known) throw new Error(`a case this runner does not know: ${line}`);
    return row;
  });
}

// ---- What the test puts into each tab, before the page's own scripts --------

// The storage as the test steers it, in the page itself:
// - `refuseWrite`: the store refuses this tab's write of a list, as a full
//   storage does: the list is written into the transaction, which is then
//   undone instead of kept. With `holdWrite` the transaction stays open,
//   the half-written list in it, until the test clears `holdWrite`
//   (`writeHeld` tells that it is there).
// - `watchTransactions`: counts the transactions this tab asks for from
//   then on (`transactionsAsked`).
// - `failOpen`: the next opening of a database throws.
// - `spoilBeforeAppend`: KEY: right before this tab's next read-write
//   transaction on the lists, one of its own puts a record under KEY whose
//   contents is a string, as a record changed by something else after the
//   list was opened.
// - `stallWrites`: each read-write transaction this tab asks for on the
//   lists waits behind one of the seam's own, held open until the test
//   clears `stallWrites`, as behind a database that runs no change any more.
function storageSeams() {
  Object.assign(window, { refuseWrite: false, holdWrite: false, writeHeld: false, watchTransactions: false,
                          transactionsAsked: 0, failOpen: false, spoilBeforeAppend: null, stallWrites: false });
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    if (window.failOpen) {
      window.failOpen = false;
      throw new DOMException('The storage cannot be opened.', 'UnknownError');
    }
    return open.apply(this, args);
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    if (window.watchTransactions) window.transactionsAsked++;
    if (window.spoilBeforeAppend && this.name === '/lists' && args[1] === 'readwrite') {
      // Asked for first, so run first.
      const key = window.spoilBeforeAppend;
      window.spoilBeforeAppend = null;
      transaction.apply(this, args).objectStore('FILE_DATA')
        .put({ timestamp: new Date(2026, 0, 2), mode: 0o100666, contents: 'Ändrad' }, key);
    }
    if (window.stallWrites && this.name === '/lists' && args[1] === 'readwrite') {
      const store = transaction.apply(this, args).objectStore('FILE_DATA');
      const keepOpen = () => {
        if (window.stallWrites) store.count().onsuccess = keepOpen;
      };
      keepOpen();
    }
    return transaction.apply(this, args);
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    if (!window.refuseWrite) return request;
    const store = this;
    window.writeHeld = true;
    const keepOpen = () => {
      if (!window.holdWrite) {
        window.writeHeld = false;
        store.transaction.abort();
        return;
      }
      store.count().onsuccess = keepOpen;
    };
    keepOpen();
    return request;
  };
  window.print = () => { window.printAsked = true; };
}

describe(named('the practice lists in the browser'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();

  async function open(search = '', origin = shared.server.origin, { bypassCSP = false, browser = shared.browser } = {}) {
    const page = await browser.newPage();
    if (bypassCSP) await page.setBypassCSP(true);
    await page.evaluateOnNewDocument(storageSeams);
    await page.goto(`${origin}/index.html${search}`);
    return page;
  }

  // A run of "mulbo -a -fNAME" up to the offer of its list: one question
  // answered wrong, then Escape. `list` is the list it will append.
  async function runUpToOffer(name, origin, browser = shared.browser) {
    const page = await open(`?-a+-f${encodeURIComponent(name)}`, origin, { browser });
    // The emulator comes after the page itself.
    await page.waitForSelector('#terminal textarea');
    await page.focus('#terminal textarea');
    const asked = await missOneAndEscape(page);
    const line = `(  1)  ${`${asked.text}= `.padEnd(53)}${String(asked.answer).padStart(5)}  -----  (  1)\n`;
    return { page, list: `${HEADER}${line}` };
  }

  const say = (run, key) => run.page.keyboard.type(key);

  // The bytes stored under "/lists/NAME", as text; null when there is none.
  const storedText = (page, name) => page.evaluate(async (key) => {
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      if (!database.objectStoreNames.contains('FILE_DATA')) return null;
      const record = await new Promise((resolve, reject) => {
        const request = database.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      return record === undefined ? null : new TextDecoder().decode(record.contents);
    } finally {
      database.close();
    }
  }, `/lists/${name}`);

  const storedKeys = (page) => page.evaluate(async () => {
    const database = await new Promise((resolve) => {
      const request = indexedDB.open('/lists');
      request.onsuccess = () => resolve(request.result);
    });
    try {
      if (!database.objectStoreNames.contains('FILE_DATA')) return [];
      return await new Promise((resolve) => {
        const request = database.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        request.onsuccess = () => resolve(request.result);
      });
    } finally {
      database.close();
    }
  });

  // Lists appended one after the other, as runs before the case.
  async function appendInTurn(name, count, origin) {
    let text = '';
    for (let run = 0; run < count; run++) {
      const { page, list } = await runUpToOffer(name, origin);
      await page.keyboard.type('j');
      assert.equal(await waitForEnd(page), 0);
      await page.close();
      text += list;
    }
    return text;
  }

  // Splits the text after `before` into its lists, each from its header on.
  const listsAfter = (text, before) => {
    assert.ok(text.startsWith(before), `the lists held before are changed:\n${text}`);
    return text.slice(before.length).split(HEADER).slice(1).map((list) => `${HEADER}${list}`);
  };

  for (const row of readCases()) {
    test(`${row.name}: ${row.appending} appending and ${row.failing} failing, ${row.order}, over ${row.before}`,
      async () => {
        const name = `${row.name}.txt`;
        const before = row.before === 'two-lists' ? await appendInTurn(name, 2) : '';
        const starts = [];
        for (let run = 0; run < row.appending + row.failing; run++) starts.push(runUpToOffer(name));
        const runs = await Promise.all(starts);
        const appending = runs.slice(0, row.appending);
        const failing = runs.slice(row.appending);
        const holding = row.order === 'during-cut-back';
        for (const run of failing) {
          await run.page.evaluate((hold) => { window.refuseWrite = true; window.holdWrite = hold; }, holding);
        }
        if (holding) {
          await Promise.all(failing.map((run) => say(run, 'j')));
          await Promise.all(failing.map((run) => run.page.waitForFunction(() => window.writeHeld, { polling: 10 })));
          // Each appending run starts and asks for the storage while the
          // failing runs hold their half-written lists.
          await Promise.all(appending.map(async (run) => {
            await run.page.evaluate(() => { window.watchTransactions = true; });
            await say(run, 'j');
            await run.page.waitForFunction(() => window.transactionsAsked > 0, { polling: 10 });
          }));
          await Promise.all(failing.map((run) => run.page.evaluate(() => { window.holdWrite = false; })));
        } else {
          await Promise.all(runs.map((run) => say(run, 'j')));
        }
        const statuses = await Promise.all(runs.map((run) => waitForEnd(run.page, 60000)));
        assert.deepEqual(statuses, [...appending.map(() => 0), ...failing.map(() => 2)]);
        for (const run of failing) {
          const lines = await screenLines(run.page);
          assert.ok(lines.includes(`mulbo: Filen '${name}' kunde inte skrivas.`), lines.join('\n'));
        }
        const stored = await storedText(runs[0].page, name);
        if (row.appending === 0 && before === '') {
          assert.equal(stored, null);
        } else {
          const kept = listsAfter(stored, before);
          assert.equal(kept.length, appending.length, `lists kept of ${appending.length} appended:\n${stored}`);
          const sorted = (lists) => [...lists].sort();
          assert.deepEqual(sorted(kept), sorted(appending.map((run) => run.list)));
        }
        for (const run of runs) {
          assert.deepEqual(await run.page.problems(), []);
          await run.page.close();
        }
      });
  }

  test('stored lists that cannot be loaded refuse the list and are left as they were', async () => {
    const kept = { 'load-a.txt': await appendInTurn('load-a.txt', 1), 'load-b.txt': await appendInTurn('load-b.txt', 1) };
    const run = await runUpToOffer('load-c.txt');
    await run.page.evaluate(() => { window.failOpen = true; });
    await say(run, 'j');
    assert.equal(await waitForEnd(run.page), 2);
    const lines = await screenLines(run.page);
    assert.ok(lines.includes("mulbo: Filen 'load-c.txt' går inte att öppna."), lines.join('\n'));
    for (const [name, text] of Object.entries(kept)) assert.equal(await storedText(run.page, name), text, name);
    assert.equal(await storedText(run.page, 'load-c.txt'), null);
    await run.page.close();
  });

  // Records under a list's name that hold no list this page wrote (made in
  // the page, where Date and Uint8Array are), and each record read back as
  // plain data, so that "left exactly as it was" can be compared.
  const ODD_RECORDS = ['contents a string', 'contents an object', 'contents a number', 'contents an array',
                       'no contents', 'contents null', 'a string', 'null', 'a folder'];
  const putOdd = (page, key, kind) => page.evaluate(async (key, kind) => {
    const mode = 0o100666;
    const timestamp = new Date(2026, 0, 2, 3, 4, 5);
    const records = {
      'contents a string': { timestamp, mode, contents: 'Gamla listan' },
      'contents an object': { timestamp, mode, contents: { length: 3, 0: 65 } },
      'contents a number': { timestamp, mode, contents: 3 },
      'contents an array': { timestamp, mode, contents: [65, 66] },
      'no contents': { timestamp, mode },
      'contents null': { timestamp, mode, contents: null },
      'a string': 'Gamla listan',
      'null': null,
      'a folder': { timestamp, mode: 0o40777 },
    };
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      const transaction = database.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put(records[kind], key);
      await new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      database.close();
    }
  }, key, kind);
  const storedShape = (page, key) => page.evaluate(async (key) => {
    const shape = (value) => {
      if (value instanceof Uint8Array) return { Uint8Array: [...value] };
      if (value instanceof Date) return { Date: value.getTime() };
      if (Array.isArray(value)) return { Array: value.map(shape) };
      if (value !== null && typeof value === 'object') {
        return { Object: Object.fromEntries(Object.entries(value).map(([name, part]) => [name, shape(part)])) };
      }
      return { [value === null ? 'null' : typeof value]: value ?? null };
    };
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      return await new Promise((resolve, reject) => {
        const request = database.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
        request.onsuccess = () => resolve(shape(request.result));
        request.onerror = () => reject(request.error);
      });
    } finally {
      database.close();
    }
  }, key);

  test('what is stored under a list\'s name but is no list is refused and left exactly as it was', async () => {
    const page = await open();
    await page.waitForFunction(() => window.mulboTest.pageSetUp === true);
    const names = ODD_RECORDS.map((kind) => `udda ${kind}.txt`);
    const before = {};
    for (const [index, kind] of ODD_RECORDS.entries()) {
      await putOdd(page, `/lists/${names[index]}`, kind);
      before[kind] = await storedShape(page, `/lists/${names[index]}`);
    }
    for (const [index, kind] of ODD_RECORDS.entries()) {
      const name = names[index];
      const run = await runUpToOffer(name);
      await say(run, 'j');
      assert.equal(await waitForEnd(run.page), 2, kind);
      const lines = await screenLines(run.page);
      assert.ok(lines.includes(`mulbo: Filen '${name}' går inte att öppna.`), `${kind}: ${lines.join('\n')}`);
      assert.deepEqual(await storedShape(run.page, `/lists/${name}`), before[kind], kind);
      assert.deepEqual(await run.page.problems(), [], kind);
      await run.page.close();
    }
    // Changed to no list between the opening and the append: left as it is.
    const name = 'udda ändrad.txt';
    const run = await runUpToOffer(name);
    await run.page.evaluate((key) => { window.spoilBeforeAppend = key; }, `/lists/${name}`);
    await say(run, 'j');
    assert.equal(await waitForEnd(run.page), 2);
    const lines = await screenLines(run.page);
    assert.ok(lines.includes(`mulbo: Filen '${name}' kunde inte skrivas.`), lines.join('\n'));
    assert.deepEqual(await storedShape(run.page, `/lists/${name}`),
                     { Object: { timestamp: { Date: new Date(2026, 0, 2).getTime() }, mode: { number: 0o100666 },
                                 contents: { string: 'Ändrad' } } });
    await run.page.close();
    names.push(name);
    // "Sparade listor" names each but a folder, as no list, to delete only.
    await page.reload();
    const shown = async () => page.$$eval('#stored-lists li', (items) => items
      .filter((item) => item.querySelector('h3').textContent.startsWith('udda '))
      .map((item) => ({
        name: item.querySelector('h3').textContent,
        note: item.querySelector('.unreadable')?.textContent ?? null,
        buttons: [...item.querySelectorAll('.buttons button')].map((button) => button.textContent),
      })));
    await page.waitForFunction(() => [...document.querySelectorAll('#stored-lists h3')]
      .some((heading) => heading.textContent.startsWith('udda ')), { polling: 50 });
    const items = await shown();
    assert.deepEqual(items.map((item) => item.name).sort(),
                     names.filter((name) => name !== 'udda a folder.txt').sort());
    for (const item of items) {
      assert.match(item.note ?? '', /ingen lista/, item.name);
      assert.deepEqual(item.buttons, ['Ta bort'], item.name);
    }
    const first = (await page.evaluateHandle(() => [...document.querySelectorAll('#stored-lists li')]
      .find((item) => item.querySelector('h3').textContent.startsWith('udda ')))).asElement();
    const gone = await first.$eval('h3', (heading) => heading.textContent);
    await (await first.$('.buttons button')).click();
    await (await first.$('.confirm button')).click();
    await page.waitForFunction((name) =>
      ![...document.querySelectorAll('#stored-lists h3')].some((heading) => heading.textContent === name),
    { polling: 50 }, gone);
    assert.deepEqual(await storedShape(page, `/lists/${gone}`), { undefined: null });
    assert.deepEqual(await page.problems(), []);
    await page.close();
  });

  test('a list whose code cannot be fetched is refused, and the code is fetched again for the next run', {
    skip: lacks('interception'),
    todo: engine === 'firefox' && 'Firefox does not fetch a module again once its fetch failed',
  }, async () => {
    // A browser of its own, which has no offline copy of the site yet.
    const context = await shared.browser.createBrowserContext();
    const page = await context.newPage();
    let network = 'down';
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (network === 'down' && /\/chunks\/stored-lists-\w+\.js$/.test(request.url())) request.abort();
      else request.continue();
    });
    await page.goto(`${shared.server.origin}/index.html?-a+-fhamtad.txt`);
    await page.waitForSelector('#terminal textarea');
    await page.focus('#terminal textarea');
    const asked = await missOneAndEscape(page);
    await say({ page }, 'j');
    assert.equal(await waitForEnd(page), 2);
    assert.ok((await screenLines(page)).includes("mulbo: Filen 'hamtad.txt' går inte att öppna."));
    // The same drill again, from the chooser: its run asks for the code anew.
    network = 'up';
    await page.waitForSelector('#choose:not([hidden])');
    await page.click('#choose');
    await page.waitForSelector('#chooser:not([hidden])');
    await page.click('#start');
    await page.waitForSelector('#terminal textarea');
    const again = await missOneAndEscape(page);
    await say({ page }, 'j');
    assert.equal(await waitForEnd(page), 0);
    const line = (question) => `(  1)  ${`${question.text}= `.padEnd(53)}${String(question.answer).padStart(5)}  -----  (  1)\n`;
    assert.equal(await storedText(page, 'hamtad.txt'), `${HEADER}${line(again)}`);
    assert.notEqual(asked, null);
    // The code held back was logged as not loaded, and nothing else.
    assert.deepEqual((await page.problems()).filter((problem) => !/Failed to load resource/.test(problem)), []);
    await context.close();
  });

  test('a name is stored where the page finds it again, or refused', async () => {
    const page = await open();
    const keysBefore = await storedKeys(page);
    for (const [name, status, storedAs] of [
      ['/ova.txt', 2, null],
      ['../elsewhere.txt', 2, null],
      ['ingen/mapp.txt', 2, null],
      ['', 2, null],
      ['./namn.txt', 0, 'namn.txt'],
      ['/lists/namn.txt', 0, 'namn.txt'],
    ]) {
      const run = await runUpToOffer(name);
      await say(run, 'j');
      assert.equal(await waitForEnd(run.page), status, name);
      const lines = await screenLines(run.page);
      if (status === 2) {
        assert.ok(lines.includes(`mulbo: Filen '${name}' går inte att öppna.`), `${name}: ${lines.join('\n')}`);
      } else {
        assert.ok((await storedText(run.page, storedAs)).endsWith(run.list), name);
      }
      await run.page.close();
    }
    const keysAfter = await storedKeys(page);
    assert.deepEqual(keysAfter.filter((key) => !keysBefore.includes(key)), ['/lists/namn.txt']);
    await page.close();
  });

  test('a list the storage has no room for is refused whole', { skip: lacks('cdp') }, async () => {
    // A quota of its own: a new origin, the quota set before its first use,
    // for as long as the tab that set it is open.
    const own = await startServer();
    const page = await shared.browser.newPage();
    try {
      const session = await page.createCDPSession();
      await session.send('Storage.overrideQuotaForOrigin', { origin: own.origin, quotaSize: 1 });
      const run = await runUpToOffer('full.txt', own.origin);
      await say(run, 'j');
      assert.equal(await waitForEnd(run.page), 2);
      const lines = await screenLines(run.page);
      assert.ok(lines.includes("mulbo: Filen 'full.txt' kunde inte skrivas."), lines.join('\n'));
      assert.equal(await storedText(run.page, 'full.txt'), null);
      await run.page.close();
    } finally {
      await page.close();
      await own.stop();
    }
  });

  // A list kept under NAME, as the page keeps one.
  const putList = (page, name, text) => page.evaluate(async (key, contents) => {
    const database = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    try {
      const transaction = database.transaction('FILE_DATA', 'readwrite');
      transaction.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(contents) }, key);
      await new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onabort = () => reject(transaction.error);
      });
    } finally {
      database.close();
    }
  }, `/lists/${name}`, text);

  // The lists' database left so that no change of `pages` ever ends, until
  // `release()`. In WebKit by its own fault: another page of the site left
  // for another address while it reads. Elsewhere (where the pages' reading waits for an
  // earlier change as well) by the pages' storage seam.
  async function stuckLists(browser, pages) {
    if (engine !== 'webkit') {
      for (const page of pages) await page.evaluate(() => { window.stallWrites = true; });
      return { release: () => Promise.all(pages.map((page) => page.evaluate(() => { window.stallWrites = false; }))) };
    }
    const other = await browser.newPage();
    await other.goto(`${shared.server.origin}/integritet.html`);
    await other.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists');
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const store = request.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
        const step = () => {
          store.get('/lists/').onsuccess = () => {
            resolve();
            step();
          };
        };
        step();
      };
    }));
    // Left, and kept open: closing its window as well ends the fault.
    await other.goto('about:blank');
    return { release: async () => {} };
  }

  test('a change of the lists that never ends is given up within seconds: the list "kunde inte skrivas", the list to delete "gick inte att ta bort"', async () => {
    // A browser of its own: its database stays stuck.
    const context = await shared.browser.createBrowserContext();
    const name = 'fast.txt';
    const run = await runUpToOffer(name, shared.server.origin, context);
    await putList(run.page, 'kvar.txt', 'sju gånger åtta\n');
    const lists = await open('', shared.server.origin, { browser: context });
    await lists.waitForFunction(() => [...document.querySelectorAll('#stored-lists h3')]
      .some((heading) => heading.textContent === 'kvar.txt'), { polling: 50 });
    const stuck = await stuckLists(context, [run.page, lists]);

    await say(run, 'j');
    assert.equal(await waitForEnd(run.page, 30000), 2);
    const lines = await screenLines(run.page);
    assert.ok(lines.includes(`mulbo: Filen '${name}' kunde inte skrivas.`), lines.join('\n'));

    await lists.evaluate((wanted) => {
      const found = [...document.querySelectorAll('#stored-lists li')].find((li) => li.querySelector('h3').textContent === wanted);
      found.querySelector('.buttons button:last-child').click();
      found.querySelector('.confirm button').click();
    }, 'kvar.txt');
    await lists.waitForFunction((wanted) => [...document.querySelectorAll('#stored-lists li')]
      .find((li) => li.querySelector('h3').textContent === wanted)
      ?.querySelector('.confirm').textContent === 'Listan gick inte att ta bort.', { timeout: 30000, polling: 50 }, 'kvar.txt');
    // The word stays: the lists are not drawn anew over it.
    await new Promise((resolve) => { setTimeout(resolve, 500); });
    assert.equal(await lists.$eval('#stored-lists .confirm:not([hidden])', (element) => element.textContent),
                 'Listan gick inte att ta bort.');

    await stuck.release();
    assert.equal(await storedText(run.page, name), null);
    assert.equal(await storedText(run.page, 'kvar.txt'), 'sju gånger åtta\n');
    for (const page of [run.page, lists]) assert.deepEqual(await page.problems(), []);
    await context.close();
  });

  test('Sparade listor shows each list as written, prints, downloads and deletes it', { skip: lacks('cdp', 'bypass-csp') }, async () => {
    const name = 'sparad övning.txt';
    const text = await appendInTurn(name, 2);
    const page = await open('', shared.server.origin, { bypassCSP: true });  // only to run the checker
    const item = async () => {
      const handle = await page.waitForFunction((wanted) =>
        [...document.querySelectorAll('#stored-lists li')].find((li) => li.querySelector('h3').textContent === wanted),
      { polling: 50 }, name);
      return handle.asElement();
    };
    const shown = await (await item()).$eval('pre', (pre) => pre.textContent);
    assert.equal(shown, text);
    await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => (await axe.run('#stored-lists', {
      runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'],
    })).violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
    assert.deepEqual(violations, []);
    const names = await page.$$eval('#stored-lists h3', (headings) => headings.map((h) => h.textContent));
    assert.deepEqual(names, [...names].sort((a, b) => a.localeCompare(b, 'sv')));

    const press = async (label) => {
      const buttons = await (await item()).$$('button');
      for (const button of buttons) {
        if (await button.evaluate((element, wanted) => element.textContent === wanted && !element.closest('[hidden]'), label)) {
          await button.click();
          return;
        }
      }
      throw new Error(`no button ${label}`);
    };

    await press('Skriv ut');
    await page.waitForFunction(() => window.printAsked === true);
    // What the printed page holds: the list, on the worksheet, not the note.
    const sheet = words(await printedText(page));
    assert.ok(sheet.includes(`Mulbo – övningslista`), sheet);
    assert.ok(sheet.includes(words(text)), sheet);
    assert.ok(!sheet.includes('Här finns inget att skriva ut'), sheet);

    const downloads = mkdtempSync(join(tmpdir(), 'mulbo-downloads-'));
    try {
      const session = await shared.browser.target().createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
      const finished = new Promise((resolve) => session.on('Browser.downloadProgress', (event) => {
        if (event.state === 'completed') resolve();
      }));
      await press('Ladda ner');
      await finished;
      assert.deepEqual(readdirSync(downloads), [name]);
      assert.equal(readFileSync(join(downloads, name), 'utf8'), text);
      await session.detach();
    } finally {
      rmSync(downloads, { recursive: true, force: true });
    }

    await press('Ta bort');
    assert.match(await (await item()).$eval('.confirm', (element) => element.textContent), /^Vill du ta bort listan sparad övning\.txt\?/);
    await press('Nej');
    assert.equal(await storedText(page, name), text);
    await press('Ta bort');
    await press('Ja, ta bort');
    await page.waitForFunction((gone) =>
      ![...document.querySelectorAll('#stored-lists h3')].some((heading) => heading.textContent === gone),
    { polling: 50 }, name);
    assert.equal(await storedText(page, name), null);
    assert.deepEqual(await page.problems(), []);
    await page.close();
  });
});
