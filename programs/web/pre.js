// Runs before the game starts: the writable folder /data/ is kept in the browser's IndexedDB, read back
// here before main(); Module.saveData() writes it back (after each save of the store). Where the browser
// keeps nothing (no IndexedDB, or it refuses: private browsing, storage turned off) /data/ is a folder in
// memory: the game plays, the page says once that progress is not kept (Module.storageUnavailable), and
// nothing more is tried.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  function unavailable(why) {
    Module["storageKept"] = false;
    if (Module["storageUnavailable"]) Module["storageUnavailable"](String(why));
  }
  var idb = null;
  try {
    idb = window.indexedDB;
  } catch (e) {
    idb = null;  // some browsers throw when storage is turned off
  }
  if (!idb) {
    unavailable("this browser has no IndexedDB");
    return;
  }
  FS.mount(IDBFS, {}, "/data");
  Module["storageKept"] = true;
  addRunDependency("stitchloft-data");
  FS.syncfs(true, function (err) {
    if (err) unavailable("the saved progress could not be read: " + err);
    removeRunDependency("stitchloft-data");
  });
});

Module["saveData"] = (function () {
  var running = false, again = false;
  function run() {
    running = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn("stitchloft: the progress could not be saved (" + err + ")");
      Module["savedCount"] = (Module["savedCount"] || 0) + 1;
      running = false;
      if (again) {
        again = false;
        run();
      }
    });
  }
  return function () {
    if (!Module["storageKept"]) return;
    if (running) again = true;
    else run();
  };
})();

// The canvas's WebGL context, made here with what the game draws with: no alpha, depth or antialiasing, a
// stencil for clipping, and a drawing buffer that keeps its pixels, so that a frame draws only what changed
// straight into the canvas and a still frame draws nothing (the canvas goes on showing what it shows).
if (!Module["preinitializedWebGLContext"] && Module["canvas"]) {
  Module["preinitializedWebGLContext"] = Module["canvas"].getContext("webgl", {
    alpha: false, depth: false, stencil: true, antialias: false, premultipliedAlpha: true,
    preserveDrawingBuffer: true,
  });
}

// The pictures of the scenes after the customer's arrival come after the first frame, in the background:
// the page fetches them (Module.fetchLater(progress) resolves with stitchloft-more.json's index and
// stitchloft-more.data's bytes, trying again after a failure), and they are put in place here, after which
// Module.moreReady is true. Module.waitForMore() shows the loading screen with the download's progress (the
// game calls it when the child reaches a scene whose files are not in yet).
Module["moreReady"] = false;
Module["loadMore"] = function () {
  if (Module["moreStarted"]) return;
  Module["moreStarted"] = true;
  var received = 0, total = 0, shown = false;
  function progress() {
    if (shown && typeof StitchLoading === "object") StitchLoading.progress(received, total);
  }
  Module["waitForMore"] = function () {
    if (!shown && typeof StitchLoading === "object") StitchLoading.show();
    shown = true;
    progress();
  };
  Module["moreShown"] = function () { return shown; };
  if (typeof Module["fetchLater"] !== "function") {
    console.warn("stitchloft: this page fetches no later pictures; the scenes after the arrival wait");
    return;
  }
  Module["fetchLater"](function (got, all) {
    received = got;
    total = all;
    progress();
  }).then(function (got) {
    var index = got[0], bytes = new Uint8Array(got[1]), next = 0;
    // A few dozen files a task, so that the frames go on between them (all at once held the page for
    // longer than a frame); the files keep their part of the download's bytes rather than a copy.
    function some() {
      for (var end = Math.min(index.files.length, next + 40); next < end; ++next) {
        var f = index.files[next], slash = f.path.lastIndexOf("/");
        FS.mkdirTree(f.path.substring(0, slash));
        FS.writeFile(f.path, bytes.subarray(f.start, f.end), { canOwn: true });
      }
      if (next < index.files.length) {
        setTimeout(some, 0);
        return;
      }
      received = total = bytes.length;
      progress();
      Module["moreReady"] = true;
    }
    some();
  });
};
