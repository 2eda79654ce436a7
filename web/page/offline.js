// Offline: the service worker keeps every file of the site after one visit.
// A new version waits until it is asked for: the page says so, and "ladda
// om" loads it.

const $ = (id) => document.getElementById(id);

function offerNewVersion(registration) {
  if (!$('update')) return;
  $('update').hidden = false;
  $('reload').onclick = () => {
    if (!registration.waiting) {
      location.reload();
      return;
    }
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
    registration.waiting.postMessage('new-version');
  };
}

export function keepSiteOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.addEventListener('message', (event) => {
    if (event.data === 'other-pages-open' && $('update-more')) $('update-more').hidden = false;
  });
  navigator.serviceWorker.register('sw.js').then((registration) => {
    // A version is new when one is active already: the first one is not.
    const watch = (worker) => {
      if (!worker) return;
      const older = registration.active;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && older) offerNewVersion(registration);
      });
    };
    if (registration.waiting && registration.active) offerNewVersion(registration);
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }).catch(() => {
    // Without it the page still works while the network does.
  });
}
