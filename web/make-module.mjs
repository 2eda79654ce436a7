// Makes a script of the UMD form (the QR decoder) into a module the pages
// can import: its exports become the module's default export.
//
//     node make-module.mjs SCRIPT MODULE
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

const [script, module] = process.argv.slice(2);
mkdirSync(dirname(module), { recursive: true });
writeFileSync(module, [
  '// Made from the pinned npm package by make-module.mjs; do not edit.',
  'const module = { exports: {} };',
  'const exports = module.exports;',
  readFileSync(script, 'utf8'),
  'export default module.exports;',
  '',
].join('\n'));
