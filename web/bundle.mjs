// Bundles the page's modules as index.html fetches them: main.js holding
// what a drill needs, so that a link's drill waits for one file rather than
// a dozen, and the rest of the page in chunks (SITE/chunks) that main.js
// imports when it wants them. The program's loader and the emulator stay
// files of their own; the QR encoder goes into the chunk that draws codes.
// The site's index.html is the page's, with a modulepreload line for each
// chunk that main.js imports, so that the browser fetches them beside it,
// and the chooser's rows made from the table catalogue (SITE/tables.js,
// written by the build from the program's).
//
//     node bundle.mjs PAGE_FOLDER SITE QRCODE_MODULE
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { build } from 'esbuild';

const [page, site, qrcode] = process.argv.slice(2).map((path) => resolve(path));

// Chunks are named by their contents: the old ones go first.
rmSync(join(site, 'chunks'), { recursive: true, force: true });
const { metafile } = await build({
  metafile: true,
  entryPoints: [join(page, 'main.js')],
  outdir: site,
  chunkNames: 'chunks/[name]-[hash]',
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'es2022',
  logLevel: 'warning',
  external: ['./program.js', './mulbo.js', './xterm/xterm.mjs'],
  plugins: [{
    name: 'the QR encoder from its package',
    setup(bundler) {
      bundler.onResolve({ filter: /^\.\/qrcode\/qrcode\.mjs$/ }, () => ({ path: qrcode }));
    },
  }, {
    name: 'the table catalogue as the build wrote it',
    setup(bundler) {
      bundler.onResolve({ filter: /^\.\/tables\.js$/ }, () => ({ path: join(site, 'tables.js') }));
    },
  }],
});

const main = Object.entries(metafile.outputs).find(([, output]) => output.entryPoint?.endsWith('main.js'));
const chunks = main[1].imports.filter((item) => item.kind === 'import-statement' && !item.external)
  .map((item) => item.path.slice(item.path.indexOf('chunks/')));
const { TABLES } = await import(pathToFileURL(join(site, 'tables.js')).href);
const escapeHtml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
const capitalized = (text) => text[0].toUpperCase() + text.slice(1);
const rowOf = ({ switch: word, name, example }) => {
  const id = escapeHtml(word);
  return [
    `          <div class="table" data-switch="${id}">`,
    `            <span class="name" id="name${id}">${escapeHtml(capitalized(name))} <span class="example">${escapeHtml(example)}</span></span>`,
    `            <button type="button" class="less" id="less${id}" aria-label="Ta bort ${escapeHtml(name)}" disabled>−</button>`,
    `            <span class="count" id="count${id}" aria-live="polite">0</span>`,
    `            <button type="button" class="more" id="more${id}" aria-label="Lägg till ${escapeHtml(name)}">+</button>`,
    '          </div>',
  ].join('\n') + '\n';
};
const rowsMarker = '          <!-- the rows of the tables: bundle.mjs writes one for each table of tables.js -->\n';
const template = readFileSync(join(page, 'index.html'), 'utf8');
if (!template.includes(rowsMarker)) throw new Error('index.html has no place for the rows of the tables');
const html = template.replace(rowsMarker, TABLES.map(rowOf).join(''));
const preloadMain = '  <link rel="modulepreload" href="main.js">\n';
if (!html.includes(preloadMain)) throw new Error('index.html has no modulepreload line for main.js');
writeFileSync(join(site, 'index.html'), html.replace(preloadMain,
  preloadMain + chunks.map((chunk) => `  <link rel="modulepreload" href="${chunk}">\n`).join('')));
