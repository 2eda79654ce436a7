// What the tests of kept things share: reading the pages' database as the
// page left it, and the teacher's step on the class page.

// Every record of one store of the database "mulbo" ([] where the page
// has not made it yet; the test never makes it).
export const keptRecords = (page, store) => page.evaluate((name) => new Promise((resolve, reject) => {
  const request = indexedDB.open('mulbo', 1);
  request.onupgradeneeded = () => request.transaction.abort();
  request.onerror = () => resolve([]);
  request.onsuccess = () => {
    const database = request.result;
    const all = database.transaction(name).objectStore(name).getAll();
    all.onsuccess = () => {
      database.close();
      resolve(all.result);
    };
    all.onerror = () => reject(all.error);
  };
}), store);

// A link opened on the class page shows whose result it is: the teacher
// adds it once the button can be used.
export async function confirmOffered(page, name) {
  await page.waitForFunction((shown) => !document.getElementById('incoming').hidden &&
    document.getElementById('incoming-what').textContent.includes(shown) &&
    !document.getElementById('incoming-add').disabled, { timeout: 10000 }, name);
  await page.click('#incoming-add');
  await page.waitForFunction((shown) => document.getElementById('class-notice').textContent.includes(shown),
    { timeout: 10000 }, name);
}

// Empties one store of the database "mulbo", as the page would leave it
// after clearing; the page opened it first.
export const clearKept = (page, store) => page.evaluate((name) => new Promise((resolve, reject) => {
  const request = indexedDB.open('mulbo', 1);
  request.onsuccess = () => {
    const database = request.result;
    const transaction = database.transaction(name, 'readwrite');
    transaction.objectStore(name).clear();
    transaction.oncomplete = () => {
      database.close();
      resolve();
    };
    transaction.onabort = () => reject(transaction.error);
  };
  request.onerror = () => reject(request.error);
}), store);

// A class made on the class page, as the teacher makes it: "Ny klass", the
// name, Enter. It is then the open one.
export async function makeClass(page, name) {
  await page.click('#class-new');
  await page.$eval('#class-name', (element, text) => { element.value = text; }, name);
  await page.focus('#class-name');
  await page.keyboard.press('Enter');
  await page.waitForFunction((wanted) => document.getElementById('sheet-title').textContent === wanted &&
    document.getElementById('class-naming').hidden, { timeout: 10000 }, name);
}

// The class of that name opened, as the teacher picks it, and drawn.
export async function pickClass(page, name) {
  const id = await page.$$eval('#class-open option', (options, wanted) =>
    options.find((option) => option.textContent === wanted)?.value, name);
  if (id === undefined) throw new Error(`no class named ${name}`);
  await page.select('#class-open', id);
  await page.waitForFunction((wanted) => document.getElementById('sheet-title').textContent === wanted, { timeout: 10000 }, name);
}

// The classes the teacher can pick from, as the list shows them.
export const classNames = (page) => page.$$eval('#class-open option', (options) => options.map((option) => option.textContent));

// The results kept in classes other than the first: in "undan", with their class's id.
export const otherClassRecords = async (page) =>
  (await keptRecords(page, 'undan')).filter((record) => typeof record?.klass === 'string' && !('from' in record));
