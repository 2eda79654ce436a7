// What the browser tests share: the site, a static server of their own, and
// Debian's chromium driven headless by puppeteer-core.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before } from 'node:test';
import puppeteer, { TargetCloseError } from 'puppeteer-core';

export const site = resolve(process.env.MULBO_SITE ?? 'build-web/site');

// Chromium as the setting names it, or found on PATH.
export function findChromium() {
  const candidates = process.env.CHROMIUM
    ? [process.env.CHROMIUM]
    : (process.env.PATH ?? '').split(delimiter).flatMap((directory) =>
        ['chromium', 'chromium-browser'].map((name) => join(directory, name)));
  for (const candidate of candidates) {
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not this one
    }
  }
  return null;
}

// Why the browser tests cannot run here, or null when they can.
export function reasonToSkip() {
  if (!findChromium()) return 'chromium is not installed (or set CHROMIUM to its path)';
  try {
    accessSync(join(site, 'mulbo.wasm'), constants.R_OK);
  } catch {
    return `no site at ${site}: build it with emcmake cmake -S . -B build-web && cmake --build build-web`;
  }
  return null;
}

// The test's own static server, stopped by its process id. It lets the
// browser keep each file for `maxAge` seconds ('none': no Cache-Control).
export async function startServer(root = site, { maxAge = 600 } = {}) {
  const child = spawn(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, root, String(maxAge)], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const firstLine = await new Promise((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolveLine);
    child.once('exit', () => reject(new Error('the static server ended')));
  });
  const origin = `http://127.0.0.1:${firstLine.trim()}`;
  return {
    origin,
    pid: child.pid,
    stop: () => {
      process.kill(child.pid, 'SIGTERM');
      return new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
    },
  };
}

// A phone's or a tablet's screen: `width` × `height` CSS pixels, touch.
export const touch = (width, height) => ({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 1 });

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'mulbo-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium will not start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The screen's lines as the emulator holds them.
export const screenLines = (page) => page.evaluate(() => window.mulboTest.lines());

// A wait for the screen that fails says what the screen showed then: its
// last lines, the cursor, the focus and how the program ended, if it did.
async function waitForScreen(page, what, ...waiting) {
  try {
    return await page.waitForFunction(...waiting);
  } catch (error) {
    const seen = await page.evaluate(() => ({
      lines: window.mulboTest.lines().filter((line) => line !== '').slice(-8),
      cursor: window.mulboTest.cursor(),
      focus: document.activeElement?.id || document.activeElement?.tagName,
      status: window.mulboTest.status,
    })).catch((reason) => ({ unreadable: String(reason) }));
    error.message += ` (waiting for ${what}; the page then: ${JSON.stringify(seen)})`;
    throw error;
  }
}

// Waits until some line matches `pattern`; returns the lines.
export async function waitForLine(page, pattern, timeout = 10000) {
  await waitForScreen(
    page,
    `a line ${pattern}`,
    (source, flags) => window.mulboTest.lines().some((line) => new RegExp(source, flags).test(line)),
    { timeout, polling: 10 },
    pattern.source,
    pattern.flags,
  );
  return screenLines(page);
}

export async function waitForEnd(page, timeout = 20000) {
  await waitForScreen(page, 'the end', () => window.mulboTest.status !== null, { timeout, polling: 10 });
  return page.evaluate(() => window.mulboTest.status);
}

// The answer to a question as the screen shows it, without its "= ".
export function answerTo(text) {
  let parts;
  if ((parts = text.match(/^▐_(\d+)\/(\d+)_▌$/))) return Math.floor(parts[1] / parts[2]);
  if ((parts = text.match(/^(\d+) från (\d+)$/))) return parts[2] - parts[1];
  if ((parts = text.match(/^(\d+)·(\d+)$/))) return parts[1] * parts[2];
  if ((parts = text.match(/^(\d+)\+(\d+)$/))) return Number(parts[1]) + Number(parts[2]);
  if ((parts = text.match(/^(\d+)-(\d+)$/))) return parts[1] - parts[2];
  throw new Error(`no answer to ${text}`);
}

// Waits for the next question: the cursor behind its "= " (or, in words,
// "? ") on a row below `afterRow`. The answer is worked out for digits.
export async function nextQuestion(page, afterRow = -1) {
  const handle = await waitForScreen(
    page,
    `a question below row ${afterRow}`,
    (row) => {
      const cursor = window.mulboTest.cursor();
      if (cursor.row <= row || !/[=?] ?$/.test(cursor.text)) return false;
      return cursor.column === cursor.text.replace(/ $/, '').length + 1 ? cursor : false;
    },
    { timeout: 10000, polling: 10 },
    afterRow,
  );
  const cursor = await handle.jsonValue();
  const text = cursor.text.replace(/[=?] ?$/, '');
  let answer = null;
  try {
    answer = answerTo(text);
  } catch {
    // a question in words: its answer is not needed
  }
  return { row: cursor.row, text, answer };
}

// One wrong answer, then Escape: the drill offers a list of that one
// question. Returns the question that was missed.
export async function missOneAndEscape(page) {
  const asked = await nextQuestion(page);
  await page.keyboard.type(`${asked.answer + 1}\r`);
  await nextQuestion(page, asked.row);
  await page.keyboard.press('Escape');
  await waitForLine(page, /\[nj\] $/);
  return asked;
}

// Every request the browser's pages and workers send, service workers
// included (their own fetches never show among a page's requests): the
// browser attaches to each as it starts, before it runs, and hears its
// network. Entries are { from: 'page' | 'service_worker' | ..., url }.
export async function watchRequests(browser) {
  const requests = [];
  const session = await browser.target().createCDPSession();
  const connection = session.connection();
  session.on('Target.attachedToTarget', async ({ sessionId, targetInfo }) => {
    const target = connection.session(sessionId);
    if (!target) return;
    target.on('Network.requestWillBeSent', ({ request }) => requests.push({ from: targetInfo.type, url: request.url }));
    try {
      await target.send('Network.enable');
    } catch (error) {
      // A target closed before it could be heard sent nothing to hear.
      if (!(error instanceof TargetCloseError)) throw error;
    } finally {
      await target.send('Runtime.runIfWaitingForDebugger').catch(() => {});
    }
  });
  await session.send('Target.setAutoAttach', {
    autoAttach: true,
    waitForDebuggerOnStart: true,
    flatten: true,
    filter: [{ type: 'page' }, { type: 'service_worker' }, { type: 'shared_worker' }, { type: 'worker' },
             { exclude: true }],
  });
  return requests;
}

// What was asked of any origin but `origin` (the page's own data and blob
// addresses aside).
export const foreignRequests = (requests, origin) =>
  requests.filter(({ url }) => !url.startsWith(`${origin}/`) && !/^(data|blob|about):/.test(url));

// A static server and a browser for the whole of a suite: started before
// its first test, closed after its last. Read `server` and `browser` from
// the returned object inside the tests, and `requests`, every request the
// browser sent (see watchRequests).
export function serverAndBrowserForSuite() {
  const shared = { server: null, browser: null, requests: [] };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
    shared.requests = await watchRequests(shared.browser);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}
