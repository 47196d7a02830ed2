#!/usr/bin/env python3
"""Figures of one full visit (benchmarks, not tests).

  figures.py --sim build-bot/stitchloft-sim --game build-bot/stitchloft [--seed 1] [--runs 3]

1. The bot plays one visit (title to the next customer's arrival) in the simulator and keeps its input; the
   input alone (no dumps) is the visit's script.
2. Simulator: CPU time (user + system) of replaying that script, the virtual time it covers and their ratio;
   the median of --runs runs.
3. Desktop program: peak resident memory while it replays the script offscreen (/usr/bin/time).
4. Desktop program: per scene, the draw calls of a frame and the CPU time of a frame, median and worst. Each
   frame is stepped alone through a pipe and timed from outside (the time of a bare answer is subtracted);
   the draw calls come from --stats, which reports the last frame's count once a virtual second.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import stitchbot
from simpipe import Sim

INPUT = ("frames", "wait", "down", "move", "up", "tap", "drag", "key", "background", "foreground", "host")


def play_and_record(sim_path, seed):
    sim = Sim(sim_path, seed=seed)
    sim.record = []
    res = stitchbot.play_visit(sim, {"seed": seed, "visit": 0}, loops=None)
    sim.close()
    script = [l for l in sim.record if l.split()[0] in INPUT]
    return res, script


def visit_script_file(sim_path, seed):
    """Plays one bot visit in the simulator and writes its input to a script file for the desktop program.
    Returns (the visit's result, the file's path); the path is None when the visit did not complete. The
    caller removes the file."""
    res, script = play_and_record(sim_path, seed)
    if res["result"] != "complete":
        return res, None
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as sf:
        sf.write("\n".join(script) + "\n")
    return res, sf.name


def frames_of(script):
    n = 0
    for l in script:
        w = l.split()
        if w[0] == "frames":
            n += int(w[1])
        elif w[0] == "drag":
            n += max(1, int(round(float(w[5]) * 60)))
    return n


def timed(cmd, script_file, env=None):
    """Runs cmd under /usr/bin/time; returns (user+sys seconds, peak RSS in MB, stdout)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as tf:
        p = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", tf.name, *cmd, "--script", script_file],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        u, s, m = open(tf.name).read().split()[-3:]
    return float(u) + float(s), int(m) / 1024.0, p.stdout


def scene_at(timeline, t):
    name = timeline[0][1]
    for start, sc in timeline:
        if start <= t:
            name = sc
    return name


def per_frame(game, script, seed, env):
    """Steps the desktop program frame by frame through a pipe; returns [(virtual time, frame ms, scene)] and
    the --stats lines."""
    err = tempfile.NamedTemporaryFile("w+", suffix=".stats", delete=False)
    p = subprocess.Popen([game, "--seed", str(seed), "--stats", "--script", "/dev/stdin"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=err, text=True, bufsize=1, env=env)

    def ask(line):
        p.stdin.write(line + "\n")
        p.stdin.flush()
        while True:
            out = p.stdout.readline()
            if not out:
                raise RuntimeError("the desktop program stopped")
            obj = json.loads(out)
            if "dump" in obj or "state" in obj:
                return obj

    def scene_now():
        return ask("dump")["dump"]["scene"]

    for _ in range(20):
        ask("state")
    base = []
    for _ in range(200):
        t0 = time.perf_counter()
        ask("state")
        base.append(time.perf_counter() - t0)
    overhead = statistics.median(base)
    samples, frame, scene = [], 0, scene_now()
    for line in script:
        w = line.split()
        if w[0] == "frames":
            for _ in range(int(w[1])):
                t0 = time.perf_counter()
                p.stdin.write("frames 1\n")
                ask("state")
                dt = time.perf_counter() - t0 - overhead
                frame += 1
                samples.append((frame / 60.0, max(0.0, dt) * 1000, scene))
                if frame % 30 == 0:
                    scene = scene_now()
        else:
            p.stdin.write(line + "\n")
            if w[0] == "drag":
                frame += max(1, int(round(float(w[5]) * 60)))
    p.stdin.close()
    p.wait(timeout=120)
    err.seek(0)
    stats = [l for l in err.read().splitlines() if l.startswith("stats:") and "draw calls" in l]
    os.unlink(err.name)
    return samples, stats, overhead * 1000


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--game", help="the desktop program; without it only the simulator's figures")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    res, script = play_and_record(args.sim, args.seed)
    if res["result"] != "complete":
        print("the visit did not complete: %s" % json.dumps(res))
        return 1
    nframes = frames_of(script)
    virtual = nframes / 60.0
    sf = tempfile.NamedTemporaryFile("w", suffix=".script", delete=False)
    sf.write("\n".join(script) + "\ndump\n")
    sf.close()
    ef = tempfile.NamedTemporaryFile("w", suffix=".script", delete=False)
    ef.write("frames 90\ndump\n")  # start-up: the splash and the unpacking of the archive
    ef.close()
    cpus, starts = [], []
    for _ in range(args.runs):
        cpu, rss, out = timed([args.sim, "--seed", str(args.seed)], sf.name)
        end = json.loads(out.strip().splitlines()[-1])["dump"]
        last, virtual = end["scene"], end["t"]
        cpus.append(cpu)
        starts.append(timed([args.sim, "--seed", str(args.seed)], ef.name)[0])
    # A second launch on the same data folder: the archive is unpacked and the first-run keys are kept.
    data = tempfile.mkdtemp(prefix="stitchloft-figures-")
    timed([args.sim, "--seed", str(args.seed), "--data", data], sf.name)
    again = statistics.median(timed([args.sim, "--seed", str(args.seed), "--data", data], sf.name)[0]
                              for _ in range(args.runs))
    cpu, start = statistics.median(cpus), statistics.median(starts)
    print("visit: seed %d, %.1f s virtual, %d input commands; the replay ends in %s" % (
        args.seed, virtual, len(script), last))
    print("simulator: %.3f s CPU per visit (runs: %s), virtual/CPU = %.0f; without the start-up and unpacking (first 1.5 s: %.3f s):"
          " %.3f s, ratio %.0f; peak RSS %.0f MB" % (
              cpu, " ".join("%.3f" % c for c in cpus), virtual / max(cpu, 1e-9), start, cpu - start,
              virtual / max(cpu - start, 1e-9), rss))
    print("simulator, launched again on the same data folder (nothing left to unpack): %.3f s CPU, ratio %.0f" % (
        again, virtual / max(again, 1e-9)))
    if not args.game:
        return 0
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    gcpu, grss, gout = timed([args.game, "--seed", str(args.seed)], sf.name, env=env)
    glast = json.loads(gout.strip().splitlines()[-1])["dump"]["scene"]
    print("desktop offscreen: peak RSS %.1f MB over the visit, %.1f s CPU; replay ends in %s" % (grss, gcpu, glast))
    samples, stats, overhead = per_frame(args.game, script, args.seed, env)
    # the scenes' start times in the visit, from the bot's own record of it
    timeline, t0 = [], 0.0
    for sc in res["scenes"]:
        timeline.append((t0, sc))
        t0 += res["scene_s"].get(sc, 0) / max(1, res["scenes"].count(sc) - (1 if sc == res["scenes"][-1] else 0))
    draws, own = {}, {}
    for k, line in enumerate(stats):
        m = re.search(r"frame ([\d.]+) ms .*?(\d+) draw calls, .*?textures ([\d.]+) MB", line)
        if m:
            sc = scene_at(timeline, k + 0.5)
            draws.setdefault(sc, []).append(int(m.group(2)))
            own.setdefault(sc, []).append((float(m.group(1)), float(m.group(3))))
    by_scene = {}
    for t, ms, sc in samples:
        by_scene.setdefault(sc, []).append(ms)
    print("per scene (%d timed frames; %.3f ms pipe overhead subtracted):" % (len(samples), overhead))
    print("  %-16s %7s %9s %9s %10s %14s %18s %12s" % (
        "scene", "frames", "cpu med", "cpu p99", "cpu worst", "draws med/max", "1-s avg med/max", "textures max"))
    for sc, v in by_scene.items():
        v = sorted(v)
        d = draws.get(sc, [])
        o = own.get(sc, [])
        print("  %-16s %7d %6.2f ms %6.2f ms %7.2f ms %14s %18s %12s" % (
            sc, len(v), statistics.median(v), v[int(0.99 * (len(v) - 1))], v[-1],
            "%d/%d" % (statistics.median(d), max(d)) if d else "-",
            "%.2f/%.2f ms" % (statistics.median([a for a, _ in o]), max(a for a, _ in o)) if o else "-",
            "%.0f MB" % max(b for _, b in o) if o else "-"))
    os.unlink(sf.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
