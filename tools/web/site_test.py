#!/usr/bin/env python3
"""The web site played in headless chromium, by clicks, from the title through the customer's arrival into
the dress choice; its screen at still moments of each is compared with the desktop program's screenshots of
the same moments (a script on the virtual clock, same seed). The archive's pictures must be there, the back
key must leave the page where it is, the sound must wait for the first click, the store must be there again
after a reload, a touch must play as a click does, a scene whose files have not come yet must wait for them
behind the loading screen (its download failing at first, then tried again), and every file the game asks
for must be there.

  python3 tools/web/site_test.py --site build/web/site --game build/default/stitchloft --out build/web/test

Prints one line per check and closes with "web: N passed, N failed"; the exit status is 1 when any failed.
Screenshots of both sides go to --out."""
import argparse
import base64
import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, BrowserError  # noqa: E402

SEED = 1
PLAY = (558, 574)  # the title's Play button, in page pixels (the page is the device screen, 768 x 1024)
# A pixel differs when one of its channels is off by more than this (WebGL and the desktop's GL round and
# filter a little differently); a screen matches when few pixels differ (the customer breathes, a button
# may be a frame into its pulse).
CHANNEL_TOLERANCE = 48
MATCH_SHARE = 0.02

# The still moments compared: name, the scene, its age in game seconds when the desktop takes its picture,
# and how long (game seconds) the page may take to show the same screen.
MOMENTS = [
    ("title", "HelloWorld", 2.8, 6.0),
    ("arrival", "Char_Come", 12.9, 2.5),
    ("dress-choice", "Dress_Select", 3.0, 4.0),
]

COMPARE_JS = """(async (a, b, tolerance) => {
  const load = async (s) => {
    const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + s)).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    return g.getImageData(0, 0, bitmap.width, bitmap.height);
  };
  const [x, y] = await Promise.all([load(a), load(b)]);
  if (x.width != y.width || x.height != y.height)
    return "sizes differ: " + x.width + "x" + x.height + " and " + y.width + "x" + y.height;
  const p = x.data, q = y.data;
  let n = 0;
  for (let i = 0; i < p.length; i += 4)
    if (Math.abs(p[i] - q[i]) > tolerance || Math.abs(p[i + 1] - q[i + 1]) > tolerance ||
        Math.abs(p[i + 2] - q[i + 2]) > tolerance) n++;
  return n / (x.width * x.height);
})"""


# The colours at some points of a PNG, as [r, g, b] each.
PIXELS_JS = """(async (a, points) => {
  const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + a)).blob());
  const c = new OffscreenCanvas(bitmap.width, bitmap.height);
  const g = c.getContext("2d");
  g.drawImage(bitmap, 0, 0);
  return {size: [bitmap.width, bitmap.height],
          colours: points.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)))};
})"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site, handler=Quiet, port=0):
    """The folder `site` served on 127.0.0.1 (any free port when `port` is 0) from a thread of its own."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(handler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def desktop_references(game, out):
    """The desktop program's screenshots of the moments, on its virtual clock: the title, a tap on Play, then
    the arrival and the dress choice at the same scene ages. The scene changes a frame after the tap (the
    script language's tap is one frame)."""
    lines = ["wait %.4f" % MOMENTS[0][2], "screenshot %s/desktop-title.png" % out,
             "tap %d %d" % (PLAY[0], 1024 - PLAY[1])]
    # Char_Come's visit lasts this long before the dress choice comes (on the virtual clock).
    arrival_age, visit = MOMENTS[1][2], 16.4
    lines += ["wait %.4f" % (arrival_age - 1 / 60), "screenshot %s/desktop-arrival.png" % out,
              "wait %.4f" % (visit - arrival_age + MOMENTS[2][2]), "screenshot %s/desktop-dress-choice.png" % out,
              "dump"]
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    try:
        r = subprocess.run([game, "--seed", str(SEED), "--script", f.name], env=env, capture_output=True,
                           text=True, timeout=300)
    finally:
        os.unlink(f.name)
    if r.returncode != 0 or '"scene":"Dress_Select"' not in r.stdout:
        raise RuntimeError("the desktop script did not reach the dress choice:\n" + r.stdout[-2000:] + r.stderr[-2000:])
    refs = {}
    for name, _, _, _ in MOMENTS:
        with open("%s/desktop-%s.png" % (out, name), "rb") as f:
            refs[name] = f.read()
    return refs


class Run:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def check(self, name, ok, detail=""):
        print("%s %s%s" % ("ok  " if ok else "FAIL", name, (": " + detail) if detail else ""), flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def status(b):
    return b.evaluate("typeof Module === 'object' && Module.scene !== undefined ? "
                      "{scene: Module.scene, since: Module.sceneSince, time: Module.gameTime, "
                      "firstFrameMs: Module.firstFrameMs, saved: Module.savedCount || 0} : null")


def wait_scene(b, scene, timeout):
    b.wait_for("typeof Module === 'object' && Module.scene === %r" % scene, timeout, "the scene " + scene)


def wait_age(b, scene, age, timeout):
    b.wait_for("Module.scene === %r && Module.gameTime - Module.sceneSince >= %f" % (scene, age), timeout,
               "%s at %.1f s" % (scene, age))


def match_moment(b, run, name, scene, age, window, ref, out):
    """Screenshots of the page from the scene's age on until one matches the desktop's, within `window` game
    seconds; the check fails when none did."""
    wait_age(b, scene, age, 120)
    best, shots = None, 0
    while True:
        st = status(b)
        png = b.screenshot()
        shots += 1
        share = b.evaluate("%s(%r, %r, %d)" % (COMPARE_JS, _b64(png), _b64(ref), CHANNEL_TOLERANCE))
        if isinstance(share, str):
            return run.check(name + " looks as on the desktop", False, share)
        if best is None or share < best[0]:
            best = (share, png)
        if share <= MATCH_SHARE:
            break
        if st["scene"] != scene or st["time"] - st["since"] > age + window:
            break
    with open("%s/web-%s.png" % (out, name), "wb") as f:
        f.write(best[1])
    return run.check(name + " looks as on the desktop", best[0] <= MATCH_SHARE,
                     "%.2f%% of the pixels differ (best of %d screenshots)" % (100 * best[0], shots))


def _b64(data):
    return base64.b64encode(data).decode()


def play(b, run, url, refs, out):
    t0 = time.monotonic()
    b.navigate(url)
    wait_scene(b, "HelloWorld", 120)
    st = status(b)
    run.check("the site starts and shows the title", True,
              "first frame %.0f ms after the page began loading, title after %.1f s" %
              (st["firstFrameMs"] or -1, time.monotonic() - t0))
    name, scene, age, window = MOMENTS[0]
    b.wait_for("Module.gameTime >= %f" % age, 60, "the title settled")
    match_moment(b, run, name, scene, 0, window, refs[name], out)

    b.wait_for("Module.moreReady", 60, "the later scenes' files")  # fetched once the first frame is shown
    pictures = b.evaluate("FS.readdir('/archive').filter((n) => n.endsWith('.png')).join(' ')").split()
    run.check("the archive's pictures (stickers, collecting items) come with the site",
              any(n.startswith("STKR_") for n in pictures) and any(n.startswith("MG_ITEM_") for n in pictures),
              "%d pictures in /archive" % len(pictures))

    # The back key on the title: a desktop program would quit; the page stays. (Escape is no user
    # activation for a browser: the sound still waits for the first click.)
    sound = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'no audio'"
    before = b.evaluate(sound)
    href = b.evaluate("location.href")
    frames = b.evaluate("Module.gameTime")
    b.key("Escape", "Escape", 27)
    try:
        b.wait_for("Module.gameTime > %f + 0.3" % frames, 20, "frames after the key")
        st = status(b)
        stayed = b.evaluate("location.href") == href and st["scene"] == "HelloWorld"
        detail = "" if stayed else "now %s on %s" % (b.evaluate("location.href"), st["scene"])
    except BrowserError as e:
        stayed, detail = False, str(e)
    run.check("Escape leaves the page where it is", stayed, detail)

    b.click(*PLAY)
    try:
        b.wait_for("(%s) === 'running'" % sound, 10, "the sound")
        after = "running"
    except BrowserError:
        after = b.evaluate(sound)
    run.check("the sound starts at the first click, not before",
              before in ("suspended", "no audio") and after == "running",
              "before: %s, after: %s" % (before, after))
    wait_scene(b, "Char_Come", 30)
    name, scene, age, window = MOMENTS[1]
    match_moment(b, run, name, scene, age, window, refs[name], out)
    wait_scene(b, "Dress_Select", 60)
    name, scene, age, window = MOMENTS[2]
    match_moment(b, run, name, scene, age, window, refs[name], out)


def reload_keeps_store(b, run):
    read = "(() => { try { return FS.readFile('/data/store.txt', {encoding: 'utf8'}); } catch (e) { return ''; } })()"
    b.wait_for("Module.savedCount >= 1", 30, "the store saved to IndexedDB")
    before = b.evaluate(read)
    b.reload()
    b.wait_for("!window.oldPage && typeof Module === 'object' && Module.scene === 'HelloWorld'", 120,
               "the title after the reload")
    after = b.evaluate(read)
    saved_again = b.evaluate("Module.savedCount || 0")
    run.check("the store is there after a reload", "ONE_TIME_LOAD_KEY" in before and after == before and
              saved_again == 0,
              "" if after == before else "before %r, after %r" % (before, after))
    # This time a finger plays: a touch on Play brings the customer.
    b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
    b.tap(*PLAY)
    try:
        wait_scene(b, "Char_Come", 30)
        run.check("a touch plays as the mouse does", True)
    except BrowserError as e:
        run.check("a touch plays as the mouse does", False, str(e))


# The loading screen covers the page (it fades out and is then taken out of the layout).
LOADING_SHOWN = ("(() => { const l = document.getElementById('loading'); return !!l && "
                 "getComputedStyle(l).display !== 'none' && !l.classList.contains('hidden'); })()")


def waits_for_late_files(b, run, url):
    """The pictures of the later scenes come after the first frame: with their download failing, the end of
    the arrival waits behind the loading screen (no missing picture, no black frame); once the download
    works again it is tried again and the dress choice comes."""
    b.send("Network.enable")
    b.send("Network.setCacheDisabled", {"cacheDisabled": True})
    b.send("Network.setBypassServiceWorker", {"bypass": True})  # its offline copy would have the files
    b.send("Network.setBlockedURLs", {"urls": ["*stitchloft-more.data"]})
    try:
        b.navigate(url)
        wait_scene(b, "HelloWorld", 120)
        b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
        b.click(*PLAY)
        wait_scene(b, "Char_Come", 30)
        b.wait_for(LOADING_SHOWN, 60, "the loading screen")
        st = status(b)
        run.check("a scene whose files are not in yet waits behind the loading screen",
                  st["scene"] == "Char_Come" and not b.evaluate("Module.moreReady"), "on %s" % st["scene"])
        b.send("Network.setBlockedURLs", {"urls": []})
        wait_scene(b, "Dress_Select", 90)
        b.wait_for("!(%s)" % LOADING_SHOWN, 10, "the loading screen gone")
        gone = b.evaluate("!(%s)" % LOADING_SHOWN)
        run.check("a failed download is tried again and the scene comes", gone,
                  "" if gone else "the loading screen stayed")
    except BrowserError as e:
        run.check("a scene whose files are not in yet waits behind the loading screen", False, str(e))
    finally:
        b.send("Network.setBlockedURLs", {"urls": []})
        b.send("Network.setBypassServiceWorker", {"bypass": False})
        b.send("Network.setCacheDisabled", {"cacheDisabled": False})


def letterboxed_after_resize(b, run):
    """A landscape window: the portrait screen in its middle, full height, black bars beside it."""
    width, height = 1200, 800
    b.send("Emulation.setDeviceMetricsOverride",
           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    screen = height * 768 // 1024  # 600 wide, from x = 300 to 900
    left = (width - screen) // 2
    points = [[left // 2, height // 2], [width - left // 2, height // 2], [left + 20, 20], [width // 2, height - 20]]
    got = None
    for _ in range(40):  # the canvas follows at the next frames
        time.sleep(0.1)
        got = b.evaluate("%s(%r, %s)" % (PIXELS_JS, _b64(b.screenshot()), points))
        bars, inside = got["colours"][:2], got["colours"][2:]
        if all(max(c) < 8 for c in bars) and all(max(c) > 40 for c in inside):
            break
    run.check("a resized window shows the screen letterboxed", got["size"] == [width, height] and
              all(max(c) < 8 for c in bars) and all(max(c) > 40 for c in inside),
              "size %s, colours %s" % (got["size"], got["colours"]))


def write_console(events, path):
    """The page's console and its uncaught errors, to a file; returns the errors and the game's lines about
    files not found."""
    errors = []
    missing = []
    with open(path, "w") as f:
        for e in events:
            p = e.get("params", {})
            if e.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
                f.write("%s: %s\n" % (p.get("type"), text))
                if "not found" in text:
                    missing.append(text)
            elif e.get("method") == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                text = d.get("exception", {}).get("description") or d.get("text", "")
                f.write("error: %s\n" % text)
                errors.append(text.splitlines()[0] if text else "an error")
    return errors, missing


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--game", required=True, help="the desktop program, for the reference screenshots")
    ap.add_argument("--out", required=True, help="where both sides' screenshots go")
    ap.add_argument("--chromium", default="chromium")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        print("web: no site in %s (./web build makes it); skipped" % a.site)
        return 77
    os.makedirs(a.out, exist_ok=True)
    run = Run()
    refs = desktop_references(a.game, os.path.abspath(a.out))
    server = serve(a.site)
    url = "http://127.0.0.1:%d/index.html?seed=%d" % (server.server_address[1], SEED)
    b = Chromium(a.chromium)
    try:
        b.open_page()
        play(b, run, url, refs, a.out)
        reload_keeps_store(b, run)
        waits_for_late_files(b, run, url)
        letterboxed_after_resize(b, run)
    except BrowserError as e:
        run.check("the page plays", False, str(e))
    finally:
        errors, missing = write_console(b.take_events(), os.path.join(a.out, "console.log"))
        run.check("no errors in the page", not errors, "; ".join(errors[:3]))
        run.check("every picture, sound and font the game asked for was there", not missing,
                  "; ".join(missing[:3]))
        b.close(keep_log=os.path.join(a.out, "chromium.log"))
        server.shutdown()
    print("web: %d passed, %d failed" % (run.passed, run.failed))
    return 0 if run.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
