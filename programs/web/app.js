// The page around the game, in the order a visit meets it:
//  1. what the browser must have (a web server, WebAssembly, WebGL); a plain message when it lacks one;
//  2. when the site's worker (sw.js, which keeps the whole build for offline play) holds a newer build and
//     this is the only page open, that build: the page loads again, all of it from the new build;
//  3. the game's files, fetched with the loading screen's bar following the bytes, each checked against the
//     size the build recorded (a host updated halfway never gives a page of two builds): first what the
//     splash, the title and the arrival need, then, once the game shows its first frame, the later scenes'
//     pictures in the background (Module.fetchLater, which the game's pre.js puts in place; a failed download
//     is tried again);
//  4. the game, and once it plays and the later pictures are in, the worker (registered, or looking for an
//     update: its own downloads then find every file in the HTTP cache); the game follows the
//     page: hidden, it goes to the background and its sound is suspended;
//     shown, both come back and the screen is kept awake again. Sound resumes at any tap or key while it is
//     suspended; a click with no mouse move before it presses where it lands.
// StitchApp holds what the page knows (for its tests): build, background, wakeLock, persisted.
var StitchApp = (function () {
  "use strict";
  var files = {};
  try {
    files = JSON.parse(document.getElementById("site-files").textContent) || {};
  } catch (e) {
    console.warn("stitchloft: the page's list of files is unreadable (" + e + ")");
  }
  var app = { build: files.build || "", background: false, wakeLock: null, persisted: null };
  var canvas = document.getElementById("canvas");

  // ---- 1. what the browser must have ----
  function missing() {
    if (location.protocol === "file:") return "file";
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") return "wasm";
    var probe = document.createElement("canvas");
    var gl = null;
    try {
      gl = probe.getContext("webgl") || probe.getContext("experimental-webgl");
    } catch (e) {
      gl = null;
    }
    if (!gl) return "webgl";
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();  // the game makes its own; browsers allow only a few at once
    return "";
  }

  // ---- 2. the worker, and a newer build it holds ----
  var workers = "serviceWorker" in navigator && window.isSecureContext ? navigator.serviceWorker : null;

  // Resolves true when the page is about to load again with the newer build.
  function newerBuild() {
    if (!workers) return Promise.resolve(false);
    return workers.getRegistration().then(function (reg) {
      var waiting = reg && reg.waiting;
      if (!waiting || !workers.controller) return false;
      return new Promise(function (resolve) {
        var done = false;
        function finish(value) {
          if (!done) { done = true; resolve(value); }
        }
        workers.addEventListener("controllerchange", function () {
          finish(true);
          location.reload();
        });
        var channel = new MessageChannel();
        channel.port1.onmessage = function (e) {
          if (e.data !== "activating") finish(false);  // other pages still play the old build
        };
        waiting.postMessage("activate", [channel.port2]);
        setTimeout(function () { finish(false); }, 4000);
      });
    }, function () {
      return false;
    });
  }

  // Once the game plays and the later pictures are in: the worker (new, or looking for an update). Its downloads come after the game's,
  // which leave the files in the HTTP cache; the host only confirms they are the same.
  function keepForOffline() {
    if (!workers) return;
    workers.register("sw.js").then(function (reg) {
      return reg.update();  // a new build on the host installs now, to be taken at the next start
    }).catch(function (e) {
      console.warn("stitchloft: no offline copy, or no news of a newer one (" + e + ")");
    });
  }

  // ---- 3. the game's files ----
  var sizes = files.sizes || {};
  var names = ["stitchloft.js", "stitchloft.wasm", "stitchloft.data"];
  var received = {};

  function expected(name) {
    return typeof sizes[name] === "number" ? sizes[name] : 0;
  }

  function showProgress() {
    var got = 0, total = 0;
    names.forEach(function (n) {
      got += received[n] || 0;
      total += expected(n);
    });
    StitchLoading.progress(got, total);
  }

  // The file's bytes, counted as they arrive (`counted(bytes so far)`; the first files' into the bar);
  // fails with the reason.
  function download(name, counted) {
    counted = counted || function (length) {
      received[name] = length;
      showProgress();
    };
    return fetch(name, { cache: "no-cache" }).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      var chunks = [], length = 0;
      function take(reader) {
        return reader.read().then(function (part) {
          if (part.done) return;
          chunks.push(part.value);
          length += part.value.length;
          counted(length);
          return take(reader);
        });
      }
      var whole = response.body && response.body.getReader
        ? take(response.body.getReader()).then(function () {
            var bytes = new Uint8Array(length), at = 0;
            chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          })
        : response.arrayBuffer();
      return whole.then(function (buffer) {
        var want = expected(name);
        if (want && buffer.byteLength !== want) {
          var e = new Error(name + ": " + buffer.byteLength + " bytes where this build has " + want);
          e.otherBuild = true;
          throw e;
        }
        counted(buffer.byteLength);
        return buffer;
      });
    });
  }

  // The later scenes' pictures: stitchloft-more.json says where each lies in stitchloft-more.data. Resolves
  // with the index and the data's bytes; `progress(received, total)` follows the data's bytes. A download
  // that fails (no network, a line cut) is tried again after 1 s, then twice as long each time, at most
  // 30 s; a file of another build is downloadFailed()'s.
  var later = null, laterIn = false, playing = false;
  function fetchLater(progress) {
    if (later) return later;
    var delay = 1000;
    var total = expected("stitchloft-more.data");
    function attempt() {
      var index = download("stitchloft-more.json", function () {}).then(function (buffer) {
        return JSON.parse(new TextDecoder().decode(buffer));
      });
      var bytes = index.then(function (ix) {
        total = total || ix.size;
        return download("stitchloft-more.data", function (length) { progress(length, total); });
      });
      return Promise.all([index, bytes]).then(function (got) {
        if (got[0].size !== got[1].byteLength) {
          var e = new Error("stitchloft-more.data: " + got[1].byteLength + " bytes where its index has " +
                            got[0].size);
          e.otherBuild = true;
          throw e;
        }
        return got;
      }).catch(function (e) {
        if (e && e.otherBuild) {
          downloadFailed(e);
          return new Promise(function () {});  // the page loads again or says so: nothing more comes
        }
        console.warn("stitchloft: the later scenes' pictures did not come (" + (e && e.message || e) +
                     "); trying again in " + delay / 1000 + " s");
        var wait = delay;
        delay = Math.min(delay * 2, 30000);
        return new Promise(function (resolve) { setTimeout(resolve, wait); }).then(attempt);
      });
    }
    later = attempt().then(function (got) {
      laterIn = true;
      if (playing) keepForOffline();
      return got;
    });
    return later;
  }

  // A file of another build means the host was updated while this page loaded: load the page again, once.
  function downloadFailed(e) {
    var key = "stitchloft-reloaded-for-build", again = false;
    try {  // where storage is off this throws, and there is no second try
      again = e && e.otherBuild && sessionStorage.getItem(key) !== app.build;
      if (again) sessionStorage.setItem(key, app.build);
    } catch (ignored) {
      again = false;
    }
    if (again) {
      location.reload();
      return;
    }
    StitchNotice.stop("download", String(e && e.message || e));
  }

  // ---- 4. the game and the page ----
  function audioContext() {
    return window.Module && Module.SDL2 && Module.SDL2.audioContext;
  }

  function resumeSound() {
    var ctx = audioContext();
    if (ctx && ctx.state === "suspended" && !app.background) ctx.resume().catch(function () {});
  }

  function keepAwake() {
    if (!("wakeLock" in navigator) || document.hidden || (app.wakeLock && !app.wakeLock.released)) return;
    if (!window.Module || !Module.firstFrameMs) return;
    navigator.wakeLock.request("screen").then(function (lock) {
      app.wakeLock = lock;
    }, function (e) {
      console.info("stitchloft: the screen may dim (" + e.name + ")");
    });
  }

  function setBackground(hidden) {
    if (hidden === app.background) return;
    app.background = hidden;
    if (window.Module && Module._stitchloft_background) Module._stitchloft_background(hidden ? 1 : 0);
    var ctx = audioContext();
    if (ctx) (hidden ? ctx.suspend() : ctx.resume()).catch(function () {});
    if (hidden) {
      if (app.wakeLock) app.wakeLock.release().catch(function () {});
    } else {
      keepAwake();
    }
  }

  function askToKeepStorage() {
    if (app.persisted !== null || !navigator.storage || !navigator.storage.persist) return;
    app.persisted = false;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      app.persisted = !!granted;
    }, function () {});
  }

  // Touch and key events are the only moments a browser lets sound start: every one tries while it waits.
  ["pointerup", "touchend", "click", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });
  document.addEventListener("visibilitychange", function () { setBackground(document.hidden); });
  window.addEventListener("pagehide", function () { setBackground(true); });
  window.addEventListener("pageshow", function () { if (!document.hidden) setBackground(false); });
  // no long-press menu, no dragging pictures, no pinch or double-tap zoom
  ["contextmenu", "dragstart", "selectstart", "gesturestart", "dblclick"].forEach(function (type) {
    document.addEventListener(type, function (e) {
      if (!(e.target.closest && e.target.closest(".message"))) e.preventDefault();
    });
  });
  document.addEventListener("touchmove", function (e) {
    if (e.touches.length > 1 || !(e.target.closest && e.target.closest(".message"))) e.preventDefault();
  }, { passive: false });
  canvas.addEventListener("webglcontextlost", function (e) { e.preventDefault(); });

  // The game reads the mouse's place from its moves: a press or release anywhere else (assistive tools,
  // some touch screens) is told a move there first, and a click that came with no press at all (a switch or
  // a screen reader) is played as a press and a release where it lands.
  var pointer = { x: NaN, y: NaN, pressed: false };
  function moveTo(e) {
    canvas.dispatchEvent(new MouseEvent("mousemove", {
      bubbles: true, cancelable: true, clientX: e.clientX, clientY: e.clientY, screenX: e.screenX,
      screenY: e.screenY, buttons: e.type === "mouseup" ? 1 : 0, view: window,
    }));
  }
  window.addEventListener("mousemove", function (e) { pointer.x = e.clientX; pointer.y = e.clientY; }, true);
  ["mousedown", "mouseup"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (!e.isTrusted) return;
      if (type === "mousedown") pointer.pressed = true;
      if (e.target === canvas && (e.clientX !== pointer.x || e.clientY !== pointer.y)) moveTo(e);
    }, true);
  });
  canvas.addEventListener("click", function (e) {
    if (!e.isTrusted) return;
    if (pointer.pressed) {
      pointer.pressed = false;
      return;
    }
    moveTo(e);
    ["mousedown", "mouseup"].forEach(function (type) {
      canvas.dispatchEvent(new MouseEvent(type, {
        bubbles: true, cancelable: true, clientX: e.clientX, clientY: e.clientY, button: 0,
        buttons: type === "mousedown" ? 1 : 0, view: window,
      }));
    });
  });

  // What the game hears from the page, and what it tells it.
  var wasm = null, data = null;
  window.Module = {
    canvas: canvas,
    // "?seed=N" plays the same game as the desktop program's --seed N (for comparing the two).
    arguments: (function () {
      var m = /[?&]seed=(\d+)/.exec(location.search);
      return m ? ["--seed", m[1]] : [];
    })(),
    instantiateWasm: function (imports, ready) {
      WebAssembly.instantiate(wasm, imports).then(function (r) {
        wasm = null;
        ready(r.instance, r.module);
      }, function (e) {
        StitchNotice.stop("wasm", String(e));
      });
      return {};
    },
    getPreloadedPackage: function () {
      var d = data;
      data = null;
      return d;
    },
    setStatus: function () {},  // the loading screen shows the bytes; the runtime's words are not for a child
    firstFrame: function () {
      StitchLoading.hide();
      if (document.hidden) setBackground(true);
      keepAwake();
      playing = true;
      if (laterIn) keepForOffline();
    },
    fetchLater: fetchLater,
    sceneShown: function (scene) {
      // the dress-up ends a customer's visit: a family that played one is asked to keep the progress
      if (scene === "DressUp") askToKeepStorage();
    },
    storageUnavailable: function (why) {
      console.warn("stitchloft: progress cannot be kept (" + why + ")");
      StitchNotice.news("storage");
    },
    startFailed: function (kind, why) {
      StitchNotice.stop(kind === "graphics" ? "webgl" : "stopped", why);
    },
    onAbort: function (what) {
      StitchNotice.stop("stopped", String(what));
    },
  };

  function start() {
    var problem = missing();
    if (problem) {
      StitchNotice.stop(problem, "");
      return;
    }
    StitchLoading.show();
    newerBuild().then(function (reloading) {
      if (reloading) return;
      return Promise.all(names.map(function (n) { return download(n); })).then(function (buffers) {
        wasm = buffers[1];
        data = buffers[2];
        var script = document.createElement("script");
        script.src = URL.createObjectURL(new Blob([buffers[0]], { type: "text/javascript" }));
        script.onerror = function () { StitchNotice.stop("download", "stitchloft.js did not run"); };
        document.body.appendChild(script);
      }, downloadFailed);
    });
  }

  start();
  return app;
})();
