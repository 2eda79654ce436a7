// What the tests and the benchmark read, and nothing more: the screen's
// lines, how the program ended, what it printed, the progress shown,
// whether the drill's code and the rest of the page are here, and when the last drill's first
// question showed, the last key came and the last output was on screen (ms
// since navigation began).
export const exposed = {
  status: null,
  printed: null,
  progress: null,
  lines: () => [],
  cursor: () => ({ row: 0, column: 0, text: '' }),
  drillLoaded: false,
  pageSetUp: false,
  firstQuestionAt: null,
  lastKeyAt: null,
  lastShownAt: null,
};
window.mulboTest = exposed;

document.addEventListener('keydown', () => { exposed.lastKeyAt = performance.now(); }, true);
