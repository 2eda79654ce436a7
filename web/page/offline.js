// Offline: the service worker keeps every file of the site after one visit.

export function keepSiteOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Without it the page still works while the network does.
  });
}
