// "Radera allt": everything this site keeps in this browser, on this
// device, deleted: what localStorage holds under the site's names (the
// progress, the name, the class of earlier versions), its IndexedDB
// databases (the stored lists; the progress, names and class), its caches and its service worker (the site kept for offline).
// Another site on the same address keeps what is its own.

const SCOPE = new URL('./', location.href).href;
const OWN_KEY = /^mulbo[.:-]/;
const OWN_DATABASE = (name) => name === '/lists' || /^mulbo/.test(name);
const OWN_CACHE = (name) => name.startsWith(`mulbo ${SCOPE} `) || /^mulbo-[0-9a-f]{16}$/.test(name);
const DATABASES = ['/lists', 'mulbo'];

function deleteDatabase(name) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.deleteDatabase(name);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
    // Held open by another tab: it is deleted once that tab lets go.
    request.onblocked = () => {};
  });
}

async function databaseNames() {
  const names = new Set(DATABASES);
  if (typeof indexedDB.databases === 'function') {
    try {
      for (const { name } of await indexedDB.databases()) if (OWN_DATABASE(name)) names.add(name);
    } catch {
      // the list of databases is not told here: the known ones are deleted
    }
  }
  return [...names];
}

// Deletes it all; returns what could not be deleted, in words ([] when all went).
export async function forgetEverything() {
  const failed = [];
  for (const storage of [localStorage, sessionStorage]) {
    try {
      for (const key of Object.keys(storage)) if (OWN_KEY.test(key)) storage.removeItem(key);
    } catch {
      failed.push('det som sparas i webbläsarens minne');
    }
  }
  if ('indexedDB' in window) {
    try {
      await Promise.all((await databaseNames()).map(deleteDatabase));
    } catch {
      failed.push('de sparade listorna');
    }
  }
  if ('caches' in window) {
    try {
      await Promise.all((await caches.keys()).filter(OWN_CACHE).map((name) => caches.delete(name)));
    } catch {
      failed.push('sidan som sparats för att fungera utan nät');
    }
  }
  if ('serviceWorker' in navigator) {
    try {
      const registrations = await navigator.serviceWorker.getRegistrations();
      await Promise.all(registrations.filter((one) => one.scope === SCOPE).map((one) => one.unregister()));
    } catch {
      failed.push('sidan som sparats för att fungera utan nät');
    }
  }
  return [...new Set(failed)];
}

export function setUpForgetting() {
  const button = document.getElementById('forget-everything');
  const said = document.getElementById('forget-said');
  button.addEventListener('click', async () => {
    if (!window.confirm('Vill du radera allt som Mulbo har sparat i den här webbläsaren? Det går inte att ångra.')) return;
    button.disabled = true;
    said.textContent = 'Raderar …';
    const failed = await forgetEverything();
    said.textContent = failed.length === 0
      ? 'Klart. Allt som Mulbo hade sparat i den här webbläsaren är raderat.'
      : `Det mesta är raderat, men inte ${failed.join(' eller ')}. Stäng andra flikar med Mulbo och försök igen.`;
    button.disabled = false;
  });
}

setUpForgetting();
