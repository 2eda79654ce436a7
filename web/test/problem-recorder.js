// Run at the start of every document the tests open: what goes wrong in it,
// in window.__mulboProblems. Where the driver hears uncaught errors and
// rejections itself (puppeteer), window.__mulboOnlyUnheard keeps to what it
// does not hear: error events without an error, such as "ResizeObserver
// loop completed with undelivered notifications".
(() => {
  if (window.__mulboProblems) return;
  const problems = window.__mulboProblems = [];
  const onlyUnheard = window.__mulboOnlyUnheard === true;
  const say = (value) => {
    if (value instanceof Error) return `${value.name}: ${value.message}`;
    try { return typeof value === 'string' ? value : JSON.stringify(value); } catch { return String(value); }
  };
  addEventListener('error', (event) => {
    if (event.target !== window) return;  // a file that failed to load
    const thrown = event.error !== undefined && event.error !== null;
    if (thrown && onlyUnheard) return;
    problems.push(thrown ? say(event.error) : String(event.message));
  });
  if (onlyUnheard) return;
  addEventListener('unhandledrejection', (event) => problems.push(`unhandled rejection: ${say(event.reason)}`));
  const error = console.error.bind(console);
  console.error = (...values) => { problems.push(`console.error: ${values.map(say).join(' ')}`); error(...values); };
})();
