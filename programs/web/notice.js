// Short, plain messages for a parent, each saying what happened and what to do. A message that stops the
// game stays: the first one shown is the one that counts, and nothing shown later covers it (later ones only
// go to the console). News (the game plays on) shows once per visit in a strip at the top, until tapped or
// for NEWS_SECONDS, clear of the game's corner buttons.
//   StitchNotice.stop(kind, detail)   kind: one of MESSAGES below; detail (for the console) may be ""
//   StitchNotice.news(kind)
//   StitchNotice.shown                the kinds shown so far, in order
var StitchNotice = (function () {
  "use strict";
  // what each message says (paragraphs; `code` spans in backquotes) and its button, if it has one
  var MESSAGES = {
    file: {
      text: ["Stitch Loft has to be opened from a web server, not as a file.",
             "In the game's folder run `./web serve`, then open `http://127.0.0.1:8000/` in the browser. " +
             "Or copy the folder to any web host."],
    },
    wasm: {
      text: ["This browser cannot run Stitch Loft: it has no WebAssembly.",
             "Please update the browser, or open the game in another one."],
    },
    webgl: {
      text: ["This browser cannot draw Stitch Loft: WebGL is turned off or missing.",
             "Turn on hardware acceleration in the browser's settings, update the browser, or try another one."],
    },
    download: {
      text: ["Stitch Loft could not be downloaded.", "Check the internet connection and try again."],
      button: "Try again",
      action: function () { location.reload(); },
    },
    stopped: {
      text: ["Stitch Loft stopped.", "Loading the page again starts it again."],
      button: "Start again",
      action: function () { location.reload(); },
    },
    storage: {
      news: true,
      text: ["This browser does not let Stitch Loft keep its progress (private browsing, or storage turned " +
             "off). The game plays, but what is done is not kept once the page is closed."],
      button: "OK",
      action: function (box) { box.remove(); },
    },
  };

  var NEWS_SECONDS = 20;
  var area = document.getElementById("messages");
  var shown = [];
  var stopped = null;

  function paragraph(line) {
    var p = document.createElement("p");
    line.split("`").forEach(function (part, i) {
      if (i % 2) {
        var c = document.createElement("code");
        c.textContent = part;
        p.appendChild(c);
      } else {
        p.appendChild(document.createTextNode(part));
      }
    });
    return p;
  }

  function build(kind, m) {
    var box = document.createElement("div");
    box.className = "message " + (m.news ? "news" : "stop");
    box.setAttribute("data-kind", kind);
    box.setAttribute("role", m.news ? "status" : "alert");
    m.text.forEach(function (line) { box.appendChild(paragraph(line)); });
    if (m.button) {
      var b = document.createElement("button");
      b.type = "button";
      b.textContent = m.button;
      b.addEventListener("click", function () { m.action(box); });
      var p = document.createElement("p");
      p.appendChild(b);
      box.appendChild(p);
    }
    area.appendChild(box);
    shown.push(kind);
    return box;
  }

  function stop(kind, detail) {
    if (detail) console.error("stitchloft: " + kind + ": " + detail);
    if (stopped) return;  // the first reason stands
    stopped = kind;
    if (window.StitchLoading) StitchLoading.stop();
    build(kind, MESSAGES[kind] || MESSAGES.stopped);
  }

  function news(kind) {
    if (shown.indexOf(kind) >= 0) return;
    var box = build(kind, MESSAGES[kind]);
    setTimeout(function () { box.remove(); }, NEWS_SECONDS * 1000);
  }

  return {
    stop: stop,
    news: news,
    shown: shown,
    get stopped() { return stopped; },
  };
})();
