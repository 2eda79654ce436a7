// Bundles the page's modules as index.html fetches them: main.js holding
// what a drill needs, so that a link's drill waits for one file rather than
// a dozen, and the rest of the page in chunks (SITE/chunks) that main.js
// imports when it wants them. The program's loader and the emulator stay
// files of their own; the QR encoder goes into the chunk that draws codes.
//
//     node bundle.mjs PAGE_FOLDER SITE QRCODE_MODULE
import { rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build } from 'esbuild';

const [page, site, qrcode] = process.argv.slice(2).map((path) => resolve(path));

// Chunks are named by their contents: the old ones go first.
rmSync(join(site, 'chunks'), { recursive: true, force: true });
await build({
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
  }],
});
