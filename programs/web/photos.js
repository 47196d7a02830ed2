// The page's side of the child's photos: hands one PNG on, to the tablet's share sheet where the browser
// can share files (Web Share), else as a download. Called by the game (host/web/WebPhotos.cpp) after the
// parental gate, with the photo's file name and its bytes.
Module["sharePhoto"] = function (name, bytes) {
  var blob = new Blob([bytes], { type: "image/png" });
  var file = null;
  try {
    file = new File([blob], name, { type: "image/png" });
  } catch (e) {
    file = null;  // an older browser without File: download it
  }
  if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
    navigator.share({ files: [file], title: "Stitch Loft" }).catch(function (err) {
      if (err && err.name !== "AbortError") console.warn("stitchloft: the photo could not be shared (" + err + ")");
    });
    return;
  }
  var url = URL.createObjectURL(blob);
  var a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.rel = "noopener";
  document.body.appendChild(a);
  a.click();
  document.body.removeChild(a);
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
};
