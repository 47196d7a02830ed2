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
