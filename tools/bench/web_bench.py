#!/usr/bin/env python3
"""The web site's figures in Debian's headless chromium (software WebGL), against a bare WebGL page that draws
one full-screen textured quad a frame, in one run:

  - per scene of a scripted visit (the title moving in and with its Play button pulsing, the customer
    walking in, the dress choice coming in and then still, where nothing moves): frames a second, the frame time, the browser's main-thread work a frame, and the CPU time of the
    whole browser (every chromium process: the page, the GPU process with its software rasteriser, the
    browser) a frame, and that against the bare page's;
  - what the first visit transfers: before the first frame and in all (the site is served as a static host
    serves it, gzip -9 when the browser asks for it, a 304 for a copy still fresh);
  - the time to the first frame over an emulated line of 4 and 10 Mbit/s (DevTools network emulation, 20 ms
    latency): cold (no HTTP cache, no worker), warm (a second visit, which then goes on until the site's
    worker keeps its offline copy) and offline (after that);
  - Lighthouse's four scores (mobile defaults), from npm's `lighthouse` run on the same chromium (installed
    with npm into the cache folder given by --lighthouse the first time).

  ./web build
  python3 tools/bench/web_bench.py --site build/web/site [--out figures.json] [--cores 0-3] [--no-lighthouse]

Not part of ./test: the figures follow the machine's load (printed at the start and end)."""
import argparse
import email.utils
import gzip
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from chromium import Chromium, BrowserError  # noqa: E402
from site_test import Quiet, serve  # noqa: E402

PLAY = (558, 574)  # the title's Play button, page pixels
WINDOW = 3.0       # seconds measured per scene
GOAL_STILL, GOAL_SCENE = 0.1, 1.0

# The bare page: one full-screen textured quad a frame into a canvas of the device's size.
BARE_HTML = """<!doctype html><html><head><meta charset="utf-8"><title>bare</title>
<style>html,body{margin:0;background:#000}canvas{display:block;width:768px;height:1024px}</style></head>
<body><canvas id="c" width="768" height="1024"></canvas><script>
const gl = document.getElementById("c").getContext("webgl", {antialias: false});
const vs = "attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }";
const fs = "precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }";
const prog = gl.createProgram();
for (const [kind, src] of [[gl.VERTEX_SHADER, vs], [gl.FRAGMENT_SHADER, fs]]) {
  const sh = gl.createShader(kind); gl.shaderSource(sh, src); gl.compileShader(sh); gl.attachShader(prog, sh);
}
gl.linkProgram(prog); gl.useProgram(prog);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const px = new Uint8Array(256 * 256 * 4);
for (let i = 0; i < px.length; i++) px[i] = (i * 37) & 255;
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 256, 256, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
(function frame() { gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); requestAnimationFrame(frame); })();
</script></body></html>"""

# Counts the page's frames (one callback of its own per frame the browser makes).
COUNT_FRAMES_JS = """(() => { if (window.benchFrames === undefined) { window.benchFrames = 0;
  const f = () => { window.benchFrames++; requestAnimationFrame(f); }; requestAnimationFrame(f); } return 1; })()"""


class Served(Quiet):
    """A static host: files as they are, gzip -9 when the browser takes it, a 304 for a copy still fresh."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})
    packed = {}  # (path, mtime) -> gzip bytes
    lock = threading.Lock()

    def do_GET(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path) or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().do_GET()
        st = os.stat(path)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= int(st.st_mtime):
                    self.send_response(304)
                    self.end_headers()
                    return
            except (TypeError, ValueError):
                pass
        key = (path, st.st_mtime_ns)
        with self.lock:
            body = self.packed.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = self.packed[key] = gzip.compress(f.read(), 9)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(st.st_mtime)))
        self.end_headers()
        self.wfile.write(body)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def tree_cpu(root):
    """CPU seconds (user + system) of a process and every process under it, as now."""
    parent, ticks = {}, {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % d) as f:
                s = f.read()
        except OSError:
            continue
        rest = s[s.rfind(")") + 2:].split()
        parent[int(d)] = int(rest[1])
        ticks[int(d)] = int(rest[11]) + int(rest[12])
    total, todo = 0, [root]
    while todo:
        p = todo.pop()
        total += ticks.get(p, 0)
        todo += [c for c, pp in parent.items() if pp == p]
    return total / os.sysconf("SC_CLK_TCK")


def task_seconds(b):
    metrics = b.send("Performance.getMetrics")["metrics"]
    return next((m["value"] for m in metrics if m["name"] == "TaskDuration"), 0.0)


def measure(b, seconds=WINDOW, game=True):
    """Frames, wall time, browser CPU and main-thread work over `seconds`."""
    b.evaluate(COUNT_FRAMES_JS)
    time.sleep(0.2)
    f0, c0, k0, t0 = b.evaluate("window.benchFrames"), tree_cpu(b.proc.pid), task_seconds(b), time.monotonic()
    time.sleep(seconds)
    f1, c1, k1, t1 = b.evaluate("window.benchFrames"), tree_cpu(b.proc.pid), task_seconds(b), time.monotonic()
    frames = max(1, f1 - f0)
    out = {"fps": frames / (t1 - t0), "frame_ms": 1000 * (t1 - t0) / frames,
           "cpu_ms": 1000 * (c1 - c0) / frames, "main_ms": 1000 * (k1 - k0) / frames}
    if game:
        out["game_ms"] = b.evaluate("Module.frameMs || 0")
        out["scene"] = b.evaluate("Module.scene")
    return out


def wait_age(b, scene, age, timeout=120):
    b.wait_for("typeof Module === 'object' && Module.scene === %r && Module.gameTime - Module.sceneSince >= %f"
               % (scene, age), timeout, "%s at %.1f s" % (scene, age))


def visit(b, url):
    """The scenes of a visit, each measured while it shows."""
    rows = []
    b.navigate(url)
    wait_age(b, "HelloWorld", 0.2)
    rows.append(("title moving in", measure(b, 2.0)))
    wait_age(b, "HelloWorld", 4.0)
    rows.append(("title, Play pulsing", measure(b)))
    b.click(*PLAY)
    wait_age(b, "Char_Come", 0.5, 60)
    rows.append(("customer walking in", measure(b)))
    wait_age(b, "Dress_Select", 0.1, 60)
    rows.append(("dress choice coming in", measure(b, 1.5)))
    wait_age(b, "Dress_Select", 3.0, 60)
    rows.append(("dress choice, still", measure(b)))
    return rows


def bare(b, url):
    b.navigate(url)
    time.sleep(1.0)
    return measure(b, game=False)


def forget(b, url):
    """A browser that never saw the site: no HTTP cache, and no worker or offline copy of the site's."""
    b.send("Network.enable")
    b.send("Network.clearBrowserCache")
    origin = "/".join(url.split("/")[:3])
    b.send("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "service_workers,cache_storage"})


def kept_offline(b, timeout=120):
    """Waits until the site's worker holds the page's build (a visit longer than the first frame)."""
    b.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller && caches.keys().then((k) => "
               "k.includes('stitchloft-' + StitchApp.build))", timeout, "the offline copy")


def transfer(b, site, url):
    """What a first visit (empty cache) fetches before its first frame and by the end of the dress choice."""
    b.navigate("about:blank")
    forget(b, url)
    b.navigate(url)
    b.wait_for("typeof Module === 'object' && Module.firstFrameMs", 120, "the first frame")
    first = b.evaluate("Module.firstFrameMs")
    time.sleep(5)
    entries = b.evaluate("""[performance.getEntriesByType('navigation')[0]].concat(
        performance.getEntriesByType('resource')).map((e) => [e.name, e.responseEnd, e.encodedBodySize])""")
    before, total = {"bytes": 0, "gzip": 0, "files": []}, {"bytes": 0, "gzip": 0}
    seen = set()
    for name, end, served in entries:
        path = name.split("?")[0].split("/", 3)[-1] or "index.html"
        if path in seen or end > first:
            continue
        seen.add(path)
        before["bytes"] += file_size(os.path.join(site, path))
        before["gzip"] += served
        before["files"].append(path)
    for root, _, files in os.walk(site):
        for n in files:
            p = os.path.join(root, n)
            total["bytes"] += os.path.getsize(p)
            total["gzip"] += gzip_size(p)
    return {"first_frame_ms": first, "before_first_frame": before, "site": total}


def file_size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


@functools.lru_cache(None)
def gzip_size(path):
    try:
        with open(path, "rb") as f:
            return len(gzip.compress(f.read(), 9))
    except OSError:
        return 0


def first_frames(b, url, mbits):
    """Time to the first frame over a line of `mbits`: cold, warm, then offline."""
    out = {}
    b.navigate("about:blank")
    forget(b, url)
    rate = mbits * 1e6 / 8
    for kind in ("cold", "warm", "offline"):
        b.send("Network.emulateNetworkConditions", {"offline": kind == "offline", "latency": 20,
                                                   "downloadThroughput": rate, "uploadThroughput": rate})
        b.navigate("about:blank")
        time.sleep(0.3)
        b.navigate(url)
        try:
            ms = b.wait_for("typeof Module === 'object' && Module.firstFrameMs", 90, "the first frame")
            out[kind] = round(ms)
        except BrowserError as e:
            out[kind] = "no first frame (%s)" % str(e).split(" for ")[0]
            continue
        if kind == "warm":
            # the visit goes on until the worker keeps the site (the later pictures come first)
            try:
                kept_offline(b, 120)
            except BrowserError as e:
                out["kept offline"] = str(e).split(" for ")[0]
    b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                               "uploadThroughput": -1})
    return out


def lighthouse(url, cache, chromium):
    """The four scores of npm's lighthouse (installed into `cache` when missing)."""
    cli = os.path.join(cache, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(cli):
        os.makedirs(cache, exist_ok=True)
        print("bench: installing lighthouse with npm into %s" % cache, flush=True)
        subprocess.run(["npm", "install", "--prefix", cache, "--no-audit", "--no-fund", "lighthouse"], check=True,
                       stdout=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix="stitchloft-lighthouse-")
    flags = ["--headless", "--disable-gpu", "--enable-unsafe-swiftshader", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    report = os.path.join(profile, "report.json")
    env = dict(os.environ, CHROME_PATH=shutil.which(chromium) or chromium)
    try:
        r = subprocess.run([cli, url, "--quiet", "--output=json", "--output-path=" + report,
                            "--only-categories=performance,accessibility,best-practices,seo",
                            "--chrome-flags=" + " ".join(flags)], env=env, capture_output=True, text=True,
                           timeout=600)
        if r.returncode != 0 or not os.path.exists(report):
            return {"error": (r.stderr or r.stdout)[-500:]}
        with open(report) as f:
            rep = json.load(f)
        scores = {k: round(100 * v["score"]) if v["score"] is not None else None
                  for k, v in rep["categories"].items()}
        audits = rep["audits"]
        # what each category loses points on
        for k, v in rep["categories"].items():
            lost = [r["id"] for r in v["auditRefs"] if r.get("weight", 0) > 0 and
                    (audits.get(r["id"], {}).get("score") is not None) and audits[r["id"]]["score"] < 0.9]
            if lost:
                scores[k + " loses on"] = " ".join(lost)
        for a in ("first-contentful-paint", "largest-contentful-paint", "interactive", "total-blocking-time",
                  "speed-index"):
            if a in audits:
                scores[a] = audits[a].get("displayValue")
        return scores
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", default="build/web/site")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--out", help="the figures as JSON")
    ap.add_argument("--cores", help="runs the browser on these cores only (taskset -c)")
    ap.add_argument("--lighthouse", default=os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser(
        "~/.cache")), "stitchloft-bench", "lighthouse"), help="where npm's lighthouse is (installed when missing)")
    ap.add_argument("--no-lighthouse", action="store_true")
    ap.add_argument("--no-network", action="store_true", help="leaves out the emulated lines")
    a = ap.parse_args()
    site = os.path.abspath(a.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("bench: no site in %s (./web build makes it)" % site)
    bare_dir = tempfile.mkdtemp(prefix="stitchloft-bare-")
    with open(os.path.join(bare_dir, "index.html"), "w") as f:
        f.write(BARE_HTML)
    game_server, bare_server = serve(site, Served), serve(bare_dir, Served)
    url = "http://127.0.0.1:%d/index.html?seed=1" % game_server.server_address[1]
    bare_url = "http://127.0.0.1:%d/index.html" % bare_server.server_address[1]
    binary = a.chromium
    if a.cores:
        wrapper = os.path.join(bare_dir, "chromium")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec taskset -c %s %s \"$@\"\n" % (a.cores, shutil.which(a.chromium) or a.chromium))
        os.chmod(wrapper, 0o755)
        binary = wrapper
    figures = {"load_before": load()}
    print("bench: load %s" % figures["load_before"], flush=True)
    b = Chromium(binary)
    try:
        b.open_page()
        b.send("Performance.enable")
        figures["bare"] = bare(b, bare_url)
        figures["scenes"] = visit(b, url)
        figures["bare_after"] = bare(b, bare_url)
        figures["transfer"] = transfer(b, site, url)
        if not a.no_network:
            figures["first_frame"] = {"%d Mbit/s" % m: first_frames(b, url, m) for m in (4, 10)}
    finally:
        b.close()
    if not a.no_lighthouse:
        figures["lighthouse"] = lighthouse(url, a.lighthouse, a.chromium)
    figures["load_after"] = load()
    game_server.shutdown()
    bare_server.shutdown()
    shutil.rmtree(bare_dir, ignore_errors=True)
    report(figures)
    if a.out:
        with open(a.out, "w") as f:
            json.dump(figures, f, indent=1)


def report(fig):
    base = (fig["bare"]["cpu_ms"] + fig["bare_after"]["cpu_ms"]) / 2
    print("\n%-22s %6s %9s %9s %9s %9s %8s" % ("", "fps", "frame ms", "main ms", "game ms", "CPU ms", "x bare"))
    for name, key in (("bare page (before)", "bare"), ("bare page (after)", "bare_after")):
        m = fig[key]
        print("%-22s %6.1f %9.2f %9.2f %9s %9.2f %8.2f" % (name, m["fps"], m["frame_ms"], m["main_ms"], "-",
                                                          m["cpu_ms"], m["cpu_ms"] / base))
    for name, m in fig["scenes"]:
        ratio = m["cpu_ms"] / base
        goal = GOAL_STILL if "still" in name else GOAL_SCENE
        print("%-22s %6.1f %9.2f %9.2f %9.2f %9.2f %8.2f  (goal <= %.1f%s)" % (
            name, m["fps"], m["frame_ms"], m["main_ms"], m["game_ms"], m["cpu_ms"], ratio, goal,
            "" if ratio <= goal else ", missed"))
    t = fig["transfer"]
    mb = lambda n: n / 1e6  # noqa: E731
    print("\nfirst frame %.0f ms after the page began loading (no emulated line)" % t["first_frame_ms"])
    bf = t["before_first_frame"]
    print("before the first frame: %.2f MB of files, %.2f MB served (gzip): %s" % (mb(bf["bytes"]), mb(bf["gzip"]),
                                                                 ", ".join(bf["files"])))
    print("the whole site: %.2f MB (%.2f MB gzip)" % (mb(t["site"]["bytes"]), mb(t["site"]["gzip"])))
    for line, runs in fig.get("first_frame", {}).items():
        print("first frame at %s: %s" % (line, ", ".join(
            "%s %s" % (k, ("%.1f s" % (v / 1000)) if isinstance(v, int) else v) for k, v in runs.items())))
    if "lighthouse" in fig:
        print("lighthouse: %s" % ", ".join("%s %s" % (k, v) for k, v in fig["lighthouse"].items()))
    print("load: %s before, %s after" % (fig["load_before"], fig["load_after"]))


if __name__ == "__main__":
    main()
