// Measures two builds of the page in turns, so that both see the same load
// on the machine: "Starta" to the first question and a link (?-a+-m) to its
// first question, from navigation; medians of 21 each.
//
//     node bench/beside.mjs OLD-SITE NEW-SITE
import { resolve } from 'node:path';

const sites = process.argv.slice(2, 4).map((path) => resolve(path));
if (sites.length !== 2) throw new Error('usage: node bench/beside.mjs OLD-SITE NEW-SITE');
const { launchBrowser, startServer } = await import('../web/test/browser.mjs');
const { fromLink, fromStart } = await import('./first-question.mjs');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const servers = await Promise.all(sites.map((root) => startServer(root)));
const browser = await launchBrowser();
try {
  const figures = sites.map(() => ({ start: [], link: [] }));
  for (let run = 0; run < 21; run++) {
    for (const [index, server] of servers.entries()) {
      figures[index].start.push(await fromStart(browser, server.origin));
      figures[index].link.push(await fromLink(browser, server.origin));
    }
  }
  for (const [index, path] of sites.entries()) {
    console.log(`${path}: "Starta" ${median(figures[index].start).toFixed(0)} ms, a link ${median(figures[index].link).toFixed(0)} ms`);
  }
} finally {
  await browser.close();
  await Promise.all(servers.map((server) => server.stop()));
}
