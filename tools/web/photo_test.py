#!/usr/bin/env python3
"""The web site keeps the child's photos over a reload: a photo put into the page's photo folder and
written back to IndexedDB (as the game does when the camera keeps one) is there again after a reload, and
the album, opened by a touch on the title's album button, shows it on its wall.

  python3 tools/web/photo_test.py --site build/web/site --out build/web/photo-test

Prints one line per check and closes with "web photos: N passed, N failed"; exit status 1 when any failed,
77 when there is no site."""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, BrowserError  # noqa: E402
from site_test import Run, serve, wait_scene, PIXELS_JS, _b64  # noqa: E402

NAME = "Stitch Loft 2026-12-31 10-00-00.png"
ALBUM = (80, 64)  # the title's album button, in page pixels (canvas (80, 960))
THUMB = (140, 374)  # the first frame's picture on the album's wall (canvas (140, 650))

# A photo of the canvas's size, all one red, written into /data/photos/ and then to IndexedDB.
PUT_PHOTO_JS = """(async () => {
  const c = new OffscreenCanvas(768, 1024);
  const g = c.getContext("2d");
  g.fillStyle = "rgb(220, 30, 40)";
  g.fillRect(0, 0, 768, 1024);
  const bytes = new Uint8Array(await (await c.convertToBlob({type: "image/png"})).arrayBuffer());
  try { FS.mkdir("/data/photos"); } catch (e) {}
  FS.writeFile("/data/photos/%s", bytes);
  window.savedBefore = Module.savedCount || 0;
  Module.saveData();
  return bytes.length;
})()""" % NAME


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--chromium", default="chromium")
    a = ap.parse_args()
    if not os.path.isfile(os.path.join(a.site, "index.html")):
        print("web photos: no site in %s (./web build makes it); skipped" % a.site)
        return 77
    os.makedirs(a.out, exist_ok=True)
    run = Run()
    server = serve(a.site)
    b = Chromium(a.chromium)
    try:
        b.open_page()
        b.navigate("http://127.0.0.1:%d/index.html?seed=1" % server.server_address[1])
        wait_scene(b, "HelloWorld", 120)
        size = b.evaluate(PUT_PHOTO_JS)
        b.wait_for("(Module.savedCount || 0) > window.savedBefore", 30, "the photo written to IndexedDB")
        b.reload()
        b.wait_for("!window.savedBefore && typeof Module === 'object' && Module.scene === 'HelloWorld'", 120,
                   "the title after the reload")
        names = b.evaluate("(() => { try { return FS.readdir('/data/photos'); } catch (e) { return []; } })()")
        run.check("the photo is there after a reload", NAME in names, "%d bytes; /data/photos: %s" % (size, names))
        b.wait_for("Module.gameTime >= 1.5", 60, "the title settled")
        b.tap(*ALBUM)
        wait_scene(b, "Album", 30)
        b.wait_for("Module.gameTime - Module.sceneSince >= 1.0", 30, "the album settled")
        png = b.screenshot()
        with open(os.path.join(a.out, "web-album.png"), "wb") as f:
            f.write(png)
        got = b.evaluate("%s(%r, [[%d, %d]])" % (PIXELS_JS, _b64(png), THUMB[0], THUMB[1]))
        r, g, bl = got["colours"][0]
        run.check("the album shows it", r > 180 and g < 80 and bl < 80, "the thumbnail's colour %s" % [r, g, bl])
    except BrowserError as e:
        run.check("the page keeps photos", False, str(e))
    finally:
        b.close(keep_log=os.path.join(a.out, "chromium.log"))
        server.shutdown()
    print("web photos: %d passed, %d failed" % (run.passed, run.failed))
    return 0 if run.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
