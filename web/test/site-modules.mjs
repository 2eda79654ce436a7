// The page's modules as the site has them, for tests that need no browser:
// beside the table catalogue its build writes.
import { accessSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { site } from './browser.mjs';

// Why the site's modules cannot be loaded here, or null when they can.
export const missing = (() => {
  try {
    accessSync(join(site, 'tables.js'));
    return null;
  } catch {
    return `no site at ${site}: build it with emcmake cmake -S . -B build-web && cmake --build build-web`;
  }
})();

// The exports of the site's module NAME (none where the site is missing).
export const load = (name) => (missing ? {} : import(pathToFileURL(join(site, name)).href));
