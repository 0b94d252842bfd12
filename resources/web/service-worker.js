'use strict';
// Keeps Kreisbahnen's own files, so that the program starts again without the network once it
// has been loaded: a flaky school network must not stop a lesson. One cache per build, named by
// its version and contents; a new build's worker removes the caches of older builds of this
// program, and only those, since other programs may share the server's address.
const cachePrefix = 'kreisbahnen-';
const cacheName = cachePrefix + '@VERSION@';
// The files beside this worker, as the build put them together.
const programFiles = @FILES@;

const scope = new URL('./', self.location.href);
const ownUrls = new Set(['./', ...programFiles].map((file) => new URL(file, scope).href));

self.addEventListener('install', (event) => {
    // Fetched afresh, past the browser's own cache, so that the cache holds this build's files.
    event.waitUntil(caches.open(cacheName)
        .then((cache) => cache.addAll([...ownUrls].map((url) => new Request(url, { cache: 'reload' }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names
            .filter((name) => name.startsWith(cachePrefix) && name !== cacheName)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET')
        return;
    const url = new URL(request.url);
    url.search = '';
    url.hash = '';
    // Everything else the page might ask for goes to the network as if no worker were there.
    if (!ownUrls.has(url.href))
        return;
    event.respondWith(caches.open(cacheName)
        .then((cache) => cache.match(url.href))
        .then((cached) => cached || fetch(request)));
});
