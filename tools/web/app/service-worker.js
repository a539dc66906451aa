// The game's offline copy. Every file of one version of the game is kept in a cache named
// after that version, so a page always runs with files that belong together:
// - installing fetches the whole version; a new version waits until no page of the old one
//   is open (the next start), so a game under way never has its files swapped;
// - the page itself is found whatever its query (?script=, ?level=, ...);
// - other files of the site (the scripts a test page names) come from the network when it is
//   there and are kept for an offline start; without a network, the kept copy is used;
// - once active, the caches of earlier versions are deleted.
// Cached answers are the server's own (gzip undone by the browser), so the page and the
// game's loader see the same files as online.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'kerbside-' + VERSION;
const PAGE = '@PAGE@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

// A version becomes active only when no page of an older one is open (or on the first visit,
// when there is none): then it takes the open pages at once, which already run these files.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('kerbside-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

function samePageFile(url) {
  const scope = new URL(self.registration.scope);
  return url.origin === scope.origin && url.pathname.startsWith(scope.pathname) &&
         FILES.includes(url.pathname.slice(scope.pathname.length));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scopePath = new URL(self.registration.scope).pathname;
  const isPage = url.pathname === scopePath || url.pathname === scopePath + PAGE;
  if (samePageFile(url) || (request.mode === 'navigate' && isPage)) {
    // The version's own files: from the cache, the page whatever its query.
    event.respondWith(caches.open(CACHE).then(async (cache) => {
      const target = isPage ? scopePath + PAGE : url.pathname;
      const kept = await cache.match(target, { ignoreSearch: true });
      return kept || fetch(request);
    }));
    return;
  }
  // Anything else of the site: the network first, the kept copy offline.
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(url.pathname + url.search, copy));
    }
    return response;
  }, async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(url.pathname + url.search);
    if (kept) return kept;
    throw new Error('offline and not kept: ' + url.pathname);
  }));
});
