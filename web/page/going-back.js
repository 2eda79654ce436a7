// The browser's Back during or after a drill returns to the chooser: each
// drill has its own entry in the history, with the chooser's before it.

const isDrillEntry = () => history.state?.mulboDrill === true;

// "Välj annat" goes back in the history, which the browser does a moment
// later: until its popstate comes the drill's entry is still the current
// one, and a drill started meanwhile gets its entry once it has come.
let goingBack = false;
let enterWhenBack = null;

// WebKit's Back (Safari's too) passes over the entries that a page made
// before the pupil first pressed a key or touched it: a drill opened from a
// link makes its entries at that moment, not as it loads.
let activated = navigator.userActivation?.hasBeenActive ?? false;
let linkDrill = null; // the address of a link's drill still without entries
const ACTIVATING = ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'];

function onActivation() {
  // Where the browser tells, only what it counts as activation (not Escape).
  if (navigator.userActivation && !navigator.userActivation.isActive) return;
  activated = true;
  for (const kind of ACTIVATING) window.removeEventListener(kind, onActivation, { capture: true });
  if (linkDrill === null) return;
  const address = linkDrill;
  linkDrill = null;
  // A drill opened from a link has no chooser before it yet.
  history.replaceState(null, '', location.pathname);
  history.pushState({ mulboDrill: true }, '', address);
}
if (!activated) {
  for (const kind of ACTIVATING) window.addEventListener(kind, onActivation, { capture: true, passive: true });
}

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
  if (location.search !== '' && !activated) {
    linkDrill = address;
    return;
  }
  linkDrill = null;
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
