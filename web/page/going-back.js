// The browser's Back during or after a drill returns to the chooser: each
// drill has its own entry in the history, with the chooser's before it.

const isDrillEntry = () => history.state?.mulboDrill === true;

// `search` is the address's command line, such as "?-a+-m".
export function enterDrillEntry(search) {
  const address = `${location.pathname}${search}`;
  if (isDrillEntry()) {
    history.replaceState({ mulboDrill: true }, '', address);
    return;
  }
  // A drill opened from a link has no chooser before it yet.
  if (location.search !== '') history.replaceState(null, '', location.pathname);
  history.pushState({ mulboDrill: true }, '', address);
}

// From a drill back to the chooser, as Back goes.
export function leaveDrillEntry() {
  if (isDrillEntry()) history.back();
}

// `toChooser()` when Back leaves a drill, `toDrill()` when Forward returns.
export function onHistoryMove({ toChooser, toDrill }) {
  window.addEventListener('popstate', () => (isDrillEntry() ? toDrill() : toChooser()));
}
