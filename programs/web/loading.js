// The loading screen over the canvas while the game waits for files: show(), progress(received, total) in
// bytes, hide(). (A plain stand-in: a dim veil, a line of text and a bar.)
var StitchLoading = (function () {
  var veil = null, bar = null;
  function make() {
    veil = document.createElement("div");
    veil.setAttribute("role", "progressbar");
    veil.setAttribute("aria-label", "Loading");
    veil.style.cssText = "position:fixed;inset:0;background:rgba(0,0,0,.6);display:flex;flex-direction:column;" +
      "align-items:center;justify-content:center;color:#f4d9e6;font:24px sans-serif;z-index:10";
    var text = document.createElement("div");
    text.textContent = "Loading…";
    var track = document.createElement("div");
    track.style.cssText = "width:50%;height:14px;margin-top:16px;border-radius:7px;background:#5a3d4e";
    bar = document.createElement("div");
    bar.style.cssText = "width:0;height:100%;border-radius:7px;background:#f4d9e6";
    track.appendChild(bar);
    veil.appendChild(text);
    veil.appendChild(track);
  }
  return {
    show: function () {
      if (!veil) make();
      if (!veil.parentNode) document.body.appendChild(veil);
    },
    progress: function (received, total) {
      if (!veil) make();
      var share = total > 0 ? Math.min(1, received / total) : 0;
      bar.style.width = (100 * share).toFixed(1) + "%";
      veil.setAttribute("aria-valuenow", Math.round(100 * share));
    },
    hide: function () {
      if (veil && veil.parentNode) veil.parentNode.removeChild(veil);
    },
  };
})();
