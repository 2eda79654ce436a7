// What the pupil's page and the class page keep and take in, doubted: the
// table of cases in kept-cases.txt (spoilt, cut, foreign, duplicated and
// racing values, stored and imported), and around it what a table cannot
// say: a drill, its printed list and its hand-in over spoilt storage, the
// move from localStorage, a shared tablet, the browser refusing to keep
// the storage, and a copy file saved and read back on another device.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';

import {
  missOneAndEscape, named, reasonToSkip, serverAndBrowserForSuite, waitForEnd,
} from './browser.mjs';
import { classNames, keptRecords, makeClass, otherClassRecords, pickClass } from './kept.mjs';

const skip = reasonToSkip();
const work = mkdtempSync(join(tmpdir(), 'mulbo-kept-'));
after(() => rmSync(work, { recursive: true, force: true }));

// ---- The table ------------------------------------------------------------------

function readCases() {
  const text = readFileSync(new URL('./kept-cases.txt', import.meta.url), 'utf8');
  return text.split('\n').filter((line) => line.trim() !== '' && !line.startsWith('#')).map((line) => {
    const [, name, page, how, expect, value] = line.trim().match(/^(\S+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(.*)$/);
    return { name, page, how, expect, value };
  });
}

// FNV-1a as six base-36 digits: the hand-in format's check, written again
// here so that the test does not take the page's word for it.
function checkOf(text) {
  let hash = 0x811c9dc5;
  for (let index = 0; index < text.length; index++) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return (hash % 36 ** 6).toString(36).padStart(6, '0');
}

const HOUR_AGO = Math.floor((Date.now() - 3600000) / 60000) * 60000 + 1234;
function filled(value, origin) {
  const minute = Math.floor(HOUR_AGO / 60000);
  let text = value.replaceAll('{origin}', origin).replaceAll('{minuteat}', String(minute * 60000))
    .replaceAll('{at}', String(HOUR_AGO)).replaceAll('{minute}', minute.toString(36))
    .replaceAll('{future}', String(Date.UTC(2099, 0, 1)))
    .replaceAll('{400digits}', '9'.repeat(400));
  // A check over another text: the link altered after it was made.
  text = text.replace(/\{checkof:([^}]*)\}/g, (whole, body) => checkOf(body));
  // The check over all before it, in the fragment.
  text = text.replace(/([^#\s|]*#)?([^#\s|]*)\.\{check\}/g, (whole, before, body) => `${before ?? ''}${body}.${checkOf(body)}`);
  return text;
}

const STORE_OF = { pupil: 'framsteg', class: 'klass' };
const LEGACY_KEY = { pupil: 'mulbo.framsteg', class: 'mulbo.klass' };
const PATH = { pupil: 'index.html', class: 'klass.html' };

// A store of the database put a record into; the page made it first.
const putRecord = (page, store, value, key) => page.evaluate((name, text, under) => new Promise((resolve, reject) => {
  const request = indexedDB.open('mulbo', 1);
  request.onsuccess = () => {
    const database = request.result;
    const transaction = database.transaction(name, 'readwrite');
    transaction.objectStore(name).put(JSON.parse(text), under ?? (name === 'framsteg' ? ['', 5] : 'spoilt'));
    transaction.oncomplete = () => {
      database.close();
      resolve();
    };
    transaction.onabort = () => reject(transaction.error);
  };
  request.onerror = () => reject(request.error);
}), store, value, key);

// Set aside from the page's store (on the class page: from its classes or their list).
const setAsideCount = async (page, store) =>
  (await keptRecords(page, 'undan')).filter((record) => record.from === store || (store === 'klass' && record.from === 'klasser')).length;

// What the page keeps: drills, or the results of every class (the first
// class's in "klass", the others' in "undan" with their class's id).
const keptCount = async (page, kind) => (kind === 'pupil'
  ? (await keptRecords(page, 'framsteg')).length
  : (await keptRecords(page, 'klass')).length + (await otherClassRecords(page)).length);



// What the page shows as kept: drills in "Mina framsteg", rows of the class.
const shownCount = (page, kind) => (kind === 'pupil'
  ? page.$$eval('#framsteg .rates li', (items) => items.length)
  : page.$$eval('#pupils tbody tr', (rows) => rows.length));

const spoiltWordShown = (page, kind) => page.$eval(kind === 'pupil' ? '#framsteg-spoilt' : '#class-spoilt',
  (element) => element.checkVisibility() && element.textContent.trim() !== '');

// Confirmations are answered yes and recorded; printing has no dialog.
function stubs() {
  window.confirmed = [];
  window.confirm = (question) => {
    window.confirmed.push(question);
    return true;
  };
  window.print = () => { window.printAsked = true; };
}

const noticeOf = (page) => page.$eval('#class-notice', (element) => element.textContent);

describe(named('what the pages keep and take in: the table of cases'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();
  const origin = () => shared.server.origin;

  async function open(context, path) {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(stubs);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${origin()}/${path}`);
    return page;
  }

  // The page at rest: "Mina framsteg" drawn (pupil) or the class read (class).
  async function settled(page, kind) {
    if (kind === 'pupil') {
      // "Mina framsteg" is drawn from storage after the page is set up.
      await page.waitForFunction(() => window.mulboTest.partsSetUp === true);
    }
    await new Promise((resolve) => { setTimeout(resolve, 300); });
  }

  async function paste(page, link) {
    await page.$eval('#pasted', (element) => { element.value = ''; });
    await page.$eval('#class-notice', (element) => { element.textContent = ''; });
    await page.$eval('#pasted', (element, text) => { element.value = text; }, link);
    await page.click('#add-pasted');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '', { timeout: 5000 });
    return noticeOf(page);
  }

  // The teacher's step, where the page asks for one (today's page adds at once).
  // (Tabs in the background draw no frames: the waits poll.)
  const offered = (page) => page.waitForFunction(() => (document.getElementById('incoming') &&
    !document.getElementById('incoming').hidden && !document.getElementById('incoming-add').disabled) ||
    document.getElementById('class-notice').textContent !== '', { timeout: 10000, polling: 50 });
  async function addOffered(page) {
    if (await page.$eval('#class-notice', (element) => element.textContent === '')) {
      await page.$eval('#incoming-add', (button) => button.click());
    }
    await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '', { timeout: 10000, polling: 50 });
  }

  for (const row of readCases()) {
    test(`${row.name}: ${row.how} on the ${row.page} page, ${row.expect}`, async () => {
      const context = await shared.browser.createBrowserContext();
      const value = filled(row.value, origin());
      const path = PATH[row.page];
      let page = await open(context, path);
      let expectedNotice = null;
      if (row.how === 'legacy') {
        await page.evaluate((key, text) => localStorage.setItem(key, text), LEGACY_KEY[row.page], value);
        await page.reload();
      } else if (row.how === 'record') {
        await settled(page, row.page);
        await putRecord(page, STORE_OF[row.page], value);
        await page.reload();
      } else if (row.how === 'list') {
        await settled(page, row.page);
        await putRecord(page, 'undan', value, 'klasser');
        await page.reload();
      } else if (row.how === 'address') {
        await page.goto(`${origin()}/klass.html#${value}`);
      } else if (row.how === 'pasted') {
        expectedNotice = await paste(page, value);
      } else if (row.how === 'twice') {
        const [first, second] = value.split(' | ');
        assert.match(await paste(page, first), /är med i Min klass nu/);
        expectedNotice = await paste(page, second);
        assert.match(expectedNotice, /finns redan i Min klass/);
      } else if (row.how === 'both') {
        for (const link of value.split(' | ')) assert.match(await paste(page, link), /är med i Min klass nu/, link);
      } else if (row.how === 'cuts') {
        const at = value.indexOf('#') + 1;
        for (let end = value.length - 1; end > at; end--) {
          const said = await paste(page, value.slice(0, end));
          assert.doesNotMatch(said, /är med i klassen/, value.slice(0, end));
        }
        assert.match(await paste(page, value), /är med i Min klass nu/); // whole, it is taken
        await page.click('#undo');
        await page.waitForFunction(() => /ångrat/.test(document.getElementById('class-notice').textContent));
        expectedNotice = 'ångrat';
      } else if (row.how === 'copy') {
        const file = join(work, `${row.name}.json`);
        writeFileSync(file, value);
        if (row.page === 'pupil') await page.evaluate(() => { document.getElementById('teacher').open = true; });
        await settled(page, row.page);
        for (let time = 0; time < 2; time++) {
          await page.$eval('#copy-notice', (element) => { element.textContent = ''; });
          const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#copy-load')]);
          await chooser.accept([file]);
          await page.waitForFunction(() => document.getElementById('copy-notice').textContent !== '', { timeout: 10000 });
        }
        expectedNotice = await page.$eval('#copy-notice', (element) => element.textContent);
        if (row.expect !== 'refused') {
          assert.match(expectedNotice, /inläst/);
          if (row.expect.includes('+word')) assert.match(expectedNotice, /gick inte att läsa/);
        }
        await page.reload();
      } else if (row.how === 'foreign') {
        // The fragment rewritten again and again, as a page that opened the
        // class page can: each time a hashchange, none the teacher's step.
        await settled(page, row.page);
        for (let time = 0; time < 20; time++) {
          await page.evaluate((fragment) => { location.hash = fragment; }, value.replace('Bo', `Bo${time}`));
        }
        await page.waitForFunction(() => /Bo19/.test(document.getElementById('incoming-what').textContent));
      } else if (row.how === 'tabs') {
        const count = Number(value);
        if (row.page === 'class') {
          // Each tab opened on a pupil's link; the teacher adds in all at once.
          const links = [];
          for (let pupil = 0; pupil < count; pupil++) {
            // In the format today's page hands in, so that the same test
            // can be run against it.
            links.push(`klass.html#1.Elev${pupil}.${Math.floor(HOUR_AGO / 60000).toString(36)}.-m.${10 + pupil}.KmC`);
          }
          const tabs = await Promise.all(links.map((link) => open(context, link)));
          await Promise.all(tabs.map(offered));
          await Promise.all(tabs.map(addOffered));
          const said = await Promise.all(tabs.map(noticeOf));
          page = await open(context, 'klass.html');
          await settled(page, 'class');
          const kept = await page.$$eval('#pupils tbody tr', (rows) => rows.map((one) => one.dataset.name));
          said.forEach((notice, pupil) => {
            if (/är med i Min klass nu/.test(notice)) assert.ok(kept.includes(`Elev${pupil}`), `tab ${pupil} said "${notice}"; kept: ${kept}`);
          });
          assert.deepEqual(said.filter((notice) => /är med i Min klass nu/.test(notice)).length, count, said.join(' / '));
        } else {
          // Each tab drills; the drills end at once.
          const tabs = await Promise.all(Array.from({ length: count }, () => open(context, 'index.html?-m')));
          for (const tab of tabs) await missOneAndEscape(tab);
          await Promise.all(tabs.map((tab) => tab.keyboard.type('n')));
          for (const tab of tabs) assert.equal(await waitForEnd(tab), 0);
          for (const tab of tabs) await tab.waitForFunction(() => document.querySelectorAll('#framsteg .rates li').length > 0);
          page = await open(context, 'index.html');
        }
      }
      await settled(page, row.page);
      const inClass = row.expect.match(/,class:([^,+]+)/)?.[1];
      if (inClass) {
        await pickClass(page, inClass);
        await settled(page, row.page);
      }

      const store = STORE_OF[row.page];
      const kept = await keptCount(page, row.page);
      const shown = await shownCount(page, row.page);
      if (row.expect === 'refused') {
        assert.equal(kept, 0, 'nothing kept');
        assert.equal(shown, 0, 'nothing shown');
        assert.ok(expectedNotice && !/är med i Min klass nu|inläst/.test(expectedNotice), `a word of why: ${expectedNotice}`);
      } else if (row.expect === 'offered') {
        assert.equal(kept, 0, 'nothing kept before the teacher says so');
        assert.equal(shown, 0);
        assert.ok(await page.$eval('#incoming', (element) => element.checkVisibility()), 'shown to the teacher');
        assert.match(await page.$eval('#incoming-what', (element) => element.textContent), /Bo\d*, .*Gånger, 12 frågor per minut/);
      } else if (row.expect === 'once') {
        assert.equal(kept, 1);
        assert.equal(shown, 1);
      } else {
        const [, count, rows, word] = row.expect.match(/^kept:(\d+)(?:,rows:(\d+))?(?:,class:[^,+]+)?(\+word)?$/);
        assert.equal(shown, Number(rows ?? count), 'shown');
        assert.equal(kept, Number(count), 'kept');
        assert.equal(await spoiltWordShown(page, row.page), Boolean(word) && row.how !== 'copy', 'a word of what was set aside');
        if (row.how === 'legacy') {
          assert.equal(await page.evaluate((key) => localStorage.getItem(key), LEGACY_KEY[row.page]), null, 'moved over');
        }
        if (word && row.how !== 'copy') {
          assert.ok(await setAsideCount(page, store) > 0, 'set aside, not thrown away');
          // Clearing always works, whatever was stored.
          const clear = row.page === 'pupil' ? '#framsteg-clear' : (kept > 0 ? '#forget-all' : '#aside-clear');
          await page.click(clear);
          await page.waitForFunction((kind) => (kind === 'pupil'
            ? document.getElementById('framsteg-spoilt').hidden
            : document.getElementById('class-spoilt').hidden), {}, row.page);
          assert.equal(await setAsideCount(page, store), 0, 'what was set aside is cleared');
          if (row.page === 'pupil') assert.equal((await keptRecords(page, store)).length, 0);
        }
        if (row.page === 'pupil') {
          // The stored lists are reachable.
          assert.equal(await page.$eval('#stored-lists-none', (element) => element.textContent), 'Inga listor är sparade i den här webbläsaren.');
        }
      }
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});

// ---- Around the table ---------------------------------------------------------------

const drillOf = (at, facts = []) => ({ at, args: ['-m'], rate: 12, ended: 'done', kinds: ['x'], facts });

describe(named('what the pages keep, around the table'), { skip: skip ?? false }, () => {
  const shared = serverAndBrowserForSuite();
  const origin = () => shared.server.origin;

  async function open(context, path, before = null) {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(stubs);
    if (before) await page.evaluateOnNewDocument(before);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    await page.goto(`${origin()}/${path}`);
    return page;
  }

  // A drill of one mistake, ended with "j" (the list printed) or "n".
  async function drillOfOneMistake(page, answer = 'n') {
    await missOneAndEscape(page);
    await page.keyboard.type(answer);
    assert.equal(await waitForEnd(page), 0);
    await page.waitForFunction(() => !document.getElementById('results').hidden);
  }

  async function handIn(page, name) {
    await page.$eval('#handin-name', (element) => { element.value = ''; });
    await page.type('#handin-name', name);
    await page.click('#handin');
    await page.waitForSelector('#handin-code svg');
    return page.$eval('#handin-link', (element) => element.href);
  }

  const framstegLines = (page) => page.$$eval('#framsteg .rates li', (items) => items.length);

  test('over spoilt progress a drill still prints its list, shows its picture and hands in; Rensa clears it all', async () => {
    const context = await shared.browser.createBrowserContext();
    const seed = await open(context, 'index.html');
    await seed.evaluate(() => localStorage.setItem('mulbo.framsteg', '[null,{"at":1},"x",[]]'));
    await seed.close();
    const page = await open(context, 'index.html?-m');
    await drillOfOneMistake(page, 'j');
    assert.match(await page.evaluate(() => window.mulboTest.printed), /\(\s*1\)/, 'the list was printed');
    assert.ok(await page.$eval('#results', (element) => element.checkVisibility()));
    assert.match(await handIn(page, 'Zelda'), /klass\.html#3\.Zelda\.[0-9a-z]{8}\./);
    await page.waitForFunction(() => document.querySelectorAll('#framsteg .rates li').length === 1);
    assert.ok(await page.$eval('#framsteg-spoilt', (element) => element.checkVisibility()));
    assert.equal((await keptRecords(page, 'undan')).length, 4);
    await page.click('#framsteg-clear');
    await page.waitForFunction(() => document.getElementById('framsteg-spoilt').hidden &&
      document.querySelectorAll('#framsteg .rates li').length === 0);
    assert.deepEqual(await keptRecords(page, 'undan'), []);
    assert.deepEqual(await keptRecords(page, 'framsteg'), []);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('what today\'s page kept in localStorage is moved over once, also with both pages opened at once', async () => {
    const context = await shared.browser.createBrowserContext();
    const seed = await open(context, 'integritet.html');
    const minute = Math.floor(HOUR_AGO / 60000) * 60000;
    await seed.evaluate((drills, results) => {
      localStorage.setItem('mulbo.framsteg', drills);
      localStorage.setItem('mulbo.klass', results);
      localStorage.setItem('mulbo.namn', 'Adam');
    }, JSON.stringify([drillOf(HOUR_AGO - 2), drillOf(HOUR_AGO - 1), drillOf(HOUR_AGO), { at: 1 }]),
    JSON.stringify([{ id: '1.Al', name: 'Al', at: minute, args: '-m', rate: 10, facts: [] },
      { id: '1.Bo', name: 'Bo', at: minute, args: '-m', rate: 11, facts: [{ code: 678, wrongs: 2, listed: true, kind: 'x', name: '7·8' }] }]));
    const [pupil, teacher] = await Promise.all([open(context, 'index.html'), open(context, 'klass.html')]);
    // Two tabs: the one behind draws no frames, so the waits poll.
    await pupil.waitForFunction(() => document.querySelectorAll('#framsteg .rates li').length === 3, { polling: 50 });
    await teacher.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2, { polling: 50 });
    assert.match(await teacher.$eval('#pupils tr[data-name="Bo"]', (row) => row.textContent), /7·8 \(2 fel, kvar\)/);
    assert.equal((await keptRecords(pupil, 'framsteg')).length, 3);
    assert.equal((await keptRecords(pupil, 'klass')).length, 2);
    // The spoilt drill set aside once, though both pages moved it.
    assert.equal((await keptRecords(pupil, 'undan')).length, 1);
    assert.deepEqual((await keptRecords(pupil, 'namn')).map((record) => record.name), ['Adam']);
    assert.deepEqual(await pupil.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('mulbo'))), []);
    for (const page of [pupil, teacher]) assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a shared tablet: the name is asked after each drill, never the one before, and each child has their own progress', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'index.html?-m');
    await drillOfOneMistake(page);
    assert.equal(await page.$eval('#handin-name', (element) => element.value), '');
    await handIn(page, 'Anna');
    await page.waitForFunction(() => /Framstegen för Anna/.test(document.getElementById('framsteg-content').textContent));
    assert.equal(await framstegLines(page), 1);

    // The next child, in the same tab.
    await page.click('#again');
    await drillOfOneMistake(page);
    assert.equal(await page.$eval('#handin-name', (element) => element.value), '', 'not the name of the child before');
    await handIn(page, 'Bo');
    await page.waitForFunction(() => /Framstegen för Bo/.test(document.getElementById('framsteg-content').textContent));
    assert.equal(await framstegLines(page), 1);
    // Anna's own, picked.
    await page.select('#framsteg-who', 'Anna');
    await page.waitForFunction(() => /Framstegen för Anna/.test(document.getElementById('framsteg-content').textContent));
    assert.equal(await framstegLines(page), 1);
    const kept = await keptRecords(page, 'framsteg');
    assert.deepEqual(kept.map((drill) => drill.pupil).sort(), ['Anna', 'Bo']);
    // The names known here are offered to pick, and none is filled in.
    await page.reload();
    await drillOfOneMistake(page);
    assert.equal(await page.$eval('#handin-name', (element) => element.value), '');
    // The names are read from storage after the drill's end: in WebKit under load, a moment later.
    await page.waitForFunction(() => document.querySelectorAll('#handin-names option').length >= 2, { polling: 50 });
    assert.deepEqual(await page.$$eval('#handin-names option', (options) => options.map((option) => option.value)), ['Anna', 'Bo']);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  // A database that never tells the outcome of a change of the pupils'
  // names (as WebKit can leave one stuck): the change is made, and neither
  // its end nor its abort is ever heard.
  function namesNeverAnswer() {
    window.stallNames = false;
    const real = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function transaction(names, mode, ...rest) {
      const made = real.call(this, names, mode, ...rest);
      if (!window.stallNames || mode !== 'readwrite' || ![].concat(names).includes('namn')) return made;
      return new Proxy(made, {
        get(target, key) {
          const value = Reflect.get(target, key, target);
          if (typeof value !== 'function') return value;
          return key === 'addEventListener' ? () => {} : value.bind(target);
        },
        set(target, key, value) {
          return key === 'oncomplete' || key === 'onabort' || Reflect.set(target, key, value, target);
        },
      });
    };
  }

  test('storage that never answers does not keep a pupil from handing in: the code comes within seconds, without the device', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'index.html?-m', namesNeverAnswer);
    await drillOfOneMistake(page);
    await page.evaluate(() => { window.stallNames = true; });
    const asked = Date.now();
    const link = await handIn(page, 'Zelda');
    const waited = Date.now() - asked;
    assert.ok(waited < 15000, `${waited} ms`);
    // Version 2: the device unknown, as no tag could be read.
    assert.match(link, /klass\.html#2\.Zelda\.[0-9a-z]+\./);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('storage the browser will not promise to keep is said in a word; where it cannot be asked, nothing is said', async () => {
    const refusing = () => {
      Object.defineProperty(navigator, 'storage', { configurable: true, value: {
        persisted: async () => false,
        persist: async () => { window.persistAsked = (window.persistAsked ?? 0) + 1; return false; },
      } });
    };
    const absent = () => {
      Object.defineProperty(navigator, 'storage', { configurable: true, value: undefined });
    };
    for (const [stub, word] of [[refusing, true], [absent, false]]) {
      const context = await shared.browser.createBrowserContext();
      const page = await open(context, 'index.html?-m', stub);
      await drillOfOneMistake(page);
      await page.waitForFunction(() => document.querySelectorAll('#framsteg .rates li').length === 1);
      await new Promise((resolve) => { setTimeout(resolve, 200); });
      assert.equal(await page.$eval('#kept-word', (element) => element.checkVisibility()), word);
      if (word) assert.equal(await page.evaluate(() => window.persistAsked), 1);
      const link = await handIn(page, 'Anna');
      const teacher = await open(context, 'klass.html', stub);
      await teacher.$eval('#pasted', (element, text) => { element.value = text; }, link);
      await teacher.click('#add-pasted');
      await teacher.waitForFunction(() => /är med i Min klass nu/.test(document.getElementById('class-notice').textContent));
      await new Promise((resolve) => { setTimeout(resolve, 200); });
      assert.equal(await teacher.$eval('#kept-word', (element) => element.checkVisibility()), word);
      for (const one of [page, teacher]) assert.deepEqual(one.errors, []);
      await context.close();
    }
  });

  // A result as the page before classes kept it, and the key it kept it
  // under (written out here, not taken from the page).
  const minute = Math.floor(HOUR_AGO / 60000) * 60000;
  const earlierResult = (name, rate) => ({ v: 1, name, device: '', at: minute, args: '-m', rate, facts: [] });
  const earlierKey = ({ name, at, args, rate }) => JSON.stringify([name, at, args, rate, []]);
  const pasteLink = async (page, name, rate) => {
    await page.$eval('#pasted', (element, text) => { element.value = text; },
      `${origin()}/klass.html#1.${name}.${Math.floor(HOUR_AGO / 60000).toString(36)}.-m.${rate}.`);
    await page.$eval('#class-notice', (element) => { element.textContent = ''; });
    await page.click('#add-pasted');
    await page.waitForFunction(() => document.getElementById('class-notice').textContent !== '');
    return noticeOf(page);
  };
  const rowNames = (page) => page.$$eval('#pupils tbody tr', (rows) => rows.map((row) => row.dataset.name));

  // What a tab of the page before classes does to the database, as that
  // page's modules do it: it reads every record of "klass" as its class,
  // adds under the result's own key, and its "Ta bort hela klassen" clears
  // "klass" and, of "undan", what was set aside from it (or is no object).
  const earlierTab = (page, adding) => page.evaluate((added, key) => new Promise((resolve, reject) => {
    const request = indexedDB.open('mulbo', 1);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const database = request.result;
      const seen = { before: null };
      const reading = database.transaction(['klass', 'undan'], 'readonly');
      reading.objectStore('klass').getAll().onsuccess = (event) => { seen.before = event.target.result.map((one) => one.name).sort(); };
      reading.oncomplete = () => {
        const adding = database.transaction(['klass'], 'readwrite');
        adding.objectStore('klass').add(added, key);
        adding.oncomplete = () => {
          const clearing = database.transaction(['klass', 'undan'], 'readwrite');
          clearing.objectStore('klass').clear();
          clearing.objectStore('undan').openCursor().onsuccess = (event) => {
            const cursor = event.target.result;
            if (!cursor) return;
            if (cursor.value?.from === 'klass' || typeof cursor.value !== 'object' || cursor.value === null) cursor.delete();
            cursor.continue();
          };
          clearing.oncomplete = () => {
            database.close();
            resolve(seen);
          };
          clearing.onabort = () => reject(clearing.error);
        };
        adding.onabort = () => reject(adding.error);
      };
    };
  }), adding, earlierKey(adding));

  test('a database of the page before classes opens with all its results in Min klass; a tab of that page beside the classes never reaches theirs', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'klass.html');
    await new Promise((resolve) => { setTimeout(resolve, 300); });
    await page.evaluate((records) => new Promise((resolve, reject) => {
      const request = indexedDB.open('mulbo', 1);
      request.onsuccess = () => {
        const transaction = request.result.transaction('klass', 'readwrite');
        for (const [key, record] of records) transaction.objectStore('klass').put(record, key);
        transaction.oncomplete = () => { request.result.close(); resolve(); };
        transaction.onabort = () => reject(transaction.error);
      };
    }), [earlierResult('Al', 10), earlierResult('Bo', 11)].map((record) => [earlierKey(record), record]));
    await page.reload();
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);
    assert.deepEqual(await classNames(page), ['Min klass']);
    assert.equal(await page.$eval('#sheet-title', (element) => element.textContent), 'Min klass');
    assert.deepEqual(await keptRecords(page, 'undan'), [], 'reading it writes nothing');

    // Two classes; Bo's very result in both.
    await makeClass(page, '3B');
    assert.equal(await pasteLink(page, 'Bo', 11), 'Bo är med i 3B nu.');
    assert.equal(await pasteLink(page, 'Cy', 12), 'Cy är med i 3B nu.');
    assert.equal(await pasteLink(page, 'Bo', 11), 'Resultatet från Bo finns redan i 3B.');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 2);

    // The earlier tab sees its one class as it was, adds to it, then clears it.
    const seen = await earlierTab(page, earlierResult('Di', 13));
    assert.deepEqual(seen.before, ['Al', 'Bo']);
    await page.reload();
    await page.waitForFunction(() => document.getElementById('sheet-title').textContent === '3B' &&
      document.querySelectorAll('#pupils tbody tr').length === 2);
    assert.deepEqual((await rowNames(page)).sort(), ['Bo', 'Cy'], '3B as it was');
    assert.deepEqual(await classNames(page), ['3B', 'Min klass']);
    await pickClass(page, 'Min klass');
    await page.waitForFunction(() => !document.getElementById('class-empty').hidden);
    assert.equal(await page.$eval('#class-spoilt', (element) => element.hidden), true, 'nothing of it spoilt');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a spoilt list of classes is set aside with a word; every class and result stays, named anew where its name is lost', async () => {
    const context = await shared.browser.createBrowserContext();
    const page = await open(context, 'klass.html');
    assert.equal(await pasteLink(page, 'Al', 10), 'Al är med i Min klass nu.');
    await makeClass(page, '3B');
    assert.equal(await pasteLink(page, 'Bo', 11), 'Bo är med i 3B nu.');
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('mulbo', 1);
      request.onsuccess = () => {
        const transaction = request.result.transaction('undan', 'readwrite');
        transaction.objectStore('undan').put({ v: 1, classes: [{ id: '', name: 'Min klass' }, { id: 'k3x9q0ab', name: 'A\u0000' }] }, 'klasser');
        transaction.oncomplete = () => { request.result.close(); resolve(); };
        transaction.onabort = () => reject(transaction.error);
      };
    }));
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('class-spoilt').hidden);
    assert.match(await page.$eval('#class-spoilt-words', (element) => element.textContent), /Listan med klassernas namn gick inte att läsa/);
    assert.deepEqual(await classNames(page), ['Klass 2', 'Min klass']);
    assert.equal(await page.$eval('#sheet-title', (element) => element.textContent), 'Klass 2', 'still the class open before');
    assert.deepEqual(await rowNames(page), ['Bo']);
    assert.equal((await keptRecords(page, 'undan')).filter((record) => record.from === 'klasser').length, 1, 'set aside, not thrown away');
    // Renamed again, and what was set aside cleared: the word goes, the classes stay.
    await page.click('#class-rename');
    await page.$eval('#class-name', (element) => { element.value = '3B'; });
    await page.click('#class-name-save');
    await page.waitForFunction(() => document.getElementById('classes-notice').textContent === 'Klassen heter 3B nu.');
    await page.click('#aside-clear');
    await page.waitForFunction(() => document.getElementById('class-spoilt').hidden);
    assert.deepEqual(await classNames(page), ['3B', 'Min klass']);
    assert.equal((await keptRecords(page, 'undan')).filter((record) => 'from' in record).length, 0);
    await pickClass(page, 'Min klass');
    await page.waitForFunction(() => document.querySelectorAll('#pupils tbody tr').length === 1);
    assert.deepEqual(await rowNames(page), ['Al']);
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('Spara en kopia holds progress, names, lists and the class; read on another device it is merged once', async () => {
    const first = await shared.browser.createBrowserContext();
    const page = await open(first, 'index.html?-m');
    await drillOfOneMistake(page, 'j');
    const link = await handIn(page, 'Anna');
    // A stored list, and the class on this same device.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/lists', 21);
      request.onupgradeneeded = () => request.result.createObjectStore('FILE_DATA');
      request.onsuccess = () => {
        const put = request.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA')
          .put({ timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode('sju gånger åtta\n') }, '/lists/lista.txt');
        put.onsuccess = () => { request.result.close(); resolve(); };
        put.onerror = reject;
      };
      request.onerror = reject;
    }));
    const teacher = await open(first, 'klass.html');
    await teacher.$eval('#pasted', (element, text) => { element.value = text; }, link);
    await teacher.click('#add-pasted');
    await teacher.waitForFunction(() => /är med i Min klass nu/.test(document.getElementById('class-notice').textContent));
    // The same result in a second class, and a third class with none.
    await makeClass(teacher, '3B');
    await teacher.$eval('#pasted', (element, text) => { element.value = text; }, link);
    await teacher.click('#add-pasted');
    await teacher.waitForFunction(() => /är med i 3B nu/.test(document.getElementById('class-notice').textContent));
    await makeClass(teacher, '3C');
    // The file as the page hands it to the browser to save (in every engine).
    await teacher.evaluate(() => {
      const create = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.lastBlob = blob;
        return create(blob);
      };
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function saved() {
        if (!this.download) return click.call(this);
        const file = { name: this.download, text: null };
        window.lastBlob.text().then((text) => { file.text = text; window.savedFile = file; });
        return undefined;
      };
    });
    await teacher.click('#copy-save');
    const saved = await (await teacher.waitForFunction(() => window.savedFile, { polling: 50 })).jsonValue();
    const name = saved.name;
    const downloads = mkdtempSync(join(work, 'downloads-'));
    writeFileSync(join(downloads, name), saved.text);
    const copy = JSON.parse(readFileSync(join(downloads, name), 'utf8'));
    assert.equal(copy.format, 'mulbo-kopia');
    assert.equal(copy.version, 1);
    assert.deepEqual(copy.classes.map((klass) => [klass.name, klass.results.length]), [['Min klass', 1], ['3B', 1], ['3C', 0]]);
    assert.equal(copy.classes[1].results[0].klass, undefined, 'a class\'s results are told by where they are in the file');
    assert.match(copy.classes[0].results[0].device, /^[0-9a-z]{8}$/, "the class with its device tags");
    assert.deepEqual(copy.drills.map((drill) => drill.pupil), ['Anna']);
    assert.deepEqual(copy.names, ['Anna']);
    assert.deepEqual(copy.lists.map((list) => [list.name, Buffer.from(list.base64, 'base64').toString('utf8')]),
      [['lista.txt', 'sju gånger åtta\n']]);
    assert.deepEqual(copy.classes[0].results.map((result) => result.name), ['Anna']);
    await first.close();

    // Another device: read in twice, kept once.
    const second = await shared.browser.createBrowserContext();
    const other = await open(second, 'index.html');
    await other.waitForFunction(() => window.mulboTest.pageSetUp === true);
    await other.evaluate(() => { document.getElementById('teacher').open = true; });
    for (let time = 0; time < 2; time++) {
      await other.$eval('#copy-notice', (element) => { element.textContent = ''; });
      const [chooser] = await Promise.all([other.waitForFileChooser(), other.click('#copy-load')]);
      await chooser.accept([join(downloads, name)]);
      await other.waitForFunction(() => /inläst/.test(document.getElementById('copy-notice').textContent));
    }
    assert.match(await other.$eval('#copy-notice', (element) => element.textContent), /: 0 övningar, 0 listor, 0 resultat var nya\. Resultaten finns i Min klass och 3B\.$/);
    assert.equal((await keptRecords(other, 'framsteg')).length, 1);
    assert.equal((await keptRecords(other, 'klass')).length, 1);
    assert.deepEqual((await otherClassRecords(other)).map((record) => record.name), ['Anna']);
    assert.deepEqual((await keptRecords(other, 'undan')).find((record) => Array.isArray(record.classes))?.classes.map((klass) => klass.name),
      ['Min klass', '3B', '3C']);
    await other.waitForFunction(() => document.querySelectorAll('#stored-lists-items li').length === 1);
    assert.equal(await other.$eval('#stored-lists-items pre', (element) => element.textContent), 'sju gånger åtta\n');
    assert.deepEqual(other.errors, []);
    await second.close();
  });
});
