// The site's worker: it keeps one whole build of the site for playing offline. tools/web/stamp.py writes it
// into the site with the build's name and its files (name, size and SHA-256; in the folder of this file).
//  - install: every file is asked of the host again (a copy in the browser's HTTP cache only when the host
//    says it is still the same), checked against its size and checksum and put in the cache named after
//    the build; one failure fails the install (the cache is dropped, the build in use stays, the next
//    visit tries again), so a host updated halfway never gives a cache of two builds;
//  - activate (the new build complete, no page playing the old one): the other builds' caches go;
//  - fetch: the site's files come from this build's cache (any query, such as ?seed=N, is the same file; a
//    visit to the folder is its index.html), anything else from the network as usual.
// Nothing here touches IndexedDB, where the child's progress is: an update keeps it.
"use strict";
const BUILD = "@BUILD@";
const FILES = "@FILES@";
const PREFIX = "stitchloft-";
const CACHE = PREFIX + BUILD;
const NAMES = new Set(FILES.map((f) => f[0]));

function address(name) {
  return new URL(name, self.registration.scope).href;
}

async function sha256(bytes) {
  const sum = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(sum, (b) => b.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map(async ([name, size, sum]) => {
        const response = await fetch(address(name), { cache: "no-cache" });
        if (!response.ok) throw new Error(name + ": HTTP " + response.status);
        const body = await response.arrayBuffer();
        if (body.byteLength !== size || (await sha256(body)) !== sum) {
          throw new Error(name + ": not this build's file (" + body.byteLength + " bytes)");
        }
        const headers = new Headers();
        for (const h of ["Content-Type", "Last-Modified"]) {
          if (response.headers.has(h)) headers.set(h, response.headers.get(h));
        }
        await cache.put(address(name), new Response(body, { headers: headers }));
      }));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A page starting while this build waits asks for it: granted when that page is the only one open (a page
// playing the old build keeps it to the end), and the asking page then loads again, all from this build.
self.addEventListener("message", (event) => {
  if (event.data !== "activate") return;
  const reply = (answer) => { if (event.ports[0]) event.ports[0].postMessage(answer); };
  event.waitUntil(self.clients.matchAll({ type: "window" }).then((pages) => {
    if (pages.length > 1) return reply("others-open");
    reply("activating");
    return self.skipWaiting();
  }));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!NAMES.has(name)) return;
  event.respondWith((async () => {
    const kept = await caches.match(address(name), { cacheName: CACHE });
    return kept || fetch(request);
  })());
});
