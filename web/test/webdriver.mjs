// WebKitGTK driven over W3C WebDriver (WebKitWebDriver), with the same small
// page API as puppeteer's that the browser tests use: goto, evaluate,
// waitForFunction, waitForSelector, $eval, click, tap, focus, keyboard,
// mouse.move, select, waitForFileChooser, addScriptTag, evaluateOnNewDocument,
// setViewport, goBack, reload, url, screenshot, pdf, $eval, $$eval,
// problems, on('pageerror') and close (url() is awaited here); and a browser's
// newPage, createBrowserContext and close. WebKit runs in webkit-shell.py (a web view and
// nothing else) on a private X server; the server, the driver and the shell
// are stopped by their process ids when the browser closes.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';

export const SHELL = new URL('./webkit-shell.py', import.meta.url).pathname;
const SHELL_NAME = 'mulbo-webkit-shell';
const SLICE_MS = 250;

// The keys the tests press by name, as WebDriver codes them.
const KEYS = {
  Enter: '\uE007', '\r': '\uE007', '\n': '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004',
  Delete: '\uE017', Space: ' ', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Home: '\uE011', End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Meta: '\uE03D',
};
const keyCode = (key) => KEYS[key] ?? key;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const stopped = (child) => new Promise((done) => {
  if (child.exitCode !== null || child.signalCode !== null) done();
  else child.once('exit', done);
});

// A private X server on the first free display; resolves to the child and
// its display once it listens.
async function startXServer() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'],
                      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  let said = '';
  child.stderr.on('data', (chunk) => { said += chunk; });
  const display = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdio[3] }).once('line', resolve);
    child.once('exit', () => reject(new Error(`Xvfb ended: ${said}`)));
  });
  return { child, display: `:${display.trim()}`, said: () => said };
}

// How a child process stands: running, or how it ended.
const state = (child) => {
  if (!child) return 'not started';
  if (child.exitCode !== null) return `ended with status ${child.exitCode}`;
  return child.signalCode !== null ? `ended by ${child.signalCode}` : 'running';
};

class WebDriverError extends Error {}

class Session {
  // `lost()`: what is known of the driver and the browser when the session
  // is gone, said with the error.
  constructor(base, lost) {
    this.base = base;
    this.id = null;
    this.lost = lost;
  }

  async send(method, path, body) {
    let response;
    try {
      response = await fetch(`${this.base}${this.id ? `/session/${this.id}` : ''}${path}`, {
        method,
        // A browser that never starts or answers fails the test, not the run.
        signal: AbortSignal.timeout(path === '/session' ? 30000 : 660000),
        headers: { 'Content-Type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (error) {
      if (this.id) {
        error.message += `; ${this.lost()}`;
        error.sessionLost = true;
      }
      throw error;
    }
    const reply = await response.json();
    if (!response.ok) {
      let message = `${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`;
      const lost = reply.value?.error === 'invalid session id';
      // A failure the driver gives no cause for says what the browser said.
      if (lost || reply.value?.error === 'unknown error') message += `; ${this.lost()}`;
      const error = new WebDriverError(message);
      error.code = reply.value?.error;
      error.sessionLost = lost;
      throw error;
    }
    return reply.value;
  }
}

// What the document heard go wrong since a script last asked (see
// problem-recorder.js), its console's errors aside: told to the page's
// 'pageerror' listeners.
const UNTOLD = `(() => {
  const all = window.__mulboProblems || [];
  const fresh = all.slice(window.__mulboTold || 0);
  window.__mulboTold = all.length;
  return fresh.filter((problem) => !problem.startsWith('console.error: '));
})()`;

// The body of a WebDriver script that calls `fn` (a function or its source)
// with the script's arguments and hands back what it returns or resolves
// to, and the errors the document has not told yet.
const asyncCall = (fn) => `
  const done = arguments[arguments.length - 1];
  const args = Array.prototype.slice.call(arguments, 0, -1);
  const untold = () => ${UNTOLD};
  Promise.resolve().then(() => (${String(fn)})(...args)).then(
    (value) => done({ value: value === undefined ? null : value, untold: untold() }),
    (error) => done({ error: String(error && error.stack ? \`\${error}\\n\${error.stack}\` : error), untold: untold() }));`;

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  async #keys(actions) {
    await this.page.send('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  type(text) {
    return this.#keys([...text].flatMap((key) => [{ type: 'keyDown', value: keyCode(key) },
                                                  { type: 'keyUp', value: keyCode(key) }]));
  }

  press(key) {
    return this.#keys([{ type: 'keyDown', value: keyCode(key) }, { type: 'keyUp', value: keyCode(key) }]);
  }

  down(key) { return this.#keys([{ type: 'keyDown', value: keyCode(key) }]); }

  up(key) { return this.#keys([{ type: 'keyUp', value: keyCode(key) }]); }

  // Text as an input method hands it over, without keys.
  sendCharacter(text) {
    return this.page.evaluate((characters) => document.execCommand('insertText', false, characters), text);
  }
}

// The pointer, moved to a point of the viewport.
class Mouse {
  constructor(page) {
    this.page = page;
  }

  async move(x, y) {
    await this.page.send('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
                  actions: [{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) }] }],
    });
  }
}

// Whether `source` is one expression (checked here, not in the page, whose
// policy may forbid making code from text).
function isExpression(source) {
  try {
    new Function(`return (${source}\n);`);
    return true;
  } catch {
    return false;
  }
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// What a script handed back; an element in it is the driver's reference.
class Handle {
  constructor(page, value) {
    this.page = page;
    this.value = value;
  }

  async jsonValue() { return this.value; }

  asElement() {
    return this.value && typeof this.value === 'object' && ELEMENT in this.value
      ? new ElementHandle(this.page, this.value) : null;
  }

  async dispose() {}
}

class ElementHandle extends Handle {
  get id() { return this.value[ELEMENT]; }

  async $(selector) {
    try {
      return new ElementHandle(this.page, await this.page.send('POST', `/element/${this.id}/element`,
                                                               { using: 'css selector', value: selector }));
    } catch (error) {
      if (error.code === 'no such element') return null;
      throw error;
    }
  }

  click() { return this.page.clickElement(this.value, 'an element'); }

  evaluate(fn, ...args) { return this.page.evaluate(fn, this.value, ...args); }

  $eval(selector, fn, ...args) {
    return this.page.evaluate(`(element, selector, ...args) => {
      const found = element.querySelector(selector);
      if (!found) throw new Error('no element ' + selector);
      return (${String(fn)})(found, ...args);
    }`, this.value, selector, ...args);
  }
}

class Page {
  constructor(browser, handle) {
    this.browser = browser;
    this.session = browser.session;
    this.handle = handle;
    this.preloads = [];
    this.keyboard = new Keyboard(this);
    this.mouse = new Mouse(this);
    this.errorListeners = [];
    this.earlierProblems = [];
    this.consoleFrom = browser.consoleLines.length;
  }

  // A command to this page's window. The tests drive pages side by side
  // (tabs): one command at a time goes to the driver, each after a switch
  // to its own window where another was used last.
  send(method, path, body) {
    return this.browser.exclusive(async () => {
      if (this.browser.current !== this.handle) {
        await this.session.send('POST', '/window', { handle: this.handle });
        this.browser.current = this.handle;
      }
      const preload = this.preloads.join('\n');
      if (this.browser.preload !== preload) {
        writeFileSync(join(this.browser.folder, 'preload.js'), preload);
        this.browser.preload = preload;
      }
      return this.session.send(method, path, body);
    });
  }

  // An error the page did not catch (or a rejection it did not handle) is
  // told to 'pageerror' listeners as the next command to the page returns,
  // not as it happens. Requests and the console are not heard over
  // WebDriver: what went wrong is read with problems().
  on(event, listener) {
    if (event !== 'pageerror') throw new Error(`WebKit's pages here hear no '${event}' events: use page.problems()`);
    this.errorListeners.push(listener);
    return this;
  }

  #tell(untold) {
    for (const problem of untold ?? []) {
      for (const listener of this.errorListeners) listener(new Error(problem));
    }
  }

  evaluateOnNewDocument(fn, ...args) {
    this.preloads.push(typeof fn === 'function' ? `(${fn})(...${JSON.stringify(args)});` : String(fn));
    return Promise.resolve();
  }

  async #keepProblems() {
    try {
      this.earlierProblems.push(...await this.#documentProblems());
      this.#tell(await this.send('POST', '/execute/sync', { script: `return ${UNTOLD}`, args: [] }));
    } catch {
      // no document yet
    }
  }

  async #documentProblems() {
    return await this.send('POST', '/execute/sync', { script: 'return window.__mulboProblems || []', args: [] });
  }

  // WebKitGTK leaves a database stuck for every later read-write
  // transaction when a page is closed or left while one of its reads is
  // still running; so a page is closed or left only once it has no
  // transaction open (waited for a few seconds at most).
  async settle() {
    const until = Date.now() + 5000;
    for (;;) {
      let open = 0;
      try {
        open = await this.send('POST', '/execute/sync', {
          script: 'return window.mulboTest ? window.mulboTest.openTransactions : 0', args: [],
        });
      } catch {
        return; // no document
      }
      if (!open || Date.now() > until) return;
      await sleep(20);
    }
  }

  // The driver may answer a navigation while the document is still
  // interactive, before its module scripts have run: the page is waited for
  // until it has loaded, as puppeteer's goto waits for its load event.
  async #loaded() {
    await this.waitForFunction(() => document.readyState === 'complete', { timeout: 60000, polling: 20 });
  }

  async goto(url) {
    await this.settle();
    await this.#keepProblems();
    await this.send('POST', '/url', { url });
    await this.#loaded();
  }

  async reload() {
    await this.settle();
    await this.#keepProblems();
    await this.send('POST', '/refresh', {});
    await this.#loaded();
  }

  async goBack() {
    await this.settle();
    await this.send('POST', '/back', {});
  }

  async goForward() {
    await this.settle();
    await this.send('POST', '/forward', {});
  }

  async url() {
    return this.send('GET', '/url');
  }

  // `fn` a function, or the source of one ("(a) => ..."), or an
  // expression, or a script (whose value is undefined).
  evaluate(fn, ...args) {
    const source = String(fn);
    const isFunction = typeof fn === 'function' || /^\s*(async\s*)?\([^)]*\)\s*=>/.test(source);
    if (isFunction || isExpression(source)) return this.#run(isFunction ? source : `() => (${source})`, args);
    return this.#run(`() => { (function () {\n${source}\n}).call(window); }`, args);
  }

  // A script, such as a library, run in the page (`{ path }` or `{ content }`).
  async addScriptTag({ path, content }) {
    await this.evaluate(content ?? readFileSync(path, 'utf8'));
  }

  async evaluateHandle(fn, ...args) {
    return new Handle(this, await this.evaluate(fn, ...args));
  }

  async #run(source, args) {
    const outcome = await this.send('POST', '/execute/async', { script: asyncCall(source), args });
    this.#tell(outcome?.untold);
    if (outcome?.error !== undefined) throw new Error(`in the page: ${outcome.error}`);
    return outcome?.value;
  }

  $eval(selector, fn, ...args) {
    return this.#run(`(selector, ...args) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element ' + selector);
      return (${String(fn)})(element, ...args);
    }`, [selector, ...args]);
  }

  $$eval(selector, fn, ...args) {
    return this.#run(`(selector, ...args) => (${String(fn)})([...document.querySelectorAll(selector)], ...args)`,
                     [selector, ...args]);
  }

  // Polls in the page, where a poll costs no round trip; a navigation on the
  // way ends the script, and the poll starts again in the new document.
  async waitForFunction(fn, options = {}, ...args) {
    const timeout = options.timeout ?? 30000;
    const interval = typeof options.polling === 'number' ? options.polling : 16;
    const ends = Date.now() + timeout;
    // The page's clock may be a test's: the page counts from its own start.
    const poll = `async (interval, left, ...args) => {
      const test = ${typeof fn === 'function' ? String(fn) : `() => (${fn})`};
      const ends = performance.now() + left;
      for (;;) {
        const value = await test(...args);
        if (value) return { value };
        if (performance.now() >= ends) return { timedOut: true };
        await new Promise((resolve) => setTimeout(resolve, interval));
      }
    }`;
    for (;;) {
      let outcome;
      try {
        // A slice at a time, so that other pages' commands come between.
        outcome = await this.#run(poll, [interval, Math.max(0, Math.min(SLICE_MS, ends - Date.now())), ...args]);
      } catch (error) {
        // A browser that is gone will not come back.
        if (error.sessionLost || Date.now() >= ends) throw error;
        await sleep(interval);
        continue;
      }
      if (outcome.timedOut) {
        if (Date.now() < ends) continue;
        throw new Error(`waitForFunction timed out after ${timeout} ms`);
      }
      return new Handle(this, outcome.value);
    }
  }

  waitForSelector(selector, options = {}) {
    return this.waitForFunction((wanted, visible) => {
      const element = document.querySelector(wanted);
      if (!element) return false;
      return !visible || element.getClientRects().length > 0;
    }, options, selector, options.visible === true);
  }

  async #element(selector) {
    const found = await this.send('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }

  async click(selector) {
    await this.clickElement({ [ELEMENT]: await this.#element(selector) }, selector);
  }

  // A click the driver refuses says on what, and where the element and the
  // page were scrolled to then.
  async clickElement(element, what) {
    // An element not wholly in sight is brought to the middle first, as
    // puppeteer does: WebKitWebDriver scrolls it to the top of the window,
    // under the drill's sticky question field, and then refuses the click
    // (a pupil's focus, by key or Tab, leaves it in sight in every engine).
    await this.evaluate((target) => {
      const box = target.getBoundingClientRect();
      if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
        target.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
      }
    }, element);
    try {
      await this.send('POST', `/element/${element[ELEMENT]}/click`, {});
    } catch (error) {
      if (!(error instanceof WebDriverError) || error.code === 'invalid session id') throw error;
      const seen = await this.evaluate((target) => {
        const box = target.getBoundingClientRect();
        return { box: { left: box.left, top: box.top, width: box.width, height: box.height }, scrollX, scrollY,
                 innerWidth, innerHeight };
      }, element).catch((reason) => ({ unreadable: String(reason) }));
      error.message = `click on ${what}: ${error.message} (the page then: ${JSON.stringify(seen)})`;
      throw error;
    }
  }

  // The options of the <select> whose values are given chosen, the rest
  // not, with the events a choice sends; the values chosen.
  select(selector, ...values) {
    return this.$eval(selector, (element, wanted) => {
      for (const option of element.options) option.selected = wanted.includes(option.value);
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
      return [...element.selectedOptions].map((option) => option.value);
    }, values);
  }

  // The next file picker the page opens, as { accept(paths) }: the picker is
  // kept from opening, and the files are handed to its input as the driver
  // hands a user's files to it.
  async waitForFileChooser() {
    await this.evaluate(() => {
      const click = HTMLInputElement.prototype.click;
      HTMLInputElement.prototype.click = function picked() {
        if (this.type !== 'file') return click.call(this);
        HTMLInputElement.prototype.click = click;
        window.__mulboChooser = this;
        return undefined;
      };
    });
    const input = (await this.waitForFunction(() => window.__mulboChooser, { polling: 20 })).asElement();
    await this.evaluate(() => { delete window.__mulboChooser; });
    return { accept: (paths) => this.send('POST', `/element/${input.id}/value`, { text: paths.join('\n') }) };
  }

  // No touch here: a tap is a click.
  tap(selector) { return this.click(selector); }

  focus(selector) {
    return this.evaluate((wanted) => document.querySelector(wanted).focus(), selector);
  }

  async type(selector, text) {
    await this.focus(selector);
    await this.keyboard.type(text);
  }

  async setViewport({ width, height }) {
    await this.send('POST', '/window/rect', { width, height });
    await this.waitForFunction((w, h) => innerWidth === w && innerHeight === h, { timeout: 5000 }, width, height);
  }

  async screenshot({ path } = {}) {
    const picture = Buffer.from(await this.send('GET', '/screenshot'), 'base64');
    if (path) writeFileSync(path, picture);
    return picture;
  }

  // The page printed by the shell, as a PDF (A4 upright: WebKit keeps to
  // no @page size).
  async pdf() {
    const number = ++this.browser.prints;
    const done = join(this.browser.folder, `print-${number}.done`);
    await this.evaluate((n) => window.webkit.messageHandlers.mulboPrint.postMessage(n), number);
    for (let waited = 0; !existsSync(done); waited += 50) {
      if (waited > 30000) throw new Error('the shell printed nothing');
      await sleep(50);
    }
    const failure = readFileSync(done, 'utf8');
    if (failure) throw new Error(`the shell could not print: ${failure}`);
    return readFileSync(join(this.browser.folder, `print-${number}.pdf`));
  }

  // What went wrong in the page since it opened: errors not caught,
  // rejections not handled, console errors (what the shell writes of the
  // console and what the page's own listeners heard).
  async problems() {
    let current = [];
    try {
      current = await this.#documentProblems();
    } catch {
      // no document
    }
    const heard = [...this.earlierProblems, ...current];
    // What the engine itself wrote to the console as an error (a file not
    // loaded, a policy broken), from the shell's output since the page
    // opened; what the page heard already is not said twice.
    const logged = this.browser.consoleLines.slice(this.consoleFrom)
      .map((line) => line.match(/CONSOLE (?:\w+ )?ERROR (.*)$/)?.[1])
      .filter((message) => message !== undefined && !heard.some((problem) => problem.includes(message)))
      .map((message) => `console: ${message}`);
    return [...heard, ...logged];
  }

  async close() {
    await this.settle();
    // The session lasts while a window does: the last one is closed once a
    // blank one is open beside it, kept for the next page. Sent away to
    // about:blank instead, a page whose read-only IndexedDB transaction was
    // running left every later read-write one of the site waiting for ever
    // (a hand-in after that page was never shown).
    if (this.browser.pages.length === 1) {
      const { handle } = await this.send('POST', '/window/new', { type: 'window' });
      this.browser.spare = handle;
    }
    await this.send('DELETE', '/window');
    this.browser.current = null;
    this.browser.pages = this.browser.pages.filter((page) => page !== this);
  }
}

export class WebKitBrowser {
  // `env`: what the browser gets in its environment besides the test's own.
  static async launch({ env } = {}) {
    const browser = new WebKitBrowser();
    try {
      await browser.#start(env);
    } catch (error) {
      await browser.close();
      throw error;
    }
    return browser;
  }

  async #start(env) {
    this.env = env;
    this.queue = Promise.resolve();
    this.folder = mkdtempSync(join(tmpdir(), 'mulbo-webkit-'));
    this.prints = 0;
    this.pages = [];
    this.contexts = [];
    this.consoleLines = [];
    this.preload = null;
    this.x = await startXServer();
    const port = await freePort();
    this.driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...env, DISPLAY: this.x.display, MULBO_SHELL_DIR: this.folder },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    for (const stream of [this.driver.stdout, this.driver.stderr]) {
      createInterface({ input: stream }).on('line', (line) => this.consoleLines.push(line));
    }
    this.session = new Session(`http://127.0.0.1:${port}`, () => this.#lost());
    // The driver listens a moment after it starts.
    for (let tries = 0; ; tries++) {
      try {
        await this.session.send('GET', '/status');
        break;
      } catch (error) {
        if (tries > 100 || this.driver.exitCode !== null) throw new Error(`WebKitWebDriver did not start: ${error}`);
        await sleep(50);
      }
    }
    const created = await this.session.send('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: SHELL_NAME,
          'webkitgtk:browserOptions': { binary: SHELL, args: ['--automation'] },
        },
      },
    });
    this.session.id = created.sessionId;
    await this.session.send('POST', '/timeouts', { script: 600000, pageLoad: 60000 });
    this.spare = await this.session.send('GET', '/window');
    this.current = this.spare;
  }

  // What the driver, the shell and the X server said, for an error that
  // ends the session.
  #lost() {
    let shell = 'not started';
    try {
      const pid = Number(readFileSync(join(this.folder, 'shell.pid'), 'utf8'));
      try {
        process.kill(pid, 0);
        shell = `running (${pid})`;
      } catch {
        shell = `gone (${pid})`;
      }
    } catch {
      // it never said its process id
    }
    const x = state(this.x?.child);
    return `the shell ${shell}, WebKitWebDriver ${state(this.driver)}, Xvfb ${x}` +
      `${x === 'running' ? '' : `, saying: ${this.x?.said()}`}; the driver's and the shell's last lines:\n` +
      this.consoleLines.slice(-40).join('\n');
  }

  // Runs `command` once the commands before it are done.
  exclusive(command) {
    const done = this.queue.then(command);
    this.queue = done.catch(() => {});
    return done;
  }

  async newPage() {
    const handle = await this.exclusive(async () => {
      if (this.spare) {
        const spare = this.spare;
        this.spare = null;
        return spare;
      }
      // A new window is asked of a window still open.
      if (this.current === null) {
        await this.session.send('POST', '/window', { handle: this.pages[0].handle });
        this.current = this.pages[0].handle;
      }
      return (await this.session.send('POST', '/window/new', { type: 'window' })).handle;
    });
    const page = new Page(this, handle);
    this.pages.push(page);
    await page.setViewport({ width: 800, height: 600 });
    return page;
  }

  // A browser of its own, with nothing stored: another shell, closed with
  // this one at the latest (a test that fails does not reach its own close).
  async createBrowserContext() {
    const other = await WebKitBrowser.launch({ env: this.env });
    this.contexts.push(other);
    const close = async () => {
      this.contexts = this.contexts.filter((context) => context !== other);
      await other.close();
    };
    return { newPage: () => other.newPage(), close, pages: async () => other.pages };
  }

  async close() {
    for (const context of this.contexts ?? []) await context.close();
    this.contexts = [];
    for (const page of this.pages ?? []) await page.settle().catch(() => {});
    if (this.session?.id) {
      await this.session.send('DELETE', '').catch(() => {});
      this.session.id = null;
    }
    for (const child of [this.driver, this.x?.child]) {
      if (!child) continue;
      if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, 'SIGTERM');
      await stopped(child);
    }
    if (this.folder) rmSync(this.folder, { recursive: true, force: true });
  }
}
