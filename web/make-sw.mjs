// Writes the site's service worker: the list of its files, and a version
// made from their contents, so that every change of the site is a new cache.
//
//     node make-sw.mjs TEMPLATE SITE
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';

const [template, site] = process.argv.slice(2);

function filesIn(directory) {
  return readdirSync(directory).sort().flatMap((name) => {
    const path = join(directory, name);
    return statSync(path).isDirectory() ? filesIn(path) : [path];
  });
}

const files = filesIn(site).filter((path) => relative(site, path) !== 'sw.js');
const hash = createHash('sha256');
for (const path of files) hash.update(relative(site, path)).update(readFileSync(path));
const names = ['./', ...files.map((path) => `./${relative(site, path)}`)];
writeFileSync(
  join(site, 'sw.js'),
  readFileSync(template, 'utf8')
    .replace('@VERSION@', hash.digest('hex').slice(0, 16))
    .replace('@FILES@', JSON.stringify(names)),
);
