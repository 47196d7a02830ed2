// The loading screen: the title picture over the title screen's colours and a bar that fills with the
// bytes received. No words: a child waiting needs none. It covers the page while the game's first files come,
// and again when the child reaches a scene whose pictures are still coming (the game asks for it then).
// Whatever downloads calls it:
//   StitchLoading.show()                     shows it (again), the bar empty
//   StitchLoading.progress(received, total)  the bar at received / total (bytes); it pulses while the total
//                                            is unknown (0) and once all is there
//   StitchLoading.hide()                     fades it out once the game shows its first frame, or the
//                                            scene it waited for
//   StitchLoading.stop()                     leaves the picture without its bar, behind a message that
//                                            says why nothing more comes
var StitchLoading = (function () {
  "use strict";
  var screen = document.getElementById("loading");
  var fill = screen && screen.querySelector(".fill");

  function show() {
    if (!screen) return;
    screen.classList.remove("hidden", "stopped");
    screen.style.display = "";
    progress(0, 0);
  }

  function progress(received, total) {
    if (!screen) return;
    var known = total > 0;
    var share = known ? Math.max(0, Math.min(1, received / total)) : 0;
    // unknown, or all there and the game starting: the bar pulses
    screen.classList.toggle("waiting", !known || share >= 1);
    // a sliver shows from the start, so the bar reads as a bar before anything arrived
    fill.style.transform = "scaleX(" + Math.max(0.02, share) + ")";
    screen.setAttribute("aria-valuenow", String(Math.round(100 * share)));
  }

  function hide() {
    if (!screen) return;
    screen.classList.add("hidden");
    setTimeout(function () {
      if (screen.classList.contains("hidden")) screen.style.display = "none";
    }, 400);
  }

  function stop() {
    if (!screen) return;
    screen.classList.remove("hidden");
    screen.style.display = "";
    screen.classList.add("stopped");
  }

  return { show: show, progress: progress, hide: hide, stop: stop };
})();
