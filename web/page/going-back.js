// The browser's Back during or after a drill returns to the chooser: each
// drill has its own entry in the history, with the chooser's before it.

const isDrillEntry = () => history.state?.mulboDrill === true;

// "Välj annat" goes back in the history, which the browser does a moment
// later: until its popstate comes the drill's entry is still the current
// one, and a drill started meanwhile gets its entry once it has come.
let goingBack = false;
let enterWhenBack = null;

// `search` is the address's command line, such as "?-a+-m".
export function enterDrillEntry(search) {
  const address = `${location.pathname}${search}`;
  if (goingBack) {
    enterWhenBack = address;
    return;
  }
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
  if (!isDrillEntry()) return;
  goingBack = true;
  history.back();
}

// `toChooser()` when Back leaves a drill, `toDrill()` when Forward returns.
export function onHistoryMove({ toChooser, toDrill }) {
  window.addEventListener('popstate', () => {
    if (goingBack) {
      // The chooser is shown already, or the drill started since.
      goingBack = false;
      const address = enterWhenBack;
      enterWhenBack = null;
      if (address !== null) history.pushState({ mulboDrill: true }, '', address);
      return;
    }
    if (isDrillEntry()) toDrill();
    else toChooser();
  });
  // A back that left the page altogether (to an entry of the page before
  // a reload) brings no popstate to this one.
  window.addEventListener('pagehide', () => {
    goingBack = false;
    enterWhenBack = null;
  });
}
