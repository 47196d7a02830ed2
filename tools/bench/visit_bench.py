#!/usr/bin/env python3
"""Frame CPU and fill over a whole bot visit in the desktop program, against a bare GLES2 program.

The bot plays one visit in the simulator; its input is replayed in the desktop program offscreen on two
pinned cores (taskset -c 0,1) with two rasteriser threads (LP_NUM_THREADS=2), once as it runs and once with
--full-redraw (every frame drawn whole, for comparison), each frame waited for and its CPU time taken for the
whole process (--frame-log). The bare program (bench_bare_fill) fills one screen a frame under the same
conditions, before and after. Per scene: the median and 95th percentile of frame CPU and fill (screens a
frame), and the median against the bare program's. The machine's load is printed: other work on the two
cores shows in every figure.

  cmake --build build/default --target bench_bare_fill stitchloft stitchloft-sim
  python3 tools/bench/visit_bench.py --sim build/default/stitchloft-sim --game build/default/stitchloft \\
      --bare build/default/tests/bench/bench_bare_fill [--seed 1] [--cores 0,1]
"""
import argparse
import collections
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bot"))
import figures  # noqa: E402

GOAL_RATIO, GOAL_STILL = 1.6, 0.1


def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p / 100))] if v else 0.0


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cores", default="0,1")
    args = ap.parse_args()
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="2")
    pin = ["taskset", "-c", args.cores]
    print("load average at the start: %s (%d cores)" % (load(), os.cpu_count()))

    def bare():
        out = subprocess.run(pin + [args.bare, "600"], env=env, stdout=subprocess.PIPE, text=True, check=True).stdout
        return float(out.split("cpu median ")[1].split()[0])

    res, script_file = figures.visit_script_file(args.sim, args.seed)
    if script_file is None:
        print("the visit did not complete: %s" % res)
        return 1
    bare_ms = [bare()]
    runs = {}
    for name, extra in (("drawn as changed", []), ("full redraw", ["--full-redraw"])):
        log = tempfile.NamedTemporaryFile("r", suffix=".frames", delete=False)
        subprocess.run(pin + [args.game, "--seed", str(args.seed), "--script", script_file, "--frame-log", log.name,
                              *extra], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        per = collections.OrderedDict()
        for line in log.read().splitlines():
            if line.startswith("#"):
                continue
            w = line.split()
            per.setdefault(w[1], []).append((float(w[2]), float(w[5])))
        os.unlink(log.name)
        runs[name] = per
    bare_ms.append(bare())
    os.unlink(script_file)
    base = sum(bare_ms) / len(bare_ms)
    print("bare GLES2, one screen a frame: cpu median %.2f ms (before %.2f, after %.2f); goal: scenes within "
          "%.1f x = %.2f ms" % (base, bare_ms[0], bare_ms[1], GOAL_RATIO, GOAL_RATIO * base))
    print("visit: seed %d, %d frames" % (args.seed, sum(len(v) for v in runs["drawn as changed"].values())))
    print("%-16s %6s | %8s %8s %6s %7s %7s | %8s %7s" % (
        "scene", "frames", "cpu med", "cpu p95", "x bare", "fill md", "fill 95", "full cpu", "full fl"))
    over, frames, quiet = [], 0, 0
    for scene, v in runs["drawn as changed"].items():
        cpu, fill = [c for c, _ in v], [f for _, f in v]
        full = runs["full redraw"].get(scene, [(0, 0)])
        ratio = pct(cpu, 50) / base
        if ratio > GOAL_RATIO:
            over.append(scene)
        frames += len(v)
        quiet += sum(1 for f in fill if f < GOAL_STILL)
        print("%-16s %6d | %8.2f %8.2f %6.2f %7.3f %7.3f | %8.2f %7.3f" % (
            scene, len(v), pct(cpu, 50), pct(cpu, 95), ratio, pct(fill, 50), pct(fill, 95),
            pct([c for c, _ in full], 50), pct([f for _, f in full], 50)))
    print("frames filling under %.1f screens: %.0f %%" % (GOAL_STILL, 100.0 * quiet / max(1, frames)))
    print("scenes over %.1f x the bare program (median): %s" % (GOAL_RATIO, ", ".join(over) if over else "none"))
    print("load average at the end: %s" % load())
    return 0


if __name__ == "__main__":
    sys.exit(main())
