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

// The pictures of the scenes after the customer's arrival come after the first frame, in the background:
// stitchloft-more.json says where each file lies in stitchloft-more.data. A failed or cut-short download is
// tried again (after 1 s, then twice as long each time, at most 30 s). Once all is in, the files are put
// in place and Module.moreReady is true. Module.waitForMore() shows the loading screen with the download's
// progress (the game calls it when the child reaches a scene whose files are not in yet).
Module["moreReady"] = false;
Module["loadMore"] = function () {
  if (Module["moreStarted"]) return;
  Module["moreStarted"] = true;
  var received = 0, total = 0, delay = 1000, shown = false;
  function progress() {
    if (shown && typeof StitchLoading === "object") StitchLoading.progress(received, total);
  }
  Module["waitForMore"] = function () {
    if (!shown && typeof StitchLoading === "object") StitchLoading.show();
    shown = true;
    progress();
  };
  Module["moreShown"] = function () { return shown; };
  function again(what) {
    console.warn("stitchloft: " + what + "; trying again in " + delay / 1000 + " s");
    setTimeout(start, delay);
    delay = Math.min(delay * 2, 30000);
  }
  function get(url, type, done) {
    var xhr = new XMLHttpRequest();
    xhr.open("GET", url);
    xhr.responseType = type;
    xhr.onprogress = function (e) {
      if (type === "arraybuffer") {
        received = e.loaded;
        if (e.lengthComputable && !total) total = e.total;
        progress();
      }
    };
    xhr.onload = function () {
      if (xhr.status === 200 && xhr.response) done(xhr.response);
      else again(url + " came back with " + xhr.status);
    };
    xhr.onerror = function () { again(url + " could not be fetched"); };
    xhr.send();
  }
  function start() {
    get("stitchloft-more.json", "json", function (index) {
      total = index.size;
      get("stitchloft-more.data", "arraybuffer", function (buffer) {
        if (buffer.byteLength !== index.size) {
          again("stitchloft-more.data came short (" + buffer.byteLength + " of " + index.size + " bytes)");
          return;
        }
        var bytes = new Uint8Array(buffer);
        index.files.forEach(function (f) {
          var slash = f.path.lastIndexOf("/");
          FS.mkdirTree(f.path.substring(0, slash));
          FS.writeFile(f.path, bytes.subarray(f.start, f.end));
        });
        received = total;
        progress();
        Module["moreReady"] = true;
      });
    });
  }
  start();
};
