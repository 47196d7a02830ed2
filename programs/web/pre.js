// Runs before the game starts: the writable folder /data/ is kept in the browser's IndexedDB, read back
// here before main(); Module.saveData() writes it back (after each save of the store).
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("stitchloft-data");
  FS.syncfs(true, function (err) {
    if (err) console.warn("stitchloft: the saved progress could not be read (" + err + "); starting afresh");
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
