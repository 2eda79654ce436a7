// What the tests and the benchmark read, and nothing more: the screen's
// lines, how the program ended, what it printed, the progress shown,
// whether the drill's code and the rest of the page are here, and when the last drill's first
// question showed, the last key came and the last output was on screen (ms
// since navigation began), and how many IndexedDB transactions are open
// (a test waits for none before it closes the page: WebKit leaves the
// database stuck for every later writer when a page goes mid-read).
export const exposed = {
  status: null,
  printed: null,
  progress: null,
  lines: () => [],
  cursor: () => ({ row: 0, column: 0, text: '' }),
  drillLoaded: false,
  pageSetUp: false,
  partsSetUp: false, // each part of the page has shown what it read at the start
  firstQuestionAt: null,
  lastKeyAt: null,
  lastShownAt: null,
  openTransactions: 0,
};
window.mulboTest = exposed;

document.addEventListener('keydown', () => { exposed.lastKeyAt = performance.now(); }, true);

// `transaction`, counted in `openTransactions` until it completes or aborts.
export function counted(transaction) {
  exposed.openTransactions += 1;
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    exposed.openTransactions -= 1;
  };
  transaction.addEventListener('complete', end);
  transaction.addEventListener('abort', end);
  return transaction;
}
