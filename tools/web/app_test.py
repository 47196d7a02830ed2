#!/usr/bin/env python3
"""The web site as an app a family keeps on a tablet, in headless chromium, served from a sub-folder of
127.0.0.1 (/games/stitchloft/) with ?seed=N: it installs (a manifest with no installability errors, icons
of their declared sizes, the maskable and home-screen ones opaque with the picture inside the safe circle);
a first tap by finger alone starts the sound; hidden it is silent and paused, shown it plays on; the screen
is kept awake; after a first visit it plays with the web server stopped; a new build replaces the old one
whole, leaving one cache and the store as it was; a press with no mouse move before it lands where it is
made; and a page opened as a file, without WebGL, with a file missing or without storage says so.

  python3 tools/web/app_test.py --site build/web/site --out build/web/app-test

Prints one line per check and closes with "web app: N passed, N failed"; the exit status is 1 when any
failed. Screenshots of the messages go to --out."""
import argparse
import json
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, BrowserError  # noqa: E402
import site_test  # noqa: E402
from site_test import Run, write_console  # noqa: E402
import stamp  # noqa: E402

SEED = 3
FOLDER = "games/stitchloft"
PLAY = (558, 574)  # the title's Play button, in page pixels
EMPTY = (120, 330)  # a place on the title where a press does nothing
SOUND = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'no audio')"
TITLE = "!window.oldPage && typeof Module === 'object' && Module.scene === 'HelloWorld'"

# Each icon the page offers: its size, whether it must be opaque, and the share of its width a circle in its
# middle may take outside which only the background shows (every row one colour, as the tile's gradient is).
ICONS_JS = """(async () => {
  const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
  const icons = manifest.icons.map((i) => ({src: i.src, sizes: i.sizes, purpose: i.purpose || 'any'}));
  icons.push({src: document.querySelector('link[rel=apple-touch-icon]').getAttribute('href'),
              sizes: document.querySelector('link[rel=apple-touch-icon]').getAttribute('sizes'),
              purpose: 'apple-touch-icon'});
  icons.push({src: document.querySelector('link[rel=icon]').getAttribute('href'),
              sizes: document.querySelector('link[rel=icon]').getAttribute('sizes'), purpose: 'favicon'});
  const out = [];
  for (const icon of icons) {
    const r = await fetch(icon.src);
    const bitmap = await createImageBitmap(await r.blob());
    const w = bitmap.width, h = bitmap.height;
    const g = new OffscreenCanvas(w, h).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, w, h).data;
    const at = (x, y) => Array.from(px.slice(4 * (y * w + x), 4 * (y * w + x) + 4));
    const corners = [at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)].map((c) => c[3]);
    let opaque = true;
    for (let i = 3; i < px.length; i += 4) if (px[i] !== 255) { opaque = false; break; }
    // outside the middle 80 % circle, each row's pixels all alike (only the background's vertical gradient)
    let outsideAlike = true;
    const r0 = 0.4 * w;
    for (let y = 0; y < h && outsideAlike; y++) {
      let first = null;
      for (let x = 0; x < w; x++) {
        if ((x + 0.5 - w / 2) ** 2 + (y + 0.5 - h / 2) ** 2 <= r0 * r0) continue;
        const c = at(x, y);
        if (!first) first = c;
        else if (c.some((v, k) => Math.abs(v - first[k]) > 3)) { outsideAlike = false; break; }
      }
    }
    out.push({src: icon.src, purpose: icon.purpose, declared: icon.sizes, size: w + 'x' + h, ok: r.ok,
              type: r.headers.get('content-type'), corners, opaque, outsideAlike});
  }
  return out;
})()"""


class Site:
    """The site served from a folder of a fresh web root on one port of 127.0.0.1; stop() and start() again
    keep the port (the worker and the store belong to it)."""

    class Quiet(site_test.Quiet):
        served = None  # path -> how many times its whole file was sent

        def log_request(self, code="-", size="-"):
            if str(code) == "200":
                self.served[self.path.split("?")[0]] = self.served.get(self.path.split("?")[0], 0) + 1

    def __init__(self, site):
        self.root = tempfile.mkdtemp(prefix="stitchloft-web-root-")
        self.folder = os.path.join(self.root, FOLDER)
        shutil.copytree(site, self.folder)
        self.port = 0
        self.server = None
        self.served = {}
        self.start()

    def start(self):
        self.Quiet.served = self.served
        self.server = site_test.serve(self.root, self.Quiet, self.port)
        self.port = self.server.server_address[1]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def try_check(run, name, fn):
    """Runs one group of checks; a browser that stops answering fails the group, not the run."""
    try:
        fn()
    except BrowserError as e:
        run.check(name, False, str(e))


def read_store(b):
    return b.evaluate("(() => { try { return FS.readFile('/data/store.txt', {encoding: 'utf8'}); }"
                      " catch (e) { return ''; } })()")


def installable(b, run, site, page):
    b.navigate(page)
    b.wait_for(TITLE, 120, "the title")
    manifest = b.send("Page.getAppManifest")
    errors = b.send("Page.getInstallabilityErrors").get("installabilityErrors", [])
    parsed = json.loads(manifest.get("data") or "{}")
    run.check("the manifest parses and the page is installable", not manifest.get("errors") and not errors,
              "manifest errors %s, installability errors %s" % (manifest.get("errors"), errors))
    relative = parsed.get("start_url") == "./" and parsed.get("scope") == "./"
    run.check("the manifest works from any folder, full screen and portrait", relative and
              parsed.get("display") == "fullscreen" and parsed.get("orientation") == "portrait" and
              manifest.get("url", "").startswith(site.url(FOLDER + "/")),
              "start_url %r, scope %r, display %r, orientation %r" % (
                  parsed.get("start_url"), parsed.get("scope"), parsed.get("display"), parsed.get("orientation")))
    icons = b.evaluate(ICONS_JS)
    bad = []
    for i in icons:
        if not i["ok"] or i["size"] != i["declared"] or i["type"] != "image/png":
            bad.append("%s: %s declared %s (%s)" % (i["src"], i["size"], i["declared"], i["type"]))
        # the home-screen icon is cut with rounded corners only: opaque is enough; a maskable one may be
        # cut to a circle
        if i["purpose"] in ("maskable", "apple-touch-icon") and not (
                i["opaque"] and (i["outsideAlike"] or i["purpose"] != "maskable")):
            bad.append("%s: corners' alpha %s, opaque %s, only background outside the safe circle %s" % (
                i["src"], i["corners"], i["opaque"], i["outsideAlike"]))
    purposes = sorted(i["purpose"] + ":" + i["size"] for i in icons)
    run.check("the icons decode at their sizes, the maskable and home-screen ones opaque",
              not bad and {"any:192x192", "any:512x512", "maskable:512x512", "apple-touch-icon:180x180",
                           "favicon:32x32"} <= set(purposes), "; ".join(bad) or " ".join(purposes))


def touch_starts_sound(b, run):
    before = b.evaluate(SOUND)
    b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
    b.tap(*PLAY)  # a finger only: no mouse event reaches the page
    try:
        b.wait_for(SOUND + " === 'running'", 10, "the sound")
    except BrowserError:
        pass
    after = b.evaluate(SOUND)
    run.check("a first tap by finger starts the sound", before in ("suspended", "no audio") and after == "running",
              "before %s, after %s" % (before, after))
    b.wait_for("Module.scene === 'Char_Come'", 30, "the customer")
    held = b.evaluate("!!StitchApp.wakeLock && !StitchApp.wakeLock.released")
    run.check("the screen is kept awake while playing", held)


def hidden_and_shown(b, run):
    saved = b.evaluate("Module.savedCount || 0")
    other = b.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
    try:
        b.wait_for("document.hidden", 10, "the page hidden behind another tab")
        b.wait_for(SOUND + " === 'suspended'", 10, "the sound suspended")
        t0 = b.evaluate("Module.gameTime")
        time.sleep(1.0)
        t1 = b.evaluate("Module.gameTime")
        st = b.evaluate("({sound: %s, background: StitchApp.background, saved: Module.savedCount || 0,"
                        " lock: !StitchApp.wakeLock || StitchApp.wakeLock.released})" % SOUND)
        run.check("hidden, the game is silent and paused, its progress saved",
                  st["sound"] == "suspended" and t1 == t0 and st["background"] and st["saved"] > saved and
                  st["lock"], "sound %s, game time %.2f -> %.2f, %s" % (st["sound"], t0, t1, st))
    finally:
        b.send("Target.closeTarget", {"targetId": other}, session=False)
    b.wait_for("!document.hidden", 10, "the page shown again")
    try:
        b.wait_for(SOUND + " === 'running'", 10, "the sound back")
        t0 = b.evaluate("Module.gameTime")
        b.wait_for("Module.gameTime > %f + 0.5" % t0, 10, "the game going on")
        ok, detail = True, ""
    except BrowserError as e:
        ok, detail = False, str(e)
    lock = b.evaluate("!!StitchApp.wakeLock && !StitchApp.wakeLock.released")
    run.check("shown again, it plays on with its sound and keeps the screen awake", ok and lock,
              detail or "wake lock held: %s" % lock)


def offline_copy(b, run, site):
    build = b.evaluate("StitchApp.build")
    b.wait_for("navigator.serviceWorker.controller && caches.keys().then((k) => k.includes('stitchloft-' + "
               "StitchApp.build))", 60, "the offline copy")
    b.wait_for("Module.savedCount >= 1", 30, "the store saved")
    b.wait_for("Module.moreReady", 60, "the later scenes' pictures")
    big = {n: site.served.get("/%s/%s" % (FOLDER, n), 0)
           for n in ("stitchloft.data", "stitchloft.wasm", "stitchloft-more.data")}
    run.check("a first visit downloads the game once (the offline copy confirms it with the host)",
              all(v == 1 for v in big.values()), "whole files sent: %s" % big)
    site.stop()
    b.reload()
    try:
        b.wait_for(TITLE, 60, "the title with the server stopped")
        b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
        b.tap(*PLAY)
        b.wait_for("Module.scene === 'Char_Come'", 30, "the customer")
        b.wait_for("Module.moreReady", 30, "the later scenes' pictures from the offline copy")
        run.check("with the web server stopped a reload plays: the title, a tap brings the customer, and the "
                  "later scenes' pictures come", b.evaluate("StitchApp.build") == build)
    except BrowserError as e:
        run.check("with the web server stopped a reload plays: the title, a tap brings the customer, and the "
                  "later scenes' pictures come", False, str(e))
    finally:
        site.start()


def new_build(b, run, site, page):
    """Build B (the same site with one file changed, stamped again) replaces build A on the host."""
    a = b.evaluate("StitchApp.build")
    store = read_store(b)
    with open(os.path.join(site.folder, "page.css"), "a") as f:
        f.write("/* the next build */\n")
    worker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs", "web", "sw.js")
    bb, _ = stamp.stamp(site.folder, worker)
    b.navigate(page)
    b.wait_for(TITLE, 60, "the title")
    still = b.evaluate("StitchApp.build")
    b.wait_for("navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))", 60,
               "the new build waiting")
    both = b.evaluate("caches.keys()")
    b.reload()
    b.wait_for(TITLE + " && StitchApp.build === %r" % bb, 60, "the new build's title")
    caches = b.evaluate("caches.keys()")
    after = read_store(b)
    run.check("a page open during an update goes on with its build; the next start has the new one",
              still == a and a != bb, "first %s, then %s, new %s" % (a, still, bb))
    run.check("the new build leaves only its own cache and the store as it was",
              caches == ["stitchloft-" + bb] and after == store and "ONE_TIME_LOAD_KEY" in after,
              "caches during %s, after %s; store %r -> %r" % (both, caches, store, after))


def press_without_move(b, run):
    b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
    b.click(*EMPTY)
    time.sleep(0.3)
    b.click(*PLAY)  # pressed and released with no mouse move from EMPTY
    try:
        b.wait_for("Module.scene === 'Char_Come'", 10, "the customer")
        ok, detail = True, ""
    except BrowserError:
        ok, detail = False, "still on %s" % b.evaluate("Module.scene")
    run.check("a click with no mouse move before it presses where it lands", ok, detail)


def message(b, run, name, url, kind, out, shot):
    try:
        b.navigate(url)
        b.wait_for("typeof StitchNotice === 'object' && StitchNotice.stopped", 60, "a message")
        st = b.evaluate("({kind: StitchNotice.stopped, shown: StitchNotice.shown, text: "
                        "document.querySelector('.message.stop').innerText, loading: "
                        "getComputedStyle(document.getElementById('loading')).opacity})")
        with open(os.path.join(out, shot), "wb") as f:
            f.write(b.screenshot())
        run.check(name, st["kind"] == kind and st["shown"] == [kind] and len(st["text"]) > 20,
                  "%s: %r" % (st["kind"], st["text"][:90]))
        return st
    except BrowserError as e:
        run.check(name, False, str(e))
        return None


def no_storage(b, run, page, out):
    """A browser that keeps nothing: the game plays and says so once."""
    script = b.send("Page.addScriptToEvaluateOnNewDocument", {
        "source": "Object.defineProperty(window, 'indexedDB', {get() { return undefined; }});"})
    try:
        b.navigate(page)
        b.wait_for(TITLE, 60, "the title")
        b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
        b.tap(*PLAY)
        b.wait_for("Module.scene === 'Char_Come'", 30, "the customer")
        shown = b.evaluate("StitchNotice.shown")
        with open(os.path.join(out, "message-storage.png"), "wb") as f:
            f.write(b.screenshot())
        run.check("without storage the game plays and says once that progress is not kept",
                  shown == ["storage"] and not b.evaluate("StitchNotice.stopped"), "messages %s" % shown)
    finally:
        b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})


def no_script(b, run, page):
    b.send("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        b.navigate(page)
        b.wait_for("document.readyState === 'complete'", 30, "the page")
        text = b.evaluate("(document.querySelector('.message.stop') || {}).innerText || ''")
        run.check("with JavaScript off the page says it needs it", "JavaScript" in text, repr(text[:80]))
    finally:
        b.send("Emulation.setScriptExecutionDisabled", {"value": False})


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--out", required=True, help="where the screenshots and the console logs go")
    ap.add_argument("--chromium", default="chromium")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "sw.js")):
        print("web app: no stamped site in %s (./web build makes it); skipped" % a.site)
        return 77
    os.makedirs(a.out, exist_ok=True)
    run = Run()
    site = Site(a.site)
    page = site.url(FOLDER + "/index.html?seed=%d" % SEED)
    # a copy missing its data file, for the download's failure
    broken = os.path.join(site.root, "broken")
    shutil.copytree(site.folder, broken)
    os.remove(os.path.join(broken, "stitchloft.data"))
    # a host updated halfway: a data file that is not the one this page's build has
    halfway = os.path.join(site.root, "halfway")
    shutil.copytree(site.folder, halfway)
    with open(os.path.join(halfway, "stitchloft.data"), "ab") as f:
        f.write(b"another build")

    b = Chromium(a.chromium)
    try:
        b.open_page()
        try_check(run, "the site installs", lambda: installable(b, run, site, page))
        try_check(run, "the sound follows the page", lambda: touch_starts_sound(b, run))
        try_check(run, "the sound follows the page", lambda: hidden_and_shown(b, run))
        try_check(run, "the site plays offline", lambda: offline_copy(b, run, site))
        try_check(run, "a new build replaces the old", lambda: new_build(b, run, site, page))
        try_check(run, "a press lands where it is made", lambda: press_without_move(b, run))
        peak = b.evaluate("typeof wasmMemory === 'object' ? wasmMemory.buffer.byteLength : 0") / (1 << 20)
        print("     the game's memory after these visits: %.0f MB" % peak)
        try_check(run, "storage", lambda: no_storage(b, run, page, a.out))
        message(b, run, "a missing file says the download failed and offers to try again",
                site.url("broken/index.html"), "download", a.out, "message-download.png")
        st = message(b, run, "a file of another build is not played: the page loads again once, then says so",
                     site.url("halfway/index.html"), "download", a.out, "message-halfway.png")
        if st:
            kind = b.evaluate("performance.getEntriesByType('navigation')[0].type")
            run.check("the page loaded again once before saying so", kind == "reload", kind)
        message(b, run, "opened as a file, the page says it needs a web server",
                "file://" + os.path.abspath(os.path.join(a.site, "index.html")), "file", a.out, "message-file.png")
        try_check(run, "no script", lambda: no_script(b, run, page))
    finally:
        errors, _ = write_console(b.take_events(), os.path.join(a.out, "console.log"))
        b.close(keep_log=os.path.join(a.out, "chromium.log"))
    # A browser without WebGL.
    b = Chromium(a.chromium, extra_args=["--disable-3d-apis"])
    try:
        b.open_page()
        message(b, run, "without WebGL the page says so", page, "webgl", a.out, "message-webgl.png")
    finally:
        b.close()
        site.close()
    # The page's own failures are expected above (a missing file): only uncaught errors count.
    run.check("no uncaught errors in the pages", not errors, "; ".join(errors[:3]))
    print("web app: %d passed, %d failed" % (run.passed, run.failed))
    return 0 if run.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
