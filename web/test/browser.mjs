// What the browser tests share: the site, a static server of their own, and
// a browser engine with one small API: Debian's chromium (puppeteer-core
// over CDP), Firefox ESR (puppeteer-core over WebDriver BiDi) or WebKitGTK
// (WebKitWebDriver, webdriver.mjs). MULBO_ENGINE names the engine
// (chromium when unset); a suite names it in its title, and a test that
// needs what an engine lacks asks `lacks(...)` and says why it is skipped.
import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before } from 'node:test';
import puppeteer, { TargetCloseError } from 'puppeteer-core';

import { SHELL, WebKitBrowser } from './webdriver.mjs';

export const site = resolve(process.env.MULBO_SITE ?? 'build-web/site');

export const ENGINES = ['chromium', 'firefox', 'webkit'];
export const engine = process.env.MULBO_ENGINE || 'chromium';
if (!ENGINES.includes(engine)) throw new Error(`MULBO_ENGINE=${engine}: the engines are ${ENGINES.join(', ')}`);

// What the tests use that not every engine has:
//   cdp             the DevTools protocol (sessions, network, service workers)
//   touch           touch emulated on a phone's or tablet's viewport
//   bypass-csp      scripts the page's policy would refuse (a checker's)
//   offline         the network cut from a page
//   interception    requests held or answered by the test
//   print-size      printing at the @page size
//   sound           tones played to the sound server PULSE_SERVER names
//                   (headless chromium plays to none)
const FEATURES = {
  chromium: ['cdp', 'touch', 'bypass-csp', 'offline', 'interception', 'print-size'],
  firefox: ['offline', 'interception', 'print-size', 'sound'],
  webkit: ['sound'],
};
// `{ skip: lacks('cdp') }` skips a test where the engine has not all of
// `features`, saying which it lacks; false where it has them.
export function lacks(...features) {
  const missing = features.filter((feature) => !FEATURES[engine].includes(feature));
  return missing.length > 0 ? `${engine} has no ${missing.join(', ')} here` : false;
}
// A suite's or a test's title with the engine it runs in.
export const named = (title) => `[${engine}] ${title}`;

function findProgram(setting, names) {
  const candidates = setting
    ? [setting]
    : (process.env.PATH ?? '').split(delimiter).flatMap((directory) => names.map((name) => join(directory, name)));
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

// Chromium as the setting names it, or found on PATH.
export const findChromium = () => findProgram(process.env.CHROMIUM, ['chromium', 'chromium-browser']);
export const findFirefox = () => findProgram(process.env.FIREFOX, ['firefox-esr', 'firefox']);

function engineMissing() {
  if (engine === 'chromium') return findChromium() ? null : 'chromium is not installed (or set CHROMIUM to its path)';
  if (engine === 'firefox') return findFirefox() ? null : 'Firefox is not installed (or set FIREFOX to its path)';
  for (const program of ['WebKitWebDriver', 'Xvfb']) {
    if (!findProgram(null, [program])) return `no ${program} (packages webkit2gtk-driver, xvfb)`;
  }
  try {
    execFileSync('/usr/bin/python3', ['-c', "import gi; gi.require_version('WebKit2', '4.1'); from gi.repository import WebKit2"],
                 { stdio: 'ignore' });
  } catch {
    return `${SHELL} needs /usr/bin/python3 with WebKit2 4.1 (packages python3-gi, gir1.2-webkit2-4.1)`;
  }
  return null;
}

// Why the browser tests cannot run here, or null when they can. (The
// words "not here: " begin it, for ctest to count the suite as skipped.)
export function reasonToSkip() {
  const missing = engineMissing();
  if (missing) return `not here: ${missing}`;
  try {
    accessSync(join(site, 'mulbo.wasm'), constants.R_OK);
  } catch {
    return `not here: no site at ${site}: build it with emcmake cmake -S . -B build-web && cmake --build build-web`;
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

// The suite's engine, started. `env`: what the browser's processes get in
// their environment besides the test's own (such as PULSE_SERVER).
export async function launchBrowser({ env } = {}) {
  let browser;
  if (engine === 'webkit') return WebKitBrowser.launch({ env });
  if (engine === 'firefox') browser = await launchFirefox({ env });
  else browser = await launchChromium({ env });
  // Each page keeps what went wrong in it (see `problems()`).
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (...args) => hearProblems(await newPage(...args));
  const createBrowserContext = browser.createBrowserContext.bind(browser);
  browser.createBrowserContext = async (...args) => {
    const context = await createBrowserContext(...args);
    const newContextPage = context.newPage.bind(context);
    context.newPage = async (...pageArgs) => hearProblems(await newContextPage(...pageArgs));
    return context;
  };
  return browser;
}

// What went wrong in a page: errors not caught, rejections not handled and
// whatever the page or the engine wrote to the console as an error, as
// `await page.problems()`.
const recorder = readFileSync(new URL('./problem-recorder.js', import.meta.url), 'utf8');
async function hearProblems(page) {
  const heard = [];
  page.on('pageerror', (error) => heard.push(String(error?.message ?? error)));
  page.on('console', (message) => {
    if (message.type() === 'error') heard.push(`console.error: ${message.text()}`);
  });
  // What the driver does not hear, kept in the page (see problem-recorder.js):
  // gathered from each document before the next replaces it.
  await page.evaluateOnNewDocument(`window.__mulboOnlyUnheard = true;\n${recorder}`);
  const unheard = () => page.evaluate(() => window.__mulboProblems ?? []).catch(() => []);
  const earlier = [];
  for (const name of ['goto', 'reload']) {
    const original = page[name].bind(page);
    page[name] = async (...args) => {
      earlier.push(...await unheard());
      return original(...args);
    };
  }
  page.problems = async () => [...heard, ...earlier, ...await unheard()];
  return page;
}

async function launchFirefox({ env }) {
  const profile = mkdtempSync(join(tmpdir(), 'mulbo-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: findFirefox(),
    headless: true,
    userDataDir: profile,
    env: { ...process.env, ...env },
    extraPrefsFirefox: {
      // Nothing fetched from elsewhere, as with chromium's flags.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'media.autoplay.default': 0,
      'media.autoplay.blocking_policy': 0,
      // window.print() prints to a PDF without a dialog.
      'print.always_print_silent': true,
      'print_printer': 'Mozilla Save to PDF',
      'print.printer_Mozilla_Save_to_PDF.print_to_file': true,
      'print.printer_Mozilla_Save_to_PDF.print_to_filename': join(profile, 'printed.pdf'),
    },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

async function launchChromium({ env }) {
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
    env: { ...process.env, ...env },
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
// browser sent (see watchRequests; null where the engine lacks CDP).
export function serverAndBrowserForSuite() {
  const shared = { server: null, browser: null, requests: [] };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
    // Only CDP hears the service worker's own requests.
    shared.requests = lacks('cdp') ? null : await watchRequests(shared.browser);
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}
